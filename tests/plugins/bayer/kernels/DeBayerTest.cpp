/*
 * Exercises the 16-bit debayer kernel through its base-class interface, checking full-size methods
 * against reference versions and the half-size ones against each other or single mosaic samples.
 * The in-place methods expect a three-plane image with the mosaic in every plane, which comes
 * either from CopyBayerToRGB or directly from the fixture. Failures are reported in two ways, and
 * the tests keep them apart: an image that is too small gives a returned ErrorValue, while a
 * missing plane throws one. All tests share one kernel object, so it must not carry state from one
 * call to the next.
 */
#include "plugins/bayer/kernels/DeBayer.h"
#include "plugins/bayer/kernels/NearestRel12Bit.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "MosaicFixture.h"
#include "ReferenceDebayer.h"

using namespace bayertest;

namespace {

// Allocator for the images that the tests create or let the kernel create; being static, it
// outlives all of them.
const Vexa::Memory::StandardMemAllocator kHeap;

DeBayer<16> gKernel;
// Calls go through the base reference, so the tests cover the interface its callers see and not
// just the concrete template.
DeBayerBase& kernel() { return gKernel; }

// Returns the message of a thrown ErrorValue. The fallback text matches no expected message, so a
// call that throws nothing fails the comparison; an exception of another type passes through and
// fails the test.
std::string thrownMessage(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErrorValue& e) {
        return e.getMsg();
    }
    return "(nothing thrown)";
}

} // namespace

// The node's sequence for a full-size method: a work image with the mosaic in plane 0, the copy into
// planes 1 and 2, the in-place debayer.
TEST(DeBayer16, FullSizeMethodsThroughTheInterface) {
    const Planes in = noiseMosaic(10, 12, 21, 65535);
    // The kernel changes the image in place, while each reference takes its planes by value, so
    // the input can be reused for every case.
    struct Case {
        const char* name;
        std::function<ErrorValue(Image16&)> run;
        std::function<Planes(Planes)> reference;
    } cases[] = {
        {"K30", [](Image16& im) { return kernel().DebayerK30(im, 128, true); }, [](Planes p) { return ref::k30(p, 128); }},
        {"NearestRel", [](Image16& im) { return kernel().DebayerNearestRel(im, 128); },
         [](Planes p) { return ref::nearestRel(p, 128); }},
        {"NearestRelFast", [](Image16& im) { return kernel().DebayerNearestRelFast(im, 128); },
         [](Planes p) { return ref::nearestRelFast(p, 128); }},
    };
    for (const Case& c : cases) {
        // Planes 1 and 2 are zeroed so that the result can match the reference only if
        // CopyBayerToRGB really fills them from plane 0.
        Planes mosaicOnly = in;
        for (int y = 0; y < in.H; ++y)
            for (int x = 0; x < in.W; ++x) mosaicOnly.at(1, y, x) = mosaicOnly.at(2, y, x) = 0;
        Image16 work = toImage(mosaicOnly, 3);
        ASSERT_FALSE(kernel().CopyBayerToRGB(work).isError());
        ASSERT_FALSE(c.run(work).isError()) << c.name;
        EXPECT_EQ(firstDifference(fromImage(work), c.reference(in)), "") << c.name;
    }
}

// Every in-place method writes every sample of the two planes that lack a site's colour, at odd sizes
// too. One colour at a time holds a marker value that no interpolation of the others can reach (greens
// 500..1000, colours 0..1000), so a sample that kept the mosaic shows as the marker.
TEST(DeBayer16, InPlaceMethodsWriteEverySampleAtAnySize) {
    const int kMarker = 3333;
    // Gives the index of the plane that a site samples: green (1) where x + y is even, otherwise
    // red (0) in even rows and blue (2) in odd rows. So (0,0) is green, (0,1) red and (1,0) blue.
    const auto siteColour = [](int y, int x) { return (x + y) % 2 == 0 ? 1 : (y % 2 == 0 ? 0 : 2); };
    struct Case {
        const char* name;
        std::function<ErrorValue(Image16&)> run;
    } cases[] = {
        {"K30", [](Image16& im) { return kernel().DebayerK30(im, 64, true); }},
        {"NearestRel", [](Image16& im) { return kernel().DebayerNearestRel(im, 64); }},
        {"NearestRelFast", [](Image16& im) { return kernel().DebayerNearestRelFast(im, 64); }},
        {"Laplacian", [](Image16& im) { return kernel().DebayerLaplacian(im, 64); }},
        {"Sharpened12Bit", [](Image16& im) { return kernel().DebayerSharpened12Bit(im, 64, false); }},
        {"Sharpened12Bit crosstalk", [](Image16& im) { return kernel().DebayerSharpened12Bit(im, 64, true); }},
        {"NearestRel12BitOrig", [](Image16& im) { return DebayerNearestRel12BitOrig(im, 64); }},
    };
    // Heights and widths from 2 to 9 cover every mix of odd and even sizes, down to images where
    // every pixel lies on a border.
    for (const Case& c : cases)
        for (int H = 2; H <= 9; ++H)
            for (int W = 2; W <= 9; ++W)
                for (int marked = 0; marked < 3; ++marked) {
                    // The seed differs for each size and marked colour, for example 231 for H 2, W
                    // 3, marked 1, so a failing case can be repeated alone.
                    Noise noise(static_cast<uint32_t>(H * 100 + W * 10 + marked));
                    const Planes in = mosaicPlanes(H, W, [&](int y, int x) {
                        const int colour = siteColour(y, x);
                        return colour == marked ? kMarker : colour == 1 ? 500 + noise.next(500) : noise.next(1000);
                    });
                    Image16 im = toImage(in, 3, 2);
                    ASSERT_FALSE(c.run(im).isError()) << c.name;
                    const Planes out = fromImage(im);
                    for (int p = 0; p < 3; ++p)
                        for (int y = 0; y < H; ++y)
                            for (int x = 0; x < W; ++x) {
                                // The marked plane is left out because it rightly holds the marker
                                // at its own sites. Other sites are left out because their input
                                // was never the marker.
                                if (p == marked || siteColour(y, x) != marked) continue;
                                ASSERT_NE(out.at(p, y, x), kMarker) << c.name << " " << W << "x" << H << " plane "
                                                                    << p << " (" << y << "," << x << ")";
                            }
                }
}

TEST(DeBayer16, BorderHandlingSequenceGivesAnImageEightLarger) {
    const Planes in = noiseMosaic(8, 10, 22, 65535);
    const Image16 bayer = toImage(in, 1);
    Image16 work;
    ASSERT_FALSE(kernel().ExpandBorder4Pixel(bayer, work, kHeap).isError());
    ASSERT_FALSE(kernel().CopyBayerToRGB(work).isError());
    ASSERT_FALSE(kernel().DebayerNearestRel(work, 128).isError());
    // Cuts the original 8 rows of 10 back out, starting 4 rows and 4 columns in. As the border is
    // even, (y + 4, x + 4) has the same colour as (y, x), so the Bayer pattern keeps its phase.
    const Image16 centre = work.getAOI(Orvik::AOI(4, 8, 4, 10));
    const Planes out = fromImage(centre);
    // Own sites come through the border and the debayer unchanged.
    for (int y = 0; y < in.H; ++y)
        for (int x = 0; x < in.W; ++x) {
            const int own = (x + y) % 2 == 0 ? 1 : (y % 2 == 0 ? 0 : 2);
            EXPECT_EQ(out.at(own, y, x), in.at(0, y, x));
        }
}

// The tests also fix how much of the image has changed when the exception arrives, which differs
// between the methods.
TEST(DeBayer16, MissingPlanes) {
    const Planes in = noiseMosaic(6, 8, 23, 65535);
    {
        // K30 reaches all three planes before writing.
        Image16 im = toImage(in, 2);
        EXPECT_EQ(thrownMessage([&] { kernel().DebayerK30(im, 128, false); }), "color 2 does not exist");
        EXPECT_EQ(fromImage(im).p[1], in.p[1]);
    }
    // With two planes the green step can finish, since it needs only planes 0 and 1; the throw
    // comes when plane 2 is first needed. Plane 1 must then equal the reference's green step
    // alone, not the untouched mosaic.
    for (int fast = 0; fast < 2; ++fast) {
        // NearestRel completes its green step first.
        Image16 im = toImage(in, 2);
        EXPECT_EQ(thrownMessage([&] {
                      if (fast) kernel().DebayerNearestRelFast(im, 128);
                      else kernel().DebayerNearestRel(im, 128);
                  }),
                  "color 2 does not exist");
        Planes expected = in;
        ref::greenNearestRel(expected, 128, fast ? 1 : 0, 65535);
        EXPECT_EQ(fromImage(im).p[1], expected.p[1]) << fast;
    }
    // With a single plane even the green plane is missing, so the message names colour 1 instead
    // of 2.
    Image16 one = toImage(in, 1);
    EXPECT_EQ(thrownMessage([&] { kernel().DebayerNearestRel(one, 128); }), "color 1 does not exist");
    EXPECT_EQ(thrownMessage([&] { kernel().ClearUnsampledColors(one); }), "color 1 does not exist");
    EXPECT_EQ(thrownMessage([&] { kernel().DebayerLaplacian(one, 128); }), "color 1 does not exist");
    EXPECT_EQ(thrownMessage([&] { kernel().DebayerSharpened12Bit(one, 128, true); }), "color 1 does not exist");
}

TEST(DeBayer16, ImagesBelowTwoByTwoFailUntouched) {
    const Planes row = mosaicPlanes(1, 8, [](int, int x) { return x; });
    const std::function<ErrorValue(Image16&)> ops[] = {
        [](Image16& im) { return kernel().DebayerK30(im, 128, false); },
        [](Image16& im) { return kernel().DebayerNearestRel(im, 128); },
        [](Image16& im) { return kernel().DebayerNearestRelFast(im, 128); },
        [](Image16& im) { return kernel().DebayerLaplacian(im, 128); },
        [](Image16& im) { return kernel().DebayerSharpened12Bit(im, 128, false); },
    };
    for (const auto& op : ops) {
        Image16 im = toImage(row, 3);
        // The message gives width before height, so one row of eight reads 8x1. The error has to
        // be returned here; a throw would fail the test.
        EXPECT_EQ(op(im).getMsg(), "cannot debayer: image size 8x1 is below 2x2");
        EXPECT_EQ(firstDifference(fromImage(im), row), "");
        // A default-constructed image must be refused in the same way. Only the error state is
        // checked, as the text quoted above is specific to the 8x1 image.
        Image16 empty;
        EXPECT_TRUE(op(empty).isError());
    }
}

TEST(DeBayer16, HalfSizeOperationsThroughTheInterface) {
    const Planes in = noiseMosaic(4, 6, 24, 65535);
    const Image16 bayer = toImage(in, 1);
    const double unity[3] = {1.0, 1.0, 1.0};
    // The constructor takes planes, rows and columns: each 2 x 2 cell of the 4 x 6 mosaic becomes
    // one pixel of a 2 x 3 image.
    Image16 a(3, 2, 3, Orvik::ImgAlignment(), kHeap), b(3, 2, 3, Orvik::ImgAlignment(), kHeap);
    ASSERT_FALSE(kernel().DebayerBilinear(a, bayer, unity, 0).isError());
    ASSERT_FALSE(kernel().DebayerHalfSize(b, bayer).isError());
    // With all three gains at 1 and an offset of 0 the bilinear method must agree with the plain
    // half-size one in every sample.
    EXPECT_EQ(firstDifference(fromImage(a), fromImage(b)), "");
    ASSERT_FALSE(kernel().DebayerSeparate(a, bayer, 1.0, false).isError());
    // Output pixel (1, 2) covers mosaic rows 2 and 3, columns 4 and 5. Its green is the cell's
    // upper left sample (2, 4) alone, not a mean with the second green at (3, 5).
    EXPECT_EQ(a[1](1, 2), in.at(0, 2, 4));
    Image16 full(3, 4, 6, Orvik::ImgAlignment(), kHeap);
    ASSERT_FALSE(kernel().DebayerVerySimple(full, bayer).isError());
    // The full-size result repeats a cell's colour: (3, 5) is a green site, and its red comes from
    // (2, 5) in the same cell.
    EXPECT_EQ(full[0](3, 5), in.at(0, 2, 5));
}

// One stateless kernel object serves stripe images on several threads at once.
TEST(DeBayer16, SharedByConcurrentStripes) {
    const Planes in = noiseMosaic(16, 12, 25, 65535);
    const Planes expected = ref::nearestRel(in, 128);
    std::vector<Image16> images;
    // All images are in place before the first thread starts, because growing the vector later
    // would invalidate the elements the threads work on.
    for (int i = 0; i < 4; ++i) images.push_back(toImage(in, 3));
    std::vector<std::thread> threads;
    // The index is captured by value, since the loop changes it while earlier threads may still be
    // starting. Each thread writes only its own image; the kernel is all they share.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] { kernel().DebayerNearestRel(images[static_cast<size_t>(i)], 128); });
    // Every thread is joined before the comparison, so no image is read while it is still being
    // written.
    for (auto& t : threads) t.join();
    for (const Image16& im : images) EXPECT_EQ(firstDifference(fromImage(im), expected), "");
}
