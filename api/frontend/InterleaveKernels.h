#pragma once
// The row kernels of the copy into the host's image: three planar rows of 16-bit samples into one
// interleaved row (out[3x] = a[x], out[3x + 1] = b[x], out[3x + 2] = c[x]), and one planar row into
// another. Every form writes the same bytes; they differ in speed only.
//
// The streaming forms write past the caches (the host's image is read by the host, not by us, and
// a whole frame of it does not stay cached anyway), which spares the memory traffic of reading
// the destination's lines before they are written. Their stores are weakly ordered: a thread that
// ran them calls the kernels' fence once after its last row, before it tells anybody that the rows
// are written.
#include <cstddef>

namespace KorvanePrivate {

using InterleaveRowKernel = void (*)(unsigned short* out, const unsigned short* a, const unsigned short* b,
                                     const unsigned short* c, int width);
using CopyRowKernel = void (*)(unsigned short* out, const unsigned short* in, int width);

void interleaveRowScalar(unsigned short* out, const unsigned short* a, const unsigned short* b, const unsigned short* c,
                         int width);
void copyRowScalar(unsigned short* out, const unsigned short* in, int width);

// Only to be called when the processor has AVX2 (Vexa::Platform::cpuFeatures().avx2).
void interleaveRowAvx2(unsigned short* out, const unsigned short* a, const unsigned short* b, const unsigned short* c,
                       int width);
void interleaveRowStreamAvx2(unsigned short* out, const unsigned short* a, const unsigned short* b,
                             const unsigned short* c, int width);
void copyRowStreamAvx2(unsigned short* out, const unsigned short* in, int width);

struct CopyKernels {
    InterleaveRowKernel interleave;
    CopyRowKernel copy;
    // Orders the streaming stores of this thread before its later stores; null for cached forms.
    void (*fence)();
    const char* name;
};

void streamFenceAvx2();

// The fastest forms this processor runs, chosen once; streaming or cached stores. With SIMD turned
// off (KORVANE_SDK_DISABLE_SIMD) both are the scalar forms.
const CopyKernels& bestCopyKernels(bool streaming);

}  // namespace KorvanePrivate
