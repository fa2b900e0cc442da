#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "plugins/bayer/debayer/DebayerNodeSupport.h"
#include "plugins/bayer/kernels/DeBayer.h"
#include "plugins/bayer/kernels/NearestRel12Bit.h"

namespace {

using namespace debayertest;

const char* const kAllMethods[] = {"K30",           "NearestRel",      "NearestRelFast",  "NearestRel-12bit-orig",
                                   "Bilinear",      "Separate",        "AMC-VEXA-1A",     "AMC-VEXA-1B",
                                   "AMC-VEXA-mix-1A", "AMC-VEXA-mix-1B", "AMC-VEXA-mix-1C", "AMC-VEXA-sharp",
                                   "AMC-VEXA-hw",   "HighSpeedA",      "VerySimple"};

// The whole-image kernel on a mosaic already in the kernel's range: all three planes hold it.
Image16 wholeImage(const Image16& mosaic16, const std::function<ErrorValue(Image16&)>& kernel) {
    Image16 image(3, mosaic16.height(), mosaic16.width(), alignment(), *heap());
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < mosaic16.height(); ++y)
            for (int x = 0; x < mosaic16.width(); ++x)
                image[p](y, x) = mosaic16[0](y, x);
    EXPECT_FALSE(kernel(image).isError());
    return image;
}

Image16 scaled(const Image16& in, int factor) {
    return mosaic(in.height(), in.width(), [&](int y, int x) { return in[0](y, x) * factor; });
}

TEST(DebayerNodeProcess, OutputSizesPerMethod) {
    const struct {
        int method, rows, cols, outRows, outCols;
    } cases[] = {{0, 1000, 1500, 1000, 1500}, {4, 1000, 1500, 500, 750}, {13, 1000, 1500, 666, 1000},
                 {5, 1001, 1501, 500, 750},   {9, 1001, 1501, 1001, 1501}, {14, 7, 9, 7, 9}};
    for (const auto& c : cases) {
        int r = 0, k = 0;
        NodeImgProcDeBayering::outputSize(c.method, c.rows, c.cols, r, k);
        EXPECT_EQ(c.outRows, r) << c.method;
        EXPECT_EQ(c.outCols, k) << c.method;
    }
    const Image16 input = texturedMosaic(11, 15, 4096);
    const struct {
        const char* method;
        int rows, cols;
    } runs[] = {{"K30", 11, 15}, {"Bilinear", 5, 7}, {"Separate", 5, 7}, {"VerySimple", 11, 15}};
    for (const auto& c : runs) {
        SCOPED_TRACE(c.method);
        const Image16 out = runNode(input, [&](NodeImgProcDeBayering& n) { send(n, "DebayerMethod", std::string(c.method)); });
        EXPECT_EQ(3, out.numPlanes());
        EXPECT_EQ(c.rows, out.height());
        EXPECT_EQ(c.cols, out.width());
    }
    // Border handling works on an enlarged image but publishes the input's size.
    const Image16 bordered = runNode(input, [](NodeImgProcDeBayering& n) { send(n, "borderhandling", true); });
    EXPECT_EQ(11, bordered.height());
    EXPECT_EQ(15, bordered.width());
}

TEST(DebayerNodeProcess, ScalesTwelveBitInputBeforeTheSixteenBitKernels) {
    const Image16 input = texturedMosaic(12, 14, 4096);
    DeBayer<16> kernel;
    const Image16 expected = wholeImage(scaled(input, 16), [&](Image16& im) { return kernel.DebayerNearestRel(im, 128); });
    const Image16 out = runNode(input, [](NodeImgProcDeBayering& n) { send(n, "DebayerMethod", std::string("NearestRel")); });
    EXPECT_EQ(samples(expected), samples(out));

    // 14-bit input is multiplied by 4, 16-bit input taken as it is.
    const Image16 in14 = texturedMosaic(12, 14, 16384);
    const Image16 expected14 = wholeImage(scaled(in14, 4), [&](Image16& im) { return kernel.DebayerK30(im, 128, false); });
    EXPECT_EQ(samples(expected14), samples(runNode(in14, [](NodeImgProcDeBayering& n) { send(n, "ImageBitDepth", 14); })));
    const Image16 in16 = texturedMosaic(12, 14, 65536);
    const Image16 expected16 = wholeImage(in16, [&](Image16& im) { return kernel.DebayerK30(im, 128, false); });
    EXPECT_EQ(samples(expected16), samples(runNode(in16, [](NodeImgProcDeBayering& n) { send(n, "ImageBitDepth", 16); })));

    // The view methods scale their input rows stripe by stripe: 12 bits on 3 threads give what the
    // samples brought to 16 bits beforehand give.
    const Image16 odd = texturedMosaic(13, 11, 4096, 4);
    for (const char* method : {"Bilinear", "Separate", "VerySimple"}) {
        SCOPED_TRACE(method);
        auto run = [&](const Image16& in, int bits) {
            return samples(runNode(in, [&](NodeImgProcDeBayering& n) {
                send(n, "DebayerMethod", std::string(method));
                send(n, "ImageBitDepth", bits);
                send(n, "setNumCpuThreads", 3);
            }));
        };
        EXPECT_EQ(run(scaled(odd, 16), 16), run(odd, 12));
    }
}

// Every method sees its input in 16 bits, the whole-image adaptive ones included: 12- and 14-bit input
// gives what the samples brought to 16 bits give, so every method's output has the 16-bit range.
TEST(DebayerNodeProcess, EveryMethodGivesAtTwelveAndFourteenBitsWhatItGivesAtSixteen) {
    // High contrast near full scale, where an unscaled run of the log-domain kernels overshoots far
    // beyond the 12-bit range.
    const Image16 in12 = mosaic(24, 30, [](int y, int x) { return ((x / 3 + y / 4) % 2) ? 4095 : 40 + (x * y) % 300; });
    const Image16 in14 = mosaic(24, 30, [&](int y, int x) { return in12[0](y, x) * 4 + 3; });
    for (const char* method : kAllMethods) {
        SCOPED_TRACE(method);
        auto run = [&](const Image16& in, int bits) {
            return samples(runNode(in, [&](NodeImgProcDeBayering& n) {
                send(n, "DebayerMethod", std::string(method));
                send(n, "ImageBitDepth", bits);
            }));
        };
        EXPECT_EQ(run(scaled(in12, 16), 16), run(in12, 12));
        EXPECT_EQ(run(scaled(in14, 4), 16), run(in14, 14));
    }
}

// Flat fields of one colour come out flat up to the last row and column with every method, on one
// thread and on stripes, also on sizes that leave HighSpeedA a partial last block.
TEST(DebayerNodeProcess, FlatFieldsStayFlatToTheEdges) {
    const int colours[][3] = {{1000, 2000, 3000}, {4095, 0, 2000}, {7, 4095, 12}, {300, 300, 300}};
    const int sizes[][2] = {{36, 48}, {38, 50}};
    for (const auto& size : sizes)
        for (const auto& colour : colours) {
            const Image16 input = mosaic(size[0], size[1], [&](int y, int x) {
                return colour[(y % 2 == 0 && x % 2 == 1) ? 0 : ((y % 2 == 1 && x % 2 == 0) ? 2 : 1)];
            });
            for (const char* method : kAllMethods)
                for (const int threads : {1, 3}) {
                    SCOPED_TRACE(std::string(method) + " " + std::to_string(size[0]) + "x" + std::to_string(size[1]) +
                                 " colour " + std::to_string(colour[0]) + "," + std::to_string(colour[1]) + "," +
                                 std::to_string(colour[2]) + " threads " + std::to_string(threads));
                    const Image16 out = runNode(input, [&](NodeImgProcDeBayering& n) {
                        send(n, "DebayerMethod", std::string(method));
                        send(n, "setNumCpuThreads", threads);
                    });
                    for (int p = 0; p < 3; ++p) {
                        int lo = 65535, hi = 0;
                        for (int y = 0; y < out.height(); ++y)
                            for (int x = 0; x < out.width(); ++x) {
                                lo = std::min<int>(lo, out[p](y, x));
                                hi = std::max<int>(hi, out[p](y, x));
                            }
                        EXPECT_LE(hi - lo, 1) << "plane " << p;
                    }
                }
        }
}

TEST(DebayerNodeProcess, ScalingSaturatesInsteadOfWrapping) {
    // Samples above the declared 12 bits: x 16 would wrap 4096 to 0 and 5000 to 14464.
    const Image16 input = mosaic(4, 4, [](int y, int x) { return (x + y) % 2 == 0 ? 4096 : 5000; });
    for (const char* method : {"Bilinear", "VerySimple", "K30"}) {
        SCOPED_TRACE(method);
        const Image16 out = runNode(input, [&](NodeImgProcDeBayering& n) { send(n, "DebayerMethod", std::string(method)); });
        for (const uint16_t v : samples(out))
            EXPECT_EQ(65535, v);
    }
}

TEST(DebayerNodeProcess, TwelveBitReferenceGetsTwelveBitSamples) {
    const Image16 input = texturedMosaic(10, 12, 4096);
    const Image16 expected = wholeImage(input, [](Image16& im) { return DebayerNearestRel12BitOrig(im, 128); });
    const Image16 out =
        runNode(input, [](NodeImgProcDeBayering& n) { send(n, "DebayerMethod", std::string("NearestRel-12bit-orig")); });
    std::vector<uint16_t> want = samples(expected);
    for (uint16_t& v : want)
        v = static_cast<uint16_t>(v * 16);
    EXPECT_EQ(want, samples(out));
    // 16-bit input is brought down to 12 bits first: the same result.
    const Image16 out16 = runNode(scaled(input, 16), [](NodeImgProcDeBayering& n) {
        send(n, "DebayerMethod", std::string("NearestRel-12bit-orig"));
        send(n, "ImageBitDepth", 16);
    });
    EXPECT_EQ(want, samples(out16));
}

TEST(DebayerNodeProcess, RefusesBadBitDepthOtherPatternsAndTinyImages) {
    const Image16 input = texturedMosaic(8, 8, 4096);
    const std::string prefix = "Processing failed in node ElementID(debayering:db)\n  - ";
    for (const char* method : {"Bilinear", "AMC-VEXA-hw", "K30"}) {
        SCOPED_TRACE(method);
        EXPECT_EQ(prefix + "unsupported bit depth 10. Must be 12,14 or 16", thrownText([&] {
                      runNode(input, [&](NodeImgProcDeBayering& n) {
                          send(n, "DebayerMethod", std::string(method));
                          send(n, "ImageBitDepth", 10);
                      });
                  }));
    }
    EXPECT_EQ(prefix + "unsupported bayer pattern 'RGGB': the CPU debayer handles GRBG only", thrownText([&] {
                  runNode(input, [](NodeImgProcDeBayering& n) { send(n, "pattern", std::string("rggb")); });
              }));
    EXPECT_NE(std::string::npos, thrownText([&] { runNode(mosaic(1, 8, [](int, int) { return 1; }), [](NodeImgProcDeBayering&) {}); })
                                     .find("below 2x2"));
}

TEST(DebayerNodeProcess, FailedRunLeavesTheOutPortAndKeepsMetadataOnSuccess) {
    ImageSource source(texturedMosaic(8, 8, 4096));
    NodeImgProcDeBayering node(ElementIdHashedString("debayering", "db"), alignment(), heap());
    node.inPort().connect(&source.out());
    node.process(nullptr, nullptr);
    ASSERT_NE(nullptr, node.outPort().getMetaData().getMetaDatum("frame"));
    const Image16 before = copyOf(node.outPort().getImage());
    send(node, "ImageBitDepth", 11);
    EXPECT_THROW(node.process(nullptr, nullptr), ErrorValue);
    EXPECT_EQ(samples(before), samples(node.outPort().getImage()));
    // A frame the kernels refuse (one column) after a frame that succeeded.
    send(node, "ImageBitDepth", 12);
    source.out().setImage(mosaic(9, 1, [](int y, int) { return y; }));
    send(node, "setNumCpuThreads", 3);
    EXPECT_THROW(node.process(nullptr, nullptr), ErrorValue);
    EXPECT_EQ(samples(before), samples(node.outPort().getImage()));
}

// Every method gives the same output on any number of threads and under every threading model,
// also when threads outnumber the rows and when the height is odd.
TEST(DebayerNodeProcess, SameOutputForEveryThreadCount) {
    const struct {
        int rows, cols;
    } sizes[] = {{38, 30}, {25, 18}, {6, 12}};
    for (const auto& size : sizes)
        for (const char* method : kAllMethods) {
            SCOPED_TRACE(std::string(method) + " " + std::to_string(size.rows) + "x" + std::to_string(size.cols));
            const Image16 input = texturedMosaic(size.rows, size.cols, 4096, 3);
            auto run = [&](int threads, const char* model) {
                return samples(runNode(input, [&](NodeImgProcDeBayering& n) {
                    send(n, "DebayerMethod", std::string(method));
                    send(n, "setNumCpuThreads", threads);
                    send(n, "setThreadingModel", std::string(model));
                }));
            };
            // A size the method refuses is refused alike on every thread count.
            const std::string refused = thrownText([&] { run(1, "default"); });
            if (refused != "<nothing thrown>") {
                EXPECT_TRUE(std::string(method).compare(0, 3, "AMC") == 0) << refused;
                for (const int threads : {2, 3, 8, 33})
                    EXPECT_EQ(refused, thrownText([&] { run(threads, "default"); })) << threads << " threads";
                continue;
            }
            const std::vector<uint16_t> one = run(1, "default");
            for (const int threads : {2, 3, 8, 33})
                EXPECT_EQ(one, run(threads, "default")) << threads << " threads";
            EXPECT_EQ(one, run(3, "OpenMP"));
            EXPECT_EQ(one, run(5, "None"));
        }
}

// NearestRelFast's green step depends on greens it wrote before, row after row: through the node it
// matches the one-pass kernel on every thread count, also on odd sizes, on sizes with fewer inner
// columns than threads, and with border handling.
TEST(DebayerNodeProcess, NearestRelFastIsExactOnManyThreads) {
    const struct {
        int rows, cols;
        bool border;
    } cases[] = {{96, 40, false}, {57, 33, false}, {41, 9, false}, {7, 6, false}, {3, 8, false}, {2, 5, false},
                 {30, 22, true}};
    DeBayer<16> kernel;
    for (const auto& c : cases) {
        const Image16 input = texturedMosaic(c.rows, c.cols, 4096, 5);
        Image16 source = scaled(input, 16);
        if (c.border) {
            ASSERT_FALSE(kernel.ExpandBorder4Pixel(scaled(input, 16), source, *heap()).isError());
        }
        const Image16 whole = wholeImage(source, [&](Image16& im) { return kernel.DebayerNearestRelFast(im, 100); });
        std::vector<uint16_t> expected;
        for (int p = 0; p < 3; ++p)
            for (int y = 0; y < c.rows; ++y)
                for (int x = 0; x < c.cols; ++x)
                    expected.push_back(whole[p](y + (c.border ? 4 : 0), x + (c.border ? 4 : 0)));
        for (const int threads : {1, 2, 3, 8, 33}) {
            SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols) + " on " + std::to_string(threads));
            const Image16 out = runNode(input, [&](NodeImgProcDeBayering& n) {
                send(n, "DebayerMethod", std::string("NearestRelFast"));
                send(n, "threshold", 100);
                send(n, "borderhandling", c.border);
                send(n, "setNumCpuThreads", threads);
            });
            EXPECT_EQ(expected, samples(out));
        }
    }
}

// The kernel paints an odd last row and column from the quad beside them; stripes give its one-pass
// result on every thread count and stripe overlap.
TEST(DebayerNodeProcess, VerySimpleOddSizeMatchesTheKernel) {
    const Image16 input = texturedMosaic(13, 11, 4096, 2);
    const Image16 in16 = scaled(input, 16);
    Image16 expected(3, 13, 11, alignment(), *heap());
    ASSERT_FALSE(DeBayer<16>().DebayerVerySimple(expected, in16).isError());
    for (const int threads : {1, 3, 8}) {
        for (const int overlap : {0, 3, 4, 12, 1000}) {
            const Image16 out = runNode(input, [&](NodeImgProcDeBayering& n) {
                send(n, "DebayerMethod", std::string("VerySimple"));
                send(n, "setNumCpuThreads", threads);
                send(n, "setStripeOverlap", overlap);
            });
            EXPECT_EQ(samples(expected), samples(out)) << threads << " threads, overlap " << overlap;
        }
    }
}

} // namespace

namespace {

using namespace debayertest;

// A frame processed again after a parameter change must see the samples as they came.
TEST(DebayerNodeProcess, NeverWritesTheInput) {
    const Image16 pristine = texturedMosaic(12, 16, 4096);
    for (const char* method : {"Bilinear", "AMC-VEXA-mix-1B", "HighSpeedA", "VerySimple", "K30"}) {
        SCOPED_TRACE(method);
        ImageSource source(copyOf(pristine));
        NodeImgProcDeBayering node(ElementIdHashedString("debayering", "db"), alignment(), heap());
        send(node, "DebayerMethod", std::string(method));
        node.inPort().connect(&source.out());
        node.process(nullptr, nullptr);
        const std::vector<uint16_t> first = samples(node.outPort().getImage());
        send(node, "threshold", 100);
        send(node, "threshold", 128);
        node.process(nullptr, nullptr);
        EXPECT_EQ(first, samples(node.outPort().getImage()));
        EXPECT_EQ(samples(pristine), samples(source.out().getImage()));
    }
}

} // namespace
