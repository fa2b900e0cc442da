/*
 * Pins the defaults of the resampler family, the way an image is resampled plane by plane, and the
 * errors of the bicubic base. FailingResampler supplies only the plane overload; the image
 * overload inherited from Resampler calls it once per plane until one fails. Its call count
 * therefore shows where the image loop stopped, and the returned message shows how each level adds
 * its own line.
 */
#include "imagelib/Resampler.h"

#include <gtest/gtest.h>

#include "PlaneFixture.h"
#include "foundation/LogCapture.h"
#include "imagelib/BicubicReduceBy2.h"

using namespace Orvik;
using testutil::makeImage;

namespace {

// Fails on the plane whose index is given, copies the others.
class FailingResampler : public Resampler<unsigned short> {
public:
    explicit FailingResampler(int failAt) : mFailAt(failAt) {}
    using Resampler<unsigned short>::resample;
    ErrorValue resample(matrix<unsigned short>& dst, const matrix<unsigned short>& src) override {
        // The count runs on across images, so it equals the plane index only during an object's
        // first image. The refused call is counted too, and -1 matches no call.
        if (mCalls++ == mFailAt) return ErrorValue(3, "plane refused");
        matcopy(dst, src);
        return ErrorValue();
    }
    int calls() const { return mCalls; }

private:
    int mFailAt;
    int mCalls = 0;
};

} // namespace

TEST(Resampler, DefaultsOfTheFamily) {
    FailingResampler base(-1);
    EXPECT_EQ(base.scaleX, 1.0);
    EXPECT_EQ(base.scaleY, 1.0);
    EXPECT_EQ(base.allocator().name(), "VexaMem::StandardMemAllocator");
    BicubicResampler<unsigned short> bicubic;
    EXPECT_EQ(bicubic.B, 0.0);
    EXPECT_EQ(bicubic.C, 0.5);
    EXPECT_EQ(bicubic.scaleX, 1.0);
    BicubicReduceBy2<unsigned short> reduce;
    EXPECT_EQ(reduce.scaleX, 0.5);
    EXPECT_EQ(reduce.scaleY, 0.5);
    EXPECT_EQ(reduce.B, 0.0);
    EXPECT_EQ(reduce.C, 0.5);
}

TEST(Resampler, ImagesPlaneByPlane) {
    auto& capture = testutil::globalCapture();
    auto src = makeImage(3, 4, 4, 123), dst = makeImage(3, 4, 4, 0);
    FailingResampler ok(-1);
    EXPECT_FALSE(ok.resample(dst, src).isError());
    EXPECT_EQ(ok.calls(), 3);
    EXPECT_EQ(dst[2](3, 3), 123);

    FailingResampler second(1);
    const ErrorValue e = second.resample(dst, src);
    EXPECT_TRUE(e.isError());
    EXPECT_EQ(e.getErrorCode(), 3);
    // The outermost message comes first and the plane's own text last; code 3 survives the
    // wrapping.
    EXPECT_EQ(e.getMsg(), "Failed to resample images.\n  - Resampling color 1 failed\n  - plane refused");
    // Planes 0 and 1 were tried; the failure at 1 ended the loop before plane 2.
    EXPECT_EQ(second.calls(), 2);

    auto four = makeImage(4, 4, 4, 0);
    // Emptied so that the ASSERT below proves this call logged something; it also keeps back() off
    // an empty list.
    capture.clear();
    const ErrorValue mismatch = ok.resample(four, src);
    EXPECT_EQ(mismatch.getMsg(), "Failed to resample images.\n  - src and dst image differ in number of colors.");
    const auto lines = capture.bodies();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), " ERR: ::Failed to resample images.\n  - src and dst image differ in number of colors.\n");
}

TEST(Resampler, BicubicResamplerIsNotImplemented) {
    BicubicResampler<unsigned short> r;
    auto src = testutil::makePlane(4, 4, 1), dst = testutil::makePlane(2, 2, 1);
    EXPECT_EQ(r.resample(dst, src).getMsg(), "upsampling not yet implemented");
    // Lowering scaleX alone, with scaleY untouched, is enough to get the downsampling error.
    r.scaleX = 0.5;
    EXPECT_EQ(r.resample(dst, src).getMsg(),
              "Failed to downsample image using bi-cubic interpolation\n  - not yet implemented");
}
