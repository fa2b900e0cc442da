#include "rawformat/UnpackerKernels.h"

#include "foundation/platform/CpuFeatures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace KorvanePrivate;

struct KernelCase {
    const char* name;
    Unpack12BitKernel kernel;
    bool available;
};

std::vector<KernelCase> kernels()
{
    return {{"ssse3", unpack12BitGroupsSsse3, cpuHasSsse3()},
            {"avx2", unpack12BitGroupsAvx2, cpuHasAvx2()},
            {"best", bestUnpack12BitKernel(), true}};
}

TEST(UnpackerKernels, ScalarDecodesTheExampleGroup)
{
    const std::uint8_t bytes[12] = {0x78, 0x56, 0x34, 0x12, 0xF0, 0xDE, 0xBC, 0x9A, 0xA9, 0xCB, 0xED, 0x0F};
    std::uint16_t out[8] = {};
    unpack12BitGroupsScalar(bytes, out, 1);
    const std::uint16_t expected[8] = {0x456, 0x123, 0xABC, 0x789, 0x00F, 0xDEF, 0xBA9, 0xEDC};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

TEST(UnpackerKernels, SimdKernelsEqualTheScalarKernelBitForBit)
{
    std::mt19937 rng(12345);
    for (const KernelCase& k : kernels()) {
        if (!k.available) continue;
        for (std::size_t groups : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 100, 1001}) {
            for (std::size_t offset : {0, 1, 3}) {
                SCOPED_TRACE(std::string(k.name) + " groups " + std::to_string(groups) + " offset " +
                             std::to_string(offset));
                // Exactly sized buffers: the address checker catches any read or write past the end.
                std::vector<std::uint8_t> src(offset + groups * 12);
                for (auto& b : src) b = static_cast<std::uint8_t>(rng());
                std::vector<std::uint8_t> expected(offset + groups * 16, 0xAB), got(offset + groups * 16, 0xAB);
                unpack12BitGroupsScalar(src.data() + offset, expected.data() + offset, groups);
                k.kernel(src.data() + offset, got.data() + offset, groups);
                ASSERT_EQ(got, expected);
            }
        }
    }
    EXPECT_NE(std::string(bestUnpack12BitKernelName()), "");
}

TEST(UnpackerKernels, EveryTwelveBitValueSurvivesEachPosition)
{
    // Each of the eight positions of a group carries every value 0..4095 once.
    for (const KernelCase& k : kernels()) {
        if (!k.available) continue;
        const std::size_t groups = 4096;
        std::vector<std::uint8_t> src(groups * 12);
        for (std::size_t g = 0; g < groups; ++g) {
            std::uint16_t p[8];
            for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint16_t>((g + 517 * i) & 0xFFF);
            // The packing of the header's table, built from the words.
            const std::uint32_t w0 = (static_cast<std::uint32_t>(p[1]) << 20) | (static_cast<std::uint32_t>(p[0]) << 8) |
                                     (p[3] >> 4);
            const std::uint32_t w1 = (static_cast<std::uint32_t>(p[3] & 0xF) << 28) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[5]) << 4) |
                                     (p[4] >> 8);
            const std::uint32_t w2 = (static_cast<std::uint32_t>(p[4] & 0xFF) << 24) |
                                     (static_cast<std::uint32_t>(p[7]) << 12) | p[6];
            const std::uint32_t w[3] = {w0, w1, w2};
            for (int word = 0; word < 3; ++word)
                for (int byte = 0; byte < 4; ++byte)
                    src[g * 12 + word * 4 + byte] = static_cast<std::uint8_t>(w[word] >> (8 * byte));
        }
        std::vector<std::uint16_t> out(groups * 8);
        k.kernel(src.data(), out.data(), groups);
        for (std::size_t g = 0; g < groups; ++g)
            for (int i = 0; i < 8; ++i) ASSERT_EQ(out[g * 8 + i], (g + 517 * i) & 0xFFF) << k.name << " " << g << " " << i;
    }
}

// The kernel the unpacker runs is the widest the processor has, unless SIMD is turned off: the
// comparisons above then really compare the SIMD kernels with the scalar one.
TEST(UnpackerKernels, TheBestKernelIsTheWidestTheProcessorAllows) {
    const Vexa::Platform::CpuFeatures& cpu = Vexa::Platform::processorFeatures();
    const bool off = Vexa::Platform::simdDisabled();
    const std::string expected = off ? "scalar" : cpu.avx2 ? "avx2" : cpu.ssse3 ? "ssse3" : "scalar";
    EXPECT_EQ(expected, bestUnpack12BitKernelName());
    const Unpack12BitKernel kernel = expected == "avx2"    ? unpack12BitGroupsAvx2
                                     : expected == "ssse3" ? unpack12BitGroupsSsse3
                                                           : unpack12BitGroupsScalar;
    EXPECT_EQ(kernel, bestUnpack12BitKernel());
    EXPECT_EQ(cpu.avx2 && !off, cpuHasAvx2());
    EXPECT_EQ(cpu.ssse3 && !off, cpuHasSsse3());
}

}  // namespace
