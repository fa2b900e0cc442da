/*
 * Exercises the settings and the CPU run of the down-scaling base without a node graph around it.
 * Messages change the settings, the settings choose a ratio and a filter, and downscale() applies
 * them and then frames the result by cropping, blackening or placing it in a fixed window. Tests
 * of large frames use constant images, where any sample tells picture from black border. A thread
 * count has to be sent before a run can succeed.
 */
#include "plugins/scaling/downscale/DownScaleNodeBase.h"

#include <gtest/gtest.h>

#include "../ScalingFixtures.h"

namespace {

using scalingtest::Image16;

const ElementIdHashedString kId("DownScale", "ds");
const Vexa::Memory::StandardMemAllocator kHeap;

// The base with its protected settings reachable for the ratio table checks.
class Base : public DownScaleNodeBase {
public:
    Base() : DownScaleNodeBase(kId, kHeap) {}
    // Calls the message handler directly and hands back its reply, so a test can look at the
    // result code, the text and the changed flag.
    NodeMsgResponse send(const char* name, boost::any value) { return processMsg(NodeMessage(name, value)); }
    // For messages that are mere preparation. It returns void because ASSERT macros need that; a
    // failed ASSERT leaves this helper but not the calling test.
    void ok(const char* name, boost::any value) { ASSERT_EQ(Node::MsgHandled, send(name, value).getResult()) << name; }
};

// Error replies begin with the id in this form.
std::string idText() { return kId.toString(); }

TEST(DownScaleNodeBase, InitialSettings)
{
    Base b;
    EXPECT_EQ(0, b.getMethod());
    EXPECT_EQ(100, b.getSharpness());
    EXPECT_EQ(200, b.getSharpnessLimit());
    EXPECT_EQ(100, b.getFilterOptMaxIterations());
    EXPECT_EQ(1, b.getAspect());
    // Index 4 is the ratio 1_50, or 3:2; the indices follow the order of the ratios from 1_00 at 0
    // to 3_75 at 12.
    EXPECT_EQ(4, b.getDownScaleIndex());
    EXPECT_EQ(7, b.getFilterSize());
    // Zero is a starting value with which no run succeeds; see RunsFailUntilAThreadCountArrives.
    EXPECT_EQ(0, b.getNumCpuThreads());
    EXPECT_EQ("default", b.getThreadingModel());
    EXPECT_EQ("default", b.getThreadingGroupId());
    EXPECT_FALSE(b.isDownScaleOff());
}

TEST(DownScaleNodeBase, EnumeratedMessages)
{
    // Each row pairs a message with the getter that shows its effect. The values all differ from
    // the initial settings, since the first send has to report a change.
    const struct {
        const char* message;
        const char* value;
        int (DownScaleNodeBase::*get)() const;
        int expected;
    } cases[] = {
        {"setWorkflow", "2K", &DownScaleNodeBase::getWorkflow, 1},
        {"setWorkflow", "HD", &DownScaleNodeBase::getWorkflow, 2},
        {"setAspect", "2_39", &DownScaleNodeBase::getAspect, 4},
        {"setAspect", "1_31", &DownScaleNodeBase::getAspect, 0},
        {"setCropmode", "box", &DownScaleNodeBase::getCropMode, 2},
        {"setAnamorph", "compress", &DownScaleNodeBase::getAnamorph, 1},
        {"setDownScale", "1_40", &DownScaleNodeBase::getDownScaleIndex, 2},
        {"setDownScale", "1_41", &DownScaleNodeBase::getDownScaleIndex, 3},
        {"setDownScale", "3_75", &DownScaleNodeBase::getDownScaleIndex, 12},
        {"setDirection", "Vertical", &DownScaleNodeBase::getDirection, 2},
        {"setFilterSize", "9", &DownScaleNodeBase::getFilterSize, 9},
        {"setThreadingStrategy", "stripes", &DownScaleNodeBase::getThreadingStrategy, 1},
    };
    for (const auto& c : cases) {
        // A new object for each row keeps the initial settings as the starting point.
        Base b;
        const NodeMsgResponse reply = b.send(c.message, std::string(c.value));
        EXPECT_EQ(Node::MsgHandled, reply.getResult()) << c.message;
        EXPECT_TRUE(reply.isDataChanged()) << c.message;
        EXPECT_EQ(c.expected, (b.*c.get)()) << c.message << " " << c.value;
        // Sending the value a second time is handled but reports no change.
        EXPECT_FALSE(b.send(c.message, std::string(c.value)).isDataChanged()) << "equal value: " << c.message;
    }
}

TEST(DownScaleNodeBase, RefusedValuesKeepTheSetting)
{
    // Several values are near misses: 'Crop' differs from 'crop' only in case, and '1_66' is a
    // valid ratio for setDownScale but not an aspect.
    const struct {
        const char* message;
        const char* value;
        const char* text;
    } cases[] = {
        {"setWorkflow", "4K", "invalid workflow '4K'"},
        {"setAspect", "1_66", "invalid aspect '1_66'"},
        {"setCropmode", "Crop", "invalid crop mode 'Crop'"},
        {"setAnamorph", "squeeze", "invalid anamorphic setting 'squeeze'"},
        {"setDownScale", "1_5", "invalid down-scaling setting '1_5'"},
        {"setDirection", "both", "invalid down-scaling direction 'both'"},
        {"setFilterSize", "8", "invalid down-scaling filter size '8'"},
        {"setThreadingStrategy", "rows", "invalid parallization strategy rows"},
    };
    for (const auto& c : cases) {
        Base b;
        const NodeMsgResponse reply = b.send(c.message, std::string(c.value));
        EXPECT_EQ(Node::MsgInvalidData, reply.getResult());
        EXPECT_EQ(idText() + ": cannot process message: " + c.text, reply.getMsg());
        EXPECT_FALSE(reply.isDataChanged());
    }
    Base b;
    b.send("setFilterSize", std::string("8"));
    EXPECT_EQ(7, b.getFilterSize());

    // The setting wants a number, and boost::any converts nothing, not even a string of digits.
    // The failed cast comes back as a reply instead of leaving the handler as an exception.
    const NodeMsgResponse wrongType = b.send("setSharpness", std::string("120"));
    EXPECT_EQ(Node::MsgInvalidData, wrongType.getResult());
    // The type name is spelled as libstdc++ spells std::string, so this text depends on that
    // library.
    EXPECT_EQ(idText() + ": invalid data type std::__cxx11::basic_string<char, std::char_traits<char>, "
                         "std::allocator<char> > in message 'setSharpness' (boost::bad_any_cast: failed conversion "
                         "using boost::any_cast).",
              wrongType.getMsg());
    EXPECT_EQ(100, b.getSharpness());

    // A message that nobody handles gives another result code than a known message with a bad
    // value.
    const NodeMsgResponse unknown = b.send("disable", true);
    EXPECT_EQ(Node::MsgUnknown, unknown.getResult());
    EXPECT_EQ(idText() + ": unknown message type 'disable'", unknown.getMsg());
}

TEST(DownScaleNodeBase, OffThenOneToOneChangesOnlyTheFlag)
{
    Base b;
    b.ok("setDownScale", std::string("off"));
    EXPECT_TRUE(b.isPassThrough());
    // Both 'off' and '1_00' select the 1:1 sampler, yet this must count as a change because the
    // pass-through ends.
    const NodeMsgResponse reply = b.send("setDownScale", std::string("1_00"));
    EXPECT_TRUE(reply.isDataChanged());
    EXPECT_EQ(0, b.getDownScaleIndex());
    EXPECT_FALSE(b.isPassThrough());
}

TEST(DownScaleNodeBase, RatioChoice)
{
    // With the workflow 'full' the ratio is the one set by setDownScale. The last three rows ask
    // for 3_00 under 2K and HD, where the workflow and the aspect decide instead: 2K gives 45:32
    // for 1_33 and 5:4 for 2_39. The settings 1_40 and 1_41 share 45:32, which is 1.40625.
    const struct {
        const char* downscale;
        const char* workflow;
        const char* aspect;
        int x, y;
    } cases[] = {
        {"1_00", "full", "1_33", 1, 1},   {"1_25", "full", "1_33", 5, 4},   {"1_40", "full", "1_33", 45, 32},
        {"1_41", "full", "1_33", 45, 32}, {"1_50", "full", "1_33", 3, 2},   {"1_60", "full", "1_33", 8, 5},
        {"1_66", "full", "1_33", 5, 3},   {"1_75", "full", "1_33", 7, 4},   {"1_78", "full", "1_33", 16, 9},
        {"1_80", "full", "1_33", 9, 5},   {"2_00", "full", "1_33", 2, 1},   {"3_00", "full", "1_33", 3, 1},
        {"3_75", "full", "1_33", 15, 4},  {"off", "full", "1_33", 1, 1},    {"3_00", "2K", "1_33", 45, 32},
        {"3_00", "2K", "2_39", 5, 4},     {"3_00", "HD", "2_39", 3, 2},
    };
    for (const auto& c : cases) {
        Base b;
        b.ok("setDownScale", std::string(c.downscale));
        b.ok("setWorkflow", std::string(c.workflow));
        b.ok("setAspect", std::string(c.aspect));
        DownSampleXtoYBase<unsigned short>* ds = nullptr;
        ASSERT_FALSE(b.selectDownSampler(b.effectiveIndex(), ds).isError());
        EXPECT_EQ(c.x, ds->getX()) << c.downscale << " " << c.workflow << " " << c.aspect;
        EXPECT_EQ(c.y, ds->getY()) << c.downscale << " " << c.workflow << " " << c.aspect;
    }
    Base b;
    DownSampleXtoYBase<unsigned short>* ds = nullptr;
    ASSERT_FALSE(b.selectDownSampler(0, ds).isError());
    // Valid indices run from 0 to 12. An index past them also resets the pointer, which the
    // successful call before had set.
    EXPECT_EQ("unknown downscaler selected", b.selectDownSampler(13, ds).getMsg());
    EXPECT_EQ(nullptr, ds);
}

// A run of the base on a constant image, so that every sample shows whether it was written.
Image16 run(Base& b, int cols, int rows, ErrorValue* error = nullptr)
{
    // The image takes rows before columns, the reverse of this function's parameters.
    Image16 in(3, rows, cols, Orvik::ImgAlignment(), kHeap);
    // The planes hold 3000, 4000 and 5000. Scaling a constant plane leaves its value as it is, so
    // a 0 in the output can only come from the framing.
    for (int p = 0; p < 3; ++p) in[p].fill(static_cast<unsigned short>(3000 + 1000 * p));
    Image16 out;
    const ErrorValue err = b.downscale(out, in);
    // Without an error pointer the run is expected to succeed, and the check is made here;
    // otherwise the caller judges the error.
    if (error)
        *error = err;
    else
        EXPECT_FALSE(err.isError()) << err.getMsg();
    return out;
}

TEST(DownScaleNodeBase, RunsFailUntilAThreadCountArrives)
{
    Base b;
    ErrorValue err;
    run(b, 30, 20, &err);
    EXPECT_EQ("Number of threads for downsampling is to low!", err.getMsg());
    // The other method must refuse a run without threads in the same way.
    b.ok("setMethod", 1);
    run(b, 30, 20, &err);
    EXPECT_EQ("Number of threads for downsampling is to low!", err.getMsg());
}

TEST(DownScaleNodeBase, SizesAndFraming)
{
    // Row 1: 2880 * 32 / 45 = 2048 columns, and 30 * 32 / 45 is cut to 21 rows. Row 2: 3:2 gives
    // 2000 x 1133, which is cut to 1920 x 1080; a 4:3 picture of 1080 rows is 1440 wide, leaving
    // (1920 - 1440) / 2 = 240 black columns at each side. Row 3: 'compress' halves the height once
    // more, 2160 * 2 / 3 / 2 = 720. Row 4: 2880 and 30 become 1920 and 20 by 3:2.
    const struct {
        const char* downscale;
        const char* workflow;
        const char* aspect;
        const char* crop;
        const char* anamorph;
        int method;
        int cols, rows, outCols, outRows;
        int blackLeft;  // columns blackened at each side
    } cases[] = {
        {"1_40", "full", "1_33", "none", "none", 0, 2880, 30, 2048, 21, 0},
        {"1_50", "HD", "1_33", "none", "none", 0, 3000, 1700, 1920, 1080, 240},
        {"1_50", "full", "1_33", "none", "compress", 0, 30, 2160, 20, 720, 0},
        {"1_50", "full", "1_33", "none", "none", 1, 2880, 30, 1920, 20, 0},
    };
    for (const auto& c : cases) {
        Base b;
        // Stripes on several threads keep the large frames quick.
        b.ok("setThreadingStrategy", std::string("stripes"));
        b.ok("setNumCpuThreads", 8);
        b.ok("setDownScale", std::string(c.downscale));
        b.ok("setWorkflow", std::string(c.workflow));
        b.ok("setAspect", std::string(c.aspect));
        b.ok("setCropmode", std::string(c.crop));
        b.ok("setAnamorph", std::string(c.anamorph));
        b.ok("setMethod", c.method);
        const Image16 out = run(b, c.cols, c.rows);
        ASSERT_EQ(c.outCols, out.width()) << c.cols << "x" << c.rows << " " << c.workflow;
        ASSERT_EQ(c.outRows, out.height()) << c.cols << "x" << c.rows << " " << c.workflow;
        ASSERT_EQ(3, out.numPlanes());
        const int mid = out.height() / 2;
        EXPECT_EQ(3000, out[0](mid, out.width() / 2));
        if (c.blackLeft > 0) {
            // The four probes sit on both sides of each edge. For 240 black columns they are 239
            // and 240 on the left, 1679 and 1680 on the right.
            EXPECT_EQ(0, out[2](mid, c.blackLeft - 1));
            EXPECT_EQ(5000, out[2](mid, c.blackLeft));
            EXPECT_EQ(5000, out[2](mid, out.width() - c.blackLeft - 1));
            EXPECT_EQ(0, out[2](mid, out.width() - c.blackLeft));
        }
    }
}

TEST(DownScaleNodeBase, CropTakesTheCentredRows)
{
    Base b;
    b.ok("setNumCpuThreads", 1);
    b.ok("setDownScale", std::string("1_00"));
    b.ok("setAspect", std::string("1_78"));
    b.ok("setCropmode", std::string("crop"));
    // Each row of the first plane holds its number times 20, so a sample names its source row; the
    // largest, 1555 * 20 = 31100, fits into 16 bits.
    const Image16 in = scalingtest::makeImage(3, 1556, 64, [](int r, int) { return r * 20; });
    Image16 out;
    ASSERT_FALSE(b.downscale(out, in).isError());
    // 64 columns: 64 * 9 / 16 = 36 rows from row (1556 - 36) / 2 = 760 on.
    ASSERT_EQ(36, out.height());
    // Output row 10 is source row 760 + 10, unchanged because the ratio is 1:1.
    EXPECT_EQ(770 * 20, out[0](10, 30));
}

TEST(DownScaleNodeBase, AFailedCropFailsTheRun)
{
    Base b;
    b.ok("setNumCpuThreads", 1);
    b.ok("setDownScale", std::string("1_00"));
    b.ok("setAspect", std::string("1_78"));
    b.ok("setCropmode", std::string("crop"));
    ErrorValue err;
    // One column leaves 1 * 9 / 16 = 0 rows to keep.
    run(b, 1, 8, &err);
    // The inner error, with the window's size, follows on its own indented line below the message
    // of the step that failed.
    EXPECT_EQ("crop to 1 x 0 failed\n  - invalid crop window 1 x 0", err.getMsg());
}

TEST(DownScaleNodeBase, HdWindowWiderThanTheImageIsBlackAtTheSides)
{
    Base b;
    b.ok("setThreadingStrategy", std::string("stripes"));
    b.ok("setNumCpuThreads", 8);
    b.ok("setWorkflow", std::string("HD"));
    // With this aspect the picture would fill the window, as 1080 * 16 / 9 = 1920, so the black
    // columns come only from the missing width: (1920 - 1600) / 2 = 160 at each side, leaving
    // columns 160 to 1759.
    b.ok("setAspect", std::string("1_78"));
    const Image16 out = run(b, 2400, 1620);  // 1600 columns after 3:2
    ASSERT_EQ(1920, out.width());
    EXPECT_EQ(0, out[0](500, 159));
    EXPECT_EQ(3000, out[0](500, 160));
    EXPECT_EQ(3000, out[0](500, 1759));
    EXPECT_EQ(0, out[0](500, 1760));
}

TEST(DownScaleNodeBase, FilterSets)
{
    Base b;
    MultiphaseFilterSet set;
    // The caller supplies the set to fill; a null pointer is reported as an error.
    EXPECT_EQ("internal error: no filter set", b.setupFilterSet(nullptr).getMsg());
    b.ok("setMethod", 1);
    ASSERT_FALSE(b.setupFilterSet(&set).isError());
    // Method 1 yields nine taps and, for 3:2, two filters, one for each output position in a step.
    // The coefficients are stored after division by their scale of 512.
    EXPECT_EQ(9, set.mNumTaps);
    EXPECT_EQ(2, set.mNumFilters);
    EXPECT_DOUBLE_EQ(-10.0 / 512, set.mKernelArray(0, 0));
    // Here the set follows the chosen ratio: 45 input samples make 32 output samples, each with
    // its own filter, and the seven taps match the initial filter size.
    b.ok("setMethod", 10);
    b.ok("setDownScale", std::string("1_40"));
    ASSERT_FALSE(b.setupFilterSet(&set).isError());
    EXPECT_EQ(45, set.mInStep);
    EXPECT_EQ(32, set.mOutStep);
    EXPECT_EQ(7, set.mNumTaps);
    EXPECT_EQ(32, set.mNumFilters);
}

TEST(DownScaleNodeBase, EveryThreadCountAndStrategyGivesTheSameSamples)
{
    const Image16 in = scalingtest::makeImage(3, 45, 67, scalingtest::noise);
    Image16 want;
    for (const char* strategy : {"planes", "stripes"}) {
        // The input shrinks to 30 rows and has three planes, so 33 threads are more than there are
        // rows or planes to hand out.
        for (int threads : {1, 2, 3, 8, 33}) {
            for (int method : {0, 1}) {
                Base b;
                b.ok("setThreadingModel", std::string("pthread-pool"));
                b.ok("setThreadingStrategy", std::string(strategy));
                b.ok("setNumCpuThreads", threads);
                b.ok("setMethod", method);
                Image16 out;
                ASSERT_FALSE(b.downscale(out, in).isError());
                // Method 1 only has to succeed here. Its samples stay out of the comparison
                // because the reference comes from method 0.
                if (method == 1) continue;
                // The first run, by planes on one thread, becomes the reference; an image without
                // planes means that none has been kept yet.
                if (want.numPlanes() == 0)
                    want = out;
                else
                    EXPECT_TRUE(scalingtest::samePixels(want, out)) << strategy << " " << threads;
            }
        }
    }
}

}  // namespace
