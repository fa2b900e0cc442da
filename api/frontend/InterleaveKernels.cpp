#include "api/frontend/InterleaveKernels.h"

#include <cstring>

#include "foundation/platform/CpuFeatures.h"

namespace KorvanePrivate {

void interleaveRowScalar(unsigned short* out, const unsigned short* a, const unsigned short* b, const unsigned short* c,
                         int width) {
    for (int x = 0; x < width; ++x) {
        out[0] = a[x];
        out[1] = b[x];
        out[2] = c[x];
        out += 3;
    }
}

void copyRowScalar(unsigned short* out, const unsigned short* in, int width) {
    if (width > 0) std::memcpy(out, in, static_cast<std::size_t>(width) * sizeof(unsigned short));
}

const CopyKernels& bestCopyKernels(bool streaming) {
    static const CopyKernels scalar{interleaveRowScalar, copyRowScalar, nullptr, "scalar"};
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = Vexa::Platform::cpuFeatures().avx2;
    static const CopyKernels cached{interleaveRowAvx2, copyRowScalar, nullptr, "avx2"};
    static const CopyKernels stream{interleaveRowStreamAvx2, copyRowStreamAvx2, streamFenceAvx2, "avx2 streaming"};
    if (avx2) return streaming ? stream : cached;
#else
    (void)streaming;
#endif
    return scalar;
}

}  // namespace KorvanePrivate
