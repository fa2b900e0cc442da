/*
 * Exercises the settings behind a nine-tap filter: integer taps, a divisor and a preset name.
 * Messages alter these settings and mark them dirty, and updateFilterSet() turns them into a
 * kernel of fractional weights. The dirty flag falls when that rebuild succeeds and stays up when
 * it fails, so the tests rebuild before they read taps that a preset supplies.
 */
#include "plugins/scaling/downscale/DownScale32NodeBase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const ElementIdHashedString kId("DownScale32", "d32");

// getFilterCoeffs() gives a bare pointer without a length; the +9 must match the number of taps.
std::vector<int> coeffs(const DownScale32NodeBase& b) { return {b.getFilterCoeffs(), b.getFilterCoeffs() + 9}; }

TEST(DownScale32NodeBase, DefaultsBuildTheFirstSet)
{
    DownScale32NodeBase b(kId);
    EXPECT_EQ((std::vector<int>{-10, 21, -23, -10, 401, 187, -77, 30, -7}), coeffs(b));
    EXPECT_EQ(512, b.getFilterScale());
    EXPECT_EQ("", b.getPreset());
    EXPECT_TRUE(b.isFilterDirty());
    ASSERT_FALSE(b.updateFilterSet().isError());
    EXPECT_FALSE(b.isFilterDirty());
    EXPECT_DOUBLE_EQ(-10.0 / 512, b.filterSet().mKernelArray(0, 0));
    // Row 1 starts from the other end of the taps: its first weight is the ninth coefficient, -7,
    // over 512.
    EXPECT_DOUBLE_EQ(-7.0 / 512, b.filterSet().mKernelArray(1, 0));
    // Index 4 is the middle of nine taps, 0 to 8.
    EXPECT_EQ(4, b.filterSet().getPivot());
}

TEST(DownScale32NodeBase, Messages)
{
    DownScale32NodeBase b(kId);
    // A new object starts dirty, so it is rebuilt first; otherwise the flag could not show what a
    // message did.
    b.updateFilterSet();
    // Tap 4 already holds 401. Sending an equal value is handled but must not cause a rebuild.
    NodeMsgResponse r = b.processMsg(NodeMessage("setFilterCoeff4", 401));
    EXPECT_EQ(Node::MsgHandled, r.getResult());
    EXPECT_FALSE(r.isDataChanged());
    EXPECT_FALSE(b.isFilterDirty());
    r = b.processMsg(NodeMessage("setFilterCoeff4", 400));
    EXPECT_TRUE(r.isDataChanged());
    EXPECT_TRUE(b.isFilterDirty());
    // Nine taps end at index 8, so the name with a 9 is not recognised at all, unlike a known name
    // with bad data.
    EXPECT_EQ(Node::MsgUnknown, b.processMsg(NodeMessage("setFilterCoeff9", 1)).getResult());
    // The type of the value counts: the text "512" is not converted to a number.
    r = b.processMsg(NodeMessage("setFilterScale", std::string("512")));
    EXPECT_EQ(Node::MsgInvalidData, r.getResult());
    EXPECT_NE(std::string::npos, r.getMsg().find("invalid data type"));
    EXPECT_EQ(512, b.getFilterScale());
    // A scale of 0 has no weights: refused.
    r = b.processMsg(NodeMessage("setFilterScale", 0));
    EXPECT_EQ(Node::MsgInvalidData, r.getResult());
    EXPECT_EQ(kId.toString() + ": cannot process message: invalid filter scale 0", r.getMsg());
    EXPECT_EQ(512, b.getFilterScale());
}

TEST(DownScale32NodeBase, PresetsAndCustom)
{
    DownScale32NodeBase b(kId);
    // This divisor must give way: the preset brings 512 along with its taps, which themselves add
    // up to 512.
    b.processMsg(NodeMessage("setFilterScale", 1024));
    b.processMsg(NodeMessage("setPreset", std::string("K31Sharp2")));
    ASSERT_FALSE(b.updateFilterSet().isError());
    EXPECT_EQ((std::vector<int>{-2, -26, -66, 66, 378, 275, -47, -59, -7}), coeffs(b));
    EXPECT_EQ(512, b.getFilterScale());
    // Going to custom keeps the preset's taps as a starting point; the defaults would give -10
    // here.
    b.processMsg(NodeMessage("setPreset", std::string("custom")));
    ASSERT_FALSE(b.updateFilterSet().isError());
    EXPECT_EQ(-2, coeffs(b)[0]);

    b.processMsg(NodeMessage("setPreset", std::string("K31sharp2")));
    // The second round proves that a failed rebuild is tried again and reports the same error, not
    // a false success.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ("downsample filter setup failed\n  - invalid filter preset 'K31sharp2'",
                  b.updateFilterSet().getMsg());
        EXPECT_TRUE(b.isFilterDirty());
    }
    // The set keeps its last good contents.
    EXPECT_DOUBLE_EQ(-2.0 / 512, b.filterSet().mKernelArray(0, 0));
}

}  // namespace
