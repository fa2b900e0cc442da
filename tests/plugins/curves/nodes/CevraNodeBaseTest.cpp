/*
 * Checks how the node base turns messages into stored parameters and those into a table. Expected
 * tables come from a generator set up by hand, so the node is measured against the same arithmetic
 * with known inputs. Flags for the preset and the custom table decide whether generateLut builds
 * again, and its return value tells if it did. Refused messages have to leave the values, the
 * flags and the finished table as they were.
 */
#include "plugins/curves/nodes/CevraNodeBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include <string>
#include <vector>

#include "plugins/curves/nodes/NodeBaseTestSupport.h"
#include "plugins/curves/support/CurveTestSupport.h"

using curvetest::entries;
using curvetest::logCapture;
using nodetest::send;

namespace {

// Fixes the element id, which appears again in the expected error text, and lets the message table
// clear the flags that are set from the start.
struct Probe : CevraNodeBase {
    Probe() : CevraNodeBase(ElementIdHashedString("graph", "cevra1")) {}
    void clearFlags() { presetDirty = customDirty = false; }
};

std::vector<unsigned short> expectedTable(const CevraV1Parameters& p, unsigned scale, float exposureIndex) {
    // The exposure index is a float here because the generator works with it in single precision,
    // while the node stores a double.
    CevraGenerator g;
    g.setParameters(p, scale, exposureIndex);
    g.generate();
    return entries(*g.getLut());
}

TEST(CevraNodeBase, StartsWithTheElvonPreset) {
    Probe node;
    EXPECT_EQ(node.getPreset(), "Elvon");
    EXPECT_EQ(node.getExposureIndex(), 400.0);
    EXPECT_EQ(node.getMaxValue(), 65535);
    EXPECT_EQ(node.getParameters().a, cevraV1Preset.a);
    EXPECT_EQ(node.getParameters().d, cevraV1Preset.d);
    // Both flags start set, so the first generateLut builds a table whichever mode is chosen.
    EXPECT_TRUE(node.isPresetDirty() && node.isCustomDirty());
}

TEST(CevraNodeBase, MessagesStoreChangedValuesAndSetTheirFlags) {
    using C = nodetest::MessageCase<Probe>;
    nodetest::expectMessageTable<Probe>({
        C{"preset", std::string("K30"), [](const Probe& n) { return n.getPreset() == "K30"; }, true, false},
        C{"blackOffset", 0.5, [](const Probe& n) { return n.getParameters().a == 0.5; }, false, true},
        C{"blackSignal", 0.5, [](const Probe& n) { return n.getParameters().cut == 0.5; }, false, true},
        C{"nominalSpeed", 800.0, [](const Probe& n) { return n.getParameters().baseExposureIndex == 800.0; }, false, true},
        C{"midGraySignal", 0.5, [](const Probe& n) { return n.getParameters().b == 0.5; }, false, true},
        C{"encodingOffset", 0.5, [](const Probe& n) { return n.getParameters().d == 0.5; }, false, true},
        C{"encodingGain", 0.5, [](const Probe& n) { return n.getParameters().c == 0.5; }, false, true},
        C{"Asa", 800.0, [](const Probe& n) { return n.getExposureIndex() == 800.0; }, true, true},
        C{"maxValue", 4095, [](const Probe& n) { return n.getMaxValue() == 4095; }, true, true},
    });

    Probe node;
    // 800 without a decimal point travels as an int, and the message expects exactly a double. The
    // reply names the type it found and the stored 400 stays.
    const NodeMsgResponse reply = send(node, "Asa", 800);
    EXPECT_EQ(reply.getResult(), Node::MsgInvalidData);
    EXPECT_EQ(reply.getMsg(), nodetest::invalidTypeText(ElementIdHashedString("graph", "cevra1"), "int", "Asa"));
    EXPECT_EQ(node.getExposureIndex(), 400.0);
    // The first two names belong to the version-3 base and the third to the CPU nodes; unknown has
    // to be told apart from a bad value, so that a derived node can still handle the name.
    for (const char* unknown : {"encodingBlack", "cutPoint", "setNumCpuThreads"})
        EXPECT_EQ(send(node, unknown, 1.0).getResult(), Node::MsgUnknown) << unknown;
}

TEST(CevraNodeBase, PresetsBuildFromTheirRecordsAtTheNodesIndex) {
    Probe node;
    logCapture().clear();
    ASSERT_TRUE(node.generateLut());
    EXPECT_TRUE(logCapture().has("CevraNodeBase::generateLut: Using preset 'Elvon'"));
    EXPECT_EQ(entries(*node.getGenerator().getLut()), expectedTable(cevraV1Preset, 65535, 400.0f));
    // The build cleared the preset flag, and nothing has changed since, so there is nothing to do.
    EXPECT_FALSE(node.generateLut());

    // "K30" at 400 is the K30 curve at twice its nominal speed; "K31" is the same preset.
    const std::vector<unsigned short> k30 = expectedTable(cevraV1PresetK30, 65535, 400.0f);
    // Guards the comparison below: if the index had no effect, the K30 check would pass whatever
    // index the node used.
    EXPECT_NE(k30, expectedTable(cevraV1PresetK30, 65535, 200.0f));
    for (const char* name : {"K30", "K31"}) {
        Probe k;
        send(k, "preset", std::string(name));
        logCapture().clear();
        ASSERT_TRUE(k.generateLut()) << name;
        EXPECT_TRUE(logCapture().has("CevraNodeBase::generateLut: Using preset 'K30/K31'")) << name;
        EXPECT_EQ(entries(*k.getGenerator().getLut()), k30) << name;
    }

    send(node, "encodingGain", 0.3);  // custom only: the preset's table stays
    EXPECT_FALSE(node.generateLut());
    send(node, "Asa", 1600.0);
    ASSERT_TRUE(node.generateLut());
    // The index message sets the preset flag and leads to a new table; the gain of 0.3 stored just
    // before must not show in it.
    EXPECT_EQ(entries(*node.getGenerator().getLut()), expectedTable(cevraV1Preset, 65535, 1600.0f));
}

TEST(CevraNodeBase, FreeAndUnknownPresets) {
    Probe node;
    send(node, "preset", std::string("free"));
    send(node, "encodingGain", 0.3);
    send(node, "maxValue", 4095);
    logCapture().clear();
    ASSERT_TRUE(node.generateLut());
    EXPECT_TRUE(logCapture().has("CevraNodeBase::generateLut: Using custom parameters"));
    // The node's own parameters start as a copy of this preset, so the gain is the one field that
    // differs.
    CevraV1Parameters p = cevraV1Preset;
    p.c = 0.3;
    const std::vector<unsigned short> custom = expectedTable(p, 4095, 400.0f);
    EXPECT_EQ(entries(*node.getGenerator().getLut()), custom);
    EXPECT_FALSE(node.generateLut());

    // Unknown presets and exposure indices that define no curve are refused; the table stays.
    for (const auto& bad : std::vector<std::pair<std::string, boost::any>>{
             {"preset", std::string("K32")}, {"preset", std::string("elvon")}, {"Asa", 0.5},
             {"Asa", std::numeric_limits<double>::infinity()}, {"Asa", std::nan("")},
             {"Asa", 1e300}}) {  // infinite as the generator's single-precision index
        // "K32" and "elvon" show that names are matched whole and by letter case; 0.5 lies in the
        // refused gap between 0 and 1.
        const NodeMsgResponse reply = send(node, bad.first, bad.second);
        EXPECT_EQ(reply.getResult(), Node::MsgInvalidData) << bad.first;
        EXPECT_FALSE(reply.isDataChanged()) << bad.first;
        EXPECT_EQ(node.getPreset(), "free");
        EXPECT_EQ(node.getExposureIndex(), 400.0);
        // Comparing tables alone would not reveal a needless rebuild with equal results; the
        // return value does.
        EXPECT_FALSE(node.generateLut()) << bad.first;
        EXPECT_EQ(entries(*node.getGenerator().getLut()), custom);
    }
    EXPECT_EQ(send(node, "Asa", 0.0).getResult(), Node::MsgHandled);  // 0: the nominal speed
    // The version-3 node base differs here: it refuses -5.
    EXPECT_EQ(send(node, "Asa", -5.0).getResult(), Node::MsgHandled);  // so is any index below 0
    EXPECT_EQ(send(node, "preset", std::string("K31")).getResult(), Node::MsgHandled);
}

}  // namespace
