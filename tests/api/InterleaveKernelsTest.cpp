// The copy's row kernels: every SIMD form writes exactly the scalar form's bytes, for every width
// around the vector steps and every start of the destination row modulo 32 bytes, and nothing
// outside the row.
#include <algorithm>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "api/frontend/InterleaveKernels.h"
#include "foundation/platform/CpuFeatures.h"

using namespace KorvanePrivate;

namespace {

constexpr unsigned short kGuard = 0xBEEF;

std::vector<unsigned short> plane(int p, int width) {
    std::vector<unsigned short> v(static_cast<size_t>(width) + 1);
    for (int x = 0; x <= width; ++x) v[x] = static_cast<unsigned short>(p * 20011 + x * 7 + 1);
    return v;
}

}  // namespace

TEST(InterleaveKernels, SimdFormsWriteTheScalarBytes) {
    if (!Vexa::Platform::cpuFeatures().avx2) GTEST_SKIP() << "no AVX2 here (or SIMD turned off)";
    const struct {
        const char* name;
        InterleaveRowKernel interleave;
        CopyRowKernel copy;
    } forms[] = {{"avx2", interleaveRowAvx2, copyRowScalar},
                 {"avx2 streaming", interleaveRowStreamAvx2, copyRowStreamAvx2}};
    for (const auto& form : forms) {
        for (int width = 0; width <= 150; ++width) {
            const std::vector<unsigned short> a = plane(0, width), b = plane(1, width), c = plane(2, width);
            // The destination row starts at every even byte offset modulo 32 (samples 0 .. 15 of a
            // 32-byte aligned buffer), with guard samples around it.
            for (int offset = 0; offset < 16; ++offset) {
                alignas(32) static unsigned short expected[3 * 160 + 64], got[3 * 160 + 64];
                std::fill(std::begin(expected), std::end(expected), kGuard);
                std::fill(std::begin(got), std::end(got), kGuard);
                interleaveRowScalar(expected + 16 + offset, a.data(), b.data(), c.data(), width);
                form.interleave(got + 16 + offset, a.data(), b.data(), c.data(), width);
                ASSERT_TRUE(std::equal(std::begin(expected), std::end(expected), got))
                    << form.name << " interleave, width " << width << ", offset " << offset;
                std::fill(std::begin(got), std::end(got), kGuard);
                std::fill(std::begin(expected), std::end(expected), kGuard);
                copyRowScalar(expected + 16 + offset, a.data(), width);
                form.copy(got + 16 + offset, a.data(), width);
                ASSERT_TRUE(std::equal(std::begin(expected), std::end(expected), got))
                    << form.name << " copy, width " << width << ", offset " << offset;
            }
        }
    }
}

// The copy runs the AVX2 forms where the processor has them, and the scalar forms with SIMD turned
// off: the comparison above then compares the forms the copy really runs.
TEST(InterleaveKernels, TheCopyRunsTheScalarFormsWithSimdOff) {
    const bool avx2 = Vexa::Platform::processorFeatures().avx2 && !Vexa::Platform::simdDisabled();
    for (bool streaming : {false, true}) {
        const CopyKernels& k = bestCopyKernels(streaming);
        EXPECT_EQ(k.interleave == interleaveRowScalar, !avx2) << streaming;
        EXPECT_EQ(k.copy == copyRowScalar, !avx2 || !streaming) << streaming;
        EXPECT_EQ(k.fence != nullptr, avx2 && streaming) << streaming;
    }
}
