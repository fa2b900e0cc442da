/*
 * Checks a tone map node that tracks its preset and its own curve values with two separate flags.
 * Changing the preset sets one flag, gamma, knee and roll set the other, and maxValue sets both.
 * Under a preset the node's own values are stored but do not cause a build; they take effect once
 * "free" is chosen. The expected tables come from a separate ToneMapCurveGenerator given the same
 * numbers.
 */
#include "plugins/curves/nodes/ToneMapCurveNodeBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/curves/nodes/NodeBaseTestSupport.h"
#include "plugins/curves/support/CurveTestSupport.h"

using curvetest::entries;
using curvetest::logCapture;
using nodetest::send;

namespace {

struct Probe : ToneMapCurveNodeBase {
    Probe() : ToneMapCurveNodeBase(ElementIdHashedString("graph", "tonemap1")) {}
    void clearFlags() { presetDirty = customDirty = false; }
};

// The first three arguments are all doubles, so a swapped pair would compile; keep the order
// gamma, knee, roll.
std::vector<unsigned short> expectedTable(double gamma, double knee, double roll, unsigned maxValue) {
    ToneMapCurveGenerator g;
    g.setParameters(gamma, knee, roll, maxValue);
    g.generate();
    return entries(*g.getLut());
}

TEST(ToneMapCurveNodeBase, MessagesStoreChangedValuesAndSetTheirFlags) {
    Probe fresh;
    EXPECT_EQ(fresh.getPreset(), "Elvon");
    EXPECT_EQ(fresh.getGamma(), 1.0);
    EXPECT_EQ(fresh.getKnee(), 1.0);
    EXPECT_EQ(fresh.getRoll(), 1.0);
    EXPECT_EQ(fresh.getMaxValue(), 65535);

    using C = nodetest::MessageCase<Probe>;
    // The last two columns are the expected preset and custom flags. maxValue sets both because it
    // scales the table in either mode: the last test below gets a table for 4095 under a preset.
    nodetest::expectMessageTable<Probe>({
        C{"preset", std::string("free"), [](const Probe& n) { return n.getPreset() == "free"; }, true, false},
        C{"gamma", 2.2, [](const Probe& n) { return n.getGamma() == 2.2; }, false, true},
        C{"knee", 0.8, [](const Probe& n) { return n.getKnee() == 0.8; }, false, true},
        C{"roll", 0.5, [](const Probe& n) { return n.getRoll() == 0.5; }, false, true},
        C{"maxValue", 1023, [](const Probe& n) { return n.getMaxValue() == 1023; }, true, true},
    });

    Probe node;
    // 1023u is held as an unsigned int and maxValue is taken only as an int, so it is refused
    // although the number would fit.
    const NodeMsgResponse reply = send(node, "maxValue", 1023u);
    EXPECT_EQ(reply.getResult(), Node::MsgInvalidData);
    EXPECT_EQ(reply.getMsg(),
              nodetest::invalidTypeText(ElementIdHashedString("graph", "tonemap1"), "unsigned int", "maxValue"));
    EXPECT_EQ(send(node, "Asa", 400.0).getResult(), Node::MsgUnknown);
}

TEST(ToneMapCurveNodeBase, PresetIgnoresTheNodesCurveUntilFree) {
    Probe node;
    send(node, "gamma", 2.2);
    logCapture().clear();
    ASSERT_TRUE(node.generateLut());
    EXPECT_TRUE(logCapture().has("ToneMapCurveNodeBase::generateLut: Using preset 'Elvon'"));
    // Gamma 2.2 was stored before this build, yet the table is the one for gamma 1.0 that the
    // preset brings.
    EXPECT_EQ(entries(*node.getGenerator().getLut()), expectedTable(1.0, 1.0, 1.0, 65535));

    // Going from 2.2 to 2.4 sets only the custom flag, which does not count while 'Elvon' is in
    // force.
    send(node, "gamma", 2.4);
    EXPECT_FALSE(node.generateLut());
    send(node, "preset", std::string("free"));
    logCapture().clear();
    ASSERT_TRUE(node.generateLut());
    EXPECT_TRUE(logCapture().has("ToneMapCurveNodeBase::generateLut: Using custom parameters"));
    EXPECT_EQ(entries(*node.getGenerator().getLut()), expectedTable(2.4, 1.0, 1.0, 65535));
    EXPECT_NE(expectedTable(2.4, 1.0, 1.0, 65535), expectedTable(1.0, 1.0, 1.0, 65535));

    // "K31" is logged under the joint name 'K30/K31'. The stored gamma of 2.4 drops out again,
    // while the new maxValue of 4095 still applies.
    send(node, "preset", std::string("K31"));
    send(node, "maxValue", 4095);
    logCapture().clear();
    ASSERT_TRUE(node.generateLut());
    EXPECT_TRUE(logCapture().has("ToneMapCurveNodeBase::generateLut: Using preset 'K30/K31'"));
    EXPECT_EQ(entries(*node.getGenerator().getLut()), expectedTable(1.0, 1.0, 1.0, 4095));
}

}  // namespace
