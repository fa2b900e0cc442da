/*
 * Sends messages to the node base and compares the tables it builds with tables made directly by
 * the generator. A message stores a value and marks the preset table, the custom table, both or
 * neither as out of date. generateLut then looks at the mode in use, rebuilds if that needs it and
 * returns whether it did. Steps within a test depend on the flags left by the steps before them,
 * so their order matters.
 */
#include "plugins/curves/nodes/Camera2VideoCurveNodeBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/curves/nodes/NodeBaseTestSupport.h"
#include "plugins/curves/support/CurveTestSupport.h"

using curvetest::entries;
using curvetest::logCapture;
using nodetest::send;

namespace {

// Makes the base constructible under a fixed id and gives the shared message table a way to clear
// both flags, since a new node starts with work pending.
struct Probe : Camera2VideoCurveNodeBase {
    Probe() : Camera2VideoCurveNodeBase(ElementIdHashedString("graph", "c2v")) {}
    void clearFlags() { presetDirty = customDirty = false; }
};

std::vector<unsigned short> expectedTable(const CevraV1Parameters& p, double exposureIndex, double gamma, double knee,
                                          double roll, unsigned maxValue) {
    // A new generator for each call, so nothing carries over from an earlier table. 65536 is the
    // size the node's own generator reports, one entry for each 16-bit sample.
    Camera2VideoCurveGenerator g;
    g.setParameters(p, exposureIndex, gamma, knee, roll, maxValue, 65536);
    g.generate();
    return entries(*g.getLut());
}

TEST(Camera2VideoCurveNodeBase, MessagesStoreChangedValuesAndSetTheirFlags) {
    Probe fresh;
    EXPECT_EQ(fresh.getLutBitDepth(), 16);
    EXPECT_EQ(fresh.getExposureIndex(), 400.0);
    EXPECT_EQ(fresh.getParameters().baseExposureIndex, 400.0);

    using C = nodetest::MessageCase<Probe>;
    // The last two columns are the expected preset and custom flags. Curve parameters, gamma, knee
    // and roll concern the custom table alone, Asa and maxValue both tables, and lutBitDepth
    // neither, because it changes how samples are looked up and not what the table holds.
    nodetest::expectMessageTable<Probe>({
        C{"preset", std::string("K30"), [](const Probe& n) { return n.getPreset() == "K30"; }, true, false},
        C{"blackOffset", 0.5, [](const Probe& n) { return n.getParameters().a == 0.5; }, false, true},
        C{"blackSignal", 0.5, [](const Probe& n) { return n.getParameters().cut == 0.5; }, false, true},
        C{"nominalSpeed", 800.0, [](const Probe& n) { return n.getParameters().baseExposureIndex == 800.0; }, false, true},
        C{"midGraySignal", 0.5, [](const Probe& n) { return n.getParameters().b == 0.5; }, false, true},
        C{"encodingOffset", 0.5, [](const Probe& n) { return n.getParameters().d == 0.5; }, false, true},
        C{"encodingGain", 0.5, [](const Probe& n) { return n.getParameters().c == 0.5; }, false, true},
        C{"Asa", 800.0, [](const Probe& n) { return n.getExposureIndex() == 800.0; }, true, true},
        C{"gamma", 2.2, [](const Probe& n) { return n.getGamma() == 2.2; }, false, true},
        C{"knee", 0.8, [](const Probe& n) { return n.getKnee() == 0.8; }, false, true},
        C{"roll", 0.5, [](const Probe& n) { return n.getRoll() == 0.5; }, false, true},
        C{"maxValue", 4095, [](const Probe& n) { return n.getMaxValue() == 4095; }, true, true},
        C{"lutBitDepth", 14, [](const Probe& n) { return n.getLutBitDepth() == 14; }, false, false},
    });

    // The version-3 messages of the type this base also serves are not its own.
    Probe node;
    for (const char* name : {"encodingBlack", "cutPoint", "shoulder"})
        EXPECT_EQ(send(node, name, 0.1).getResult(), Node::MsgUnknown) << name;
    // 14.0 is held as a double and the message takes an int; the value is refused by its type, not
    // converted.
    EXPECT_EQ(send(node, "lutBitDepth", 14.0).getResult(), Node::MsgInvalidData);
}

TEST(Camera2VideoCurveNodeBase, PresetAndFreeTables) {
    Probe node;
    logCapture().clear();
    ASSERT_TRUE(node.generateLut());
    EXPECT_TRUE(logCapture().has("Camera2VideoCurveNodeBase::generateLut: Using preset 'Elvon'"));
    EXPECT_EQ(node.getGenerator().getLutSize(), 65536);
    EXPECT_EQ(entries(*node.getGenerator().getLut()), expectedTable(cevraV1Preset, 400.0, 1.0, 1.0, 1.0, 65535));

    send(node, "lutBitDepth", 14);  // the table does not depend on it
    send(node, "gamma", 2.0);       // custom only
    // The gamma message did set the custom flag, but with a preset selected that flag does not
    // lead to a build; it stays pending until "free" is chosen.
    EXPECT_FALSE(node.generateLut());

    send(node, "preset", std::string("K31"));
    send(node, "Asa", 800.0);
    logCapture().clear();
    ASSERT_TRUE(node.generateLut());
    EXPECT_TRUE(logCapture().has("Camera2VideoCurveNodeBase::generateLut: Using preset 'K30/K31'"));
    // Gamma is 1.0 in the expected table although the node holds 2.0 by now: a preset ignores the
    // node's own gamma, knee and roll.
    EXPECT_EQ(entries(*node.getGenerator().getLut()), expectedTable(cevraV1PresetK30, 800.0, 1.0, 1.0, 1.0, 65535));

    send(node, "preset", std::string("free"));
    send(node, "knee", 0.9);
    logCapture().clear();
    ASSERT_TRUE(node.generateLut());
    EXPECT_TRUE(logCapture().has("Camera2VideoCurveNodeBase::generateLut: Using custom parameters"));
    // "free" starts from the node's own record, which still equals cevraV1Preset as no parameter
    // message was sent; the K30 record of the previous build leaves no trace in it. The index 800
    // and gamma 2.0 come from the earlier messages.
    EXPECT_EQ(entries(*node.getGenerator().getLut()), expectedTable(cevraV1Preset, 800.0, 2.0, 0.9, 1.0, 65535));
    EXPECT_FALSE(node.generateLut());
}

TEST(Camera2VideoCurveNodeBase, LutBitDepthOutsideOneToSixteenIsRefused) {
    Probe node;
    // Samples are shifted right by 16 - depth before the lookup, so 17 would ask for a shift by
    // -1, which C++ leaves undefined. The refusal also has to keep the 16 held before.
    for (const int depth : {0, -1, 17, 64}) {
        const NodeMsgResponse reply = send(node, "lutBitDepth", depth);
        EXPECT_EQ(reply.getResult(), Node::MsgInvalidData) << depth;
        EXPECT_FALSE(reply.isDataChanged());
        EXPECT_EQ(node.getLutBitDepth(), 16);
    }
    for (const int depth : {1, 12, 14, 16}) {
        EXPECT_EQ(send(node, "lutBitDepth", depth).getResult(), Node::MsgHandled);
        EXPECT_EQ(node.getLutBitDepth(), depth);
    }
}

}  // namespace
