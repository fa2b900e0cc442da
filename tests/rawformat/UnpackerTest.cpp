#include "rawformat/Unpacker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tools/framewriter/FrameWriter.h"

namespace {

using KorvanePrivate::UnpackJob;
using KorvanePrivate::Unpacker;
using KorvanePrivate::unpack12Bit;

bool operator==(const UnpackJob& a, const UnpackJob& b)
{
    return a.sourceOffset == b.sourceOffset && a.targetOffset == b.targetOffset && a.sampleCount == b.sampleCount;
}

// Source and target at an odd address: nothing may rely on 32-bit alignment.
struct Buffers {
    Buffers(int width, int height, std::uint32_t seed)
    {
        const std::size_t samples = static_cast<std::size_t>(width) * height;
        sourceBytes.resize(samples * 12 / 8 + 1);
        std::mt19937 rng(seed);
        for (auto& b : sourceBytes) b = static_cast<std::uint8_t>(rng());
        targetBytes.assign(samples * 2 + 1, 0xEE);
    }
    const std::uint32_t* source() const { return reinterpret_cast<const std::uint32_t*>(sourceBytes.data() + 1); }
    std::uint32_t* target() { return reinterpret_cast<std::uint32_t*>(targetBytes.data() + 1); }
    std::vector<std::uint16_t> samples() const
    {
        std::vector<std::uint16_t> out((targetBytes.size() - 1) / 2);
        std::memcpy(out.data(), targetBytes.data() + 1, out.size() * 2);
        return out;
    }

    std::vector<std::uint8_t> sourceBytes;
    std::vector<std::uint8_t> targetBytes;
};

TEST(Unpacker, ExampleGroup)
{
    const std::uint8_t bytes[12] = {0x78, 0x56, 0x34, 0x12, 0xF0, 0xDE, 0xBC, 0x9A, 0xA9, 0xCB, 0xED, 0x0F};
    std::uint32_t words[3];
    std::memcpy(words, bytes, sizeof bytes);
    const std::vector<std::uint16_t> expected = {0x456, 0x123, 0xABC, 0x789, 0x00F, 0xDEF, 0xBA9, 0xEDC};

    std::uint32_t out[4] = {};
    unpack12Bit(words, out, 8, 1);
    std::vector<std::uint16_t> got(8);
    std::memcpy(got.data(), out, sizeof out);
    EXPECT_EQ(got, expected);
    // Two samples per output word, the earlier one in the lower half.
    EXPECT_EQ(out[0], 0x01230456u);

    Unpacker u;
    std::uint32_t out2[4] = {};
    ASSERT_FALSE(u.unpack(words, out2, 2, 4).isError());
    EXPECT_EQ(std::memcmp(out, out2, sizeof out), 0);
}

TEST(Unpacker, JobLists)
{
    const struct {
        int width, height, threads;
        std::vector<UnpackJob> jobs;
    } cases[] = {
        {16, 2, 4, {{0, 0, 8}, {3, 4, 8}, {6, 8, 8}, {9, 12, 8}}},
        // 5 groups on 4 threads: runs of 2, the fourth thread has nothing to do.
        {40, 1, 4, {{0, 0, 16}, {6, 8, 16}, {12, 16, 8}, {18, 24, -8}}},
        // Fewer than 8 samples: no whole group.
        {7, 1, 2, {{0, 0, 0}, {0, 0, 0}}},
        // A count never set counts as one thread.
        {4, 6, 0, {{0, 0, 24}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " on " + std::to_string(c.threads));
        Unpacker u;
        ASSERT_FALSE(u.setThreadingModel("None").isError());
        if (c.threads > 0) {
            ASSERT_FALSE(u.setNumThreads(c.threads).isError());
        }
        Buffers b(c.width, c.height, 1);
        ASSERT_FALSE(u.unpack(b.source(), b.target(), c.width, c.height).isError());
        ASSERT_EQ(u.jobs().size(), c.jobs.size());
        for (std::size_t i = 0; i < c.jobs.size(); ++i) EXPECT_TRUE(u.jobs()[i] == c.jobs[i]) << i;
    }
}

TEST(Unpacker, JobListIsBuiltOnlyWhenSizeOrThreadsChange)
{
    Unpacker u;
    ASSERT_FALSE(u.setThreadingModel("None").isError());
    ASSERT_FALSE(u.setNumThreads(3).isError());
    Buffers b(32, 4, 2);
    const struct {
        int width, height, threads, builds;
    } steps[] = {{32, 4, 3, 1}, {32, 4, 3, 1}, {16, 8, 3, 2}, {16, 8, 3, 2}, {16, 8, 4, 3}, {16, 8, 4, 3}};
    for (const auto& s : steps) {
        ASSERT_FALSE(u.setNumThreads(s.threads).isError());
        ASSERT_FALSE(u.unpack(b.source(), b.target(), s.width, s.height).isError());
        EXPECT_EQ(u.jobListBuilds(), s.builds);
    }
}

TEST(Unpacker, IncompleteLastGroupIsLeftAlone)
{
    Buffers b(4, 3, 3);
    Unpacker u;
    ASSERT_FALSE(u.unpack(b.source(), b.target(), 4, 3).isError());
    const std::vector<std::uint16_t> s = b.samples();
    for (int i = 0; i < 8; ++i) EXPECT_LT(s[i], 4096) << i;
    for (int i = 8; i < 12; ++i) EXPECT_EQ(s[i], 0xEEEE) << i;
}

TEST(Unpacker, RefusesBadSizes)
{
    const struct {
        int width, height;
    } cases[] = {{0, 10}, {10, 0}, {-1, 5}, {5, -8}, {0, 0}, {65536, 65536}, {46341, 46341}, {2147483647, 2}};
    std::uint32_t source[3] = {1, 2, 3};
    std::uint32_t target[4] = {7, 7, 7, 7};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Unpacker u;
        ASSERT_FALSE(u.setNumThreads(2).isError());
        const ErrorValue e = u.unpack(source, target, c.width, c.height);
        EXPECT_TRUE(e.isError());
        EXPECT_NE(e.getMsg().find(std::to_string(c.width) + " x " + std::to_string(c.height)), std::string::npos)
            << e.getMsg();
        EXPECT_TRUE(u.jobs().empty());
        unpack12Bit(source, target, c.width, c.height);
        for (std::uint32_t t : target) EXPECT_EQ(t, 7u);
    }
    EXPECT_TRUE(KorvanePrivate::checkUnpackSize(46340, 46340).isError() == false);
}

TEST(Unpacker, AnyThreadCountAndModelMatchesTheSingleThreadUnpack)
{
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {7, 1}, {8, 1}, {3, 5}, {13, 11}, {64, 3}, {101, 37}, {257, 19}};
    for (const char* model : {"native", "pthread-pool", "shared-pthread-pool", "None"}) {
        Unpacker u;
        ASSERT_FALSE(u.setThreadingModel(model).isError());
        ASSERT_FALSE(u.setThreadGroupId("unpacker-test").isError());
        for (const auto& size : sizes) {
            Buffers reference(size.width, size.height, size.width * 31 + size.height);
            unpack12Bit(reference.source(), reference.target(), size.width, size.height);
            for (int threads = 1; threads <= 33; ++threads) {
                SCOPED_TRACE(std::string(model) + " " + std::to_string(size.width) + "x" +
                             std::to_string(size.height) + " on " + std::to_string(threads));
                ASSERT_FALSE(u.setNumThreads(threads).isError());
                Buffers b(size.width, size.height, size.width * 31 + size.height);
                ASSERT_FALSE(u.unpack(b.source(), b.target(), size.width, size.height).isError());
                ASSERT_EQ(b.targetBytes, reference.targetBytes);
            }
        }
    }
}

TEST(Unpacker, RoundTripWithTheFramePacker)
{
    const struct {
        std::uint32_t width, height;
        KorvaneTools::Pattern pattern;
    } cases[] = {{16, 8, KorvaneTools::Pattern::Ramp},
                 {256, 128, KorvaneTools::Pattern::Noise},
                 {2880 / 16, 1620 / 16, KorvaneTools::Pattern::Bayer},
                 {4096, 1, KorvaneTools::Pattern::Ramp}};
    for (const auto& c : cases) {
        const std::vector<std::uint16_t> samples = KorvaneTools::makePattern(c.width, c.height, c.pattern, 9);
        std::vector<std::uint8_t> packed;
        KorvaneTools::pack12Bit(samples.data(), samples.size(), packed);
        std::vector<std::uint16_t> out(samples.size(), 0xFFFF);
        Unpacker u;
        ASSERT_FALSE(u.setThreadingModel("native").isError());
        ASSERT_FALSE(u.setNumThreads(5).isError());
        // Words in the frame after the header; copied so the test does not rely on the vector's alignment.
        std::vector<std::uint32_t> words((packed.size() + 3) / 4);
        std::memcpy(words.data(), packed.data(), packed.size());
        std::vector<std::uint32_t> target((out.size() * 2 + 3) / 4, 0xFFFFFFFFu);
        ASSERT_FALSE(u.unpack(words.data(), target.data(), static_cast<int>(c.width), static_cast<int>(c.height)).isError());
        std::memcpy(out.data(), target.data(), out.size() * 2);
        // Whole groups come back; the samples of an incomplete last group are not written.
        const std::size_t whole = samples.size() / 8 * 8;
        std::vector<std::uint16_t> expected(samples.begin(), samples.begin() + whole);
        expected.resize(samples.size(), 0xFFFF);
        EXPECT_EQ(out, expected) << c.width << "x" << c.height;
    }
}

}  // namespace
