/*
 * Checks a tone map node whose table depends on knee, shoulder, an exposure index, a set of
 * encoding parameters and maxValue. Messages store changed values and set a preset flag, a custom
 * flag or both, and generateLut builds only when a change matters to the mode in force. A preset
 * uses its own knee and shoulder but follows the exposure index, while "free" takes the node's
 * fields. Refused messages leave the stored values and the last table in place. Expected tables
 * come from a separate ToneMapCurveV3Generator.
 */
#include "plugins/curves/nodes/ToneMapCurveV3NodeBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <boost/any.hpp>

#include "plugins/curves/support/CurveTestSupport.h"

using curvetest::entries;
using curvetest::logCapture;

namespace {

struct Probe : ToneMapCurveV3NodeBase {
    Probe() : ToneMapCurveV3NodeBase(ElementIdHashedString("graph", "tonemap")) {}
    // Both flags start set, so they are cleared before a send to show which ones that message
    // sets.
    void clearFlags() { presetDirty = customDirty = false; }
    NodeMsgResponse send(const std::string& name, const boost::any& value) {
        NodeMsgResponse reply;
        return processMsg(reply, NodeMessage(name, value));
    }
};

// Knee and shoulder are neighbouring doubles and the index is an int, so a wrong order can compile
// unnoticed. The parameter set is passed in so that a test states which one it expects the node to
// use.
std::vector<unsigned short> expectedTable(double knee, double shoulder, int exposureIndex, const CevraV3Parameters& p,
                                          unsigned maxValue) {
    ToneMapCurveV3Generator g;
    g.setParameters(knee, shoulder, exposureIndex, p, maxValue);
    g.generate();
    return entries(*g.getLut());
}

TEST(ToneMapCurveV3NodeBase, StartsWithThePresetAndDefinitionDefaults) {
    Probe node;
    EXPECT_EQ(node.getPreset(), "Elvon");
    EXPECT_EQ(node.getKnee(), 1.0);
    EXPECT_EQ(node.getShoulder(), 2.0);
    EXPECT_EQ(node.getExposureIndex(), 400);
    EXPECT_EQ(node.getMaxValue(), 65535);
    // The node's own encoding parameters start as those of cevraV3Preset; one field stands for the
    // set here. FreeUsesTheNodesFields relies on this when it expects that set without sending any
    // of it.
    EXPECT_EQ(node.getParameters().encodingBlack, cevraV3Preset.encodingBlack);
    EXPECT_TRUE(node.isPresetDirty() && node.isCustomDirty());
}

TEST(ToneMapCurveV3NodeBase, EachMessageStoresAChangedValueAndSetsItsFlags) {
    // The two bools are the expected preset and custom flags. "Asa" and "maxValue" set both
    // because they enter the table in either mode; the single curve and encoding values set only
    // the custom flag. A new row needs a value other than the default, such as 800 for an index
    // that starts at 400.
    struct Case {
        const char* name;
        boost::any value;
        std::function<bool(const Probe&)> stored;
        bool preset;
        bool custom;
    } cases[] = {
        {"preset", std::string("free"), [](const Probe& n) { return n.getPreset() == "free"; }, true, false},
        {"knee", 0.5, [](const Probe& n) { return n.getKnee() == 0.5; }, false, true},
        {"shoulder", 3.0, [](const Probe& n) { return n.getShoulder() == 3.0; }, false, true},
        {"nominalSpeed", 800.0, [](const Probe& n) { return n.getParameters().nominalSpeed == 800.0; }, false, true},
        {"blackSignal", 0.5, [](const Probe& n) { return n.getParameters().blackSignal == 0.5; }, false, true},
        {"midGraySignal", 0.5, [](const Probe& n) { return n.getParameters().midGraySignal == 0.5; }, false, true},
        {"encodingOffset", 0.5, [](const Probe& n) { return n.getParameters().encodingOffset == 0.5; }, false, true},
        {"encodingGain", 0.5, [](const Probe& n) { return n.getParameters().encodingGain == 0.5; }, false, true},
        {"encodingBlack", 0.5, [](const Probe& n) { return n.getParameters().encodingBlack == 0.5; }, false, true},
        {"cutPoint", 0.5, [](const Probe& n) { return n.getParameters().cutPoint == 0.5; }, false, true},
        {"Asa", 800, [](const Probe& n) { return n.getExposureIndex() == 800; }, true, true},
        {"maxValue", 1023, [](const Probe& n) { return n.getMaxValue() == 1023; }, true, true},
    };
    for (const Case& c : cases) {
        // A new node for each row keeps values and flags of one message out of the next check.
        Probe node;
        node.clearFlags();
        NodeMsgResponse reply = node.send(c.name, c.value);
        EXPECT_EQ(reply.getResult(), Node::MsgHandled) << c.name;
        EXPECT_TRUE(reply.isDataChanged()) << c.name;
        EXPECT_TRUE(c.stored(node)) << c.name;
        EXPECT_EQ(node.isPresetDirty(), c.preset) << c.name;
        EXPECT_EQ(node.isCustomDirty(), c.custom) << c.name;
        node.clearFlags();
        reply = node.send(c.name, c.value);
        EXPECT_FALSE(reply.isDataChanged()) << c.name;
        EXPECT_FALSE(node.isPresetDirty() || node.isCustomDirty()) << c.name;
    }
}

TEST(ToneMapCurveV3NodeBase, AsaIsAnIntHereAndOtherTypesAreRefused) {
    const std::string id = ElementIdHashedString("graph", "tonemap").toString();
    // The wording of what() belongs to Boost, so it is taken from a real exception instead of
    // being written out.
    const std::string cast = boost::bad_any_cast().what();
    for (const char* name : {"Asa", "maxValue"}) {
        Probe node;
        // 800.0 is a whole number but is held as a double, and both messages are taken only as
        // int.
        const NodeMsgResponse reply = node.send(name, 800.0);
        EXPECT_EQ(reply.getResult(), Node::MsgInvalidData) << name;
        EXPECT_EQ(reply.getMsg(), id + ": invalid data type double in message '" + name + "' (" + cast + ").");
        // Both getters are checked for either name, so a value stored in the wrong field would be
        // noticed too.
        EXPECT_EQ(node.getExposureIndex(), 400);
        EXPECT_EQ(node.getMaxValue(), 65535);
    }
    Probe node;
    // A name the node does not handle gives MsgUnknown, whereas a known name with a bad value
    // gives MsgInvalidData.
    EXPECT_EQ(node.send("gamma", 1.0).getResult(), Node::MsgUnknown);
    EXPECT_EQ(node.send("setThreadingModel", std::string("default")).getResult(), Node::MsgUnknown);
}

TEST(ToneMapCurveV3NodeBase, PresetUsesItsOwnKneeAndShoulder) {
    Probe node;
    // The preset's knee of 1.0 and shoulder of 2.0 equal the node's defaults. Without sending 0.7
    // and 3.0 first, the table would look the same whichever source the node used.
    node.send("knee", 0.7);
    node.send("shoulder", 3.0);
    logCapture().clear();
    ASSERT_TRUE(node.generateLut());
    EXPECT_TRUE(logCapture().has("ToneMapCurveV3NodeBase::generateLut: Using preset 'Elvon'"));
    EXPECT_EQ(entries(*node.getGenerator().getLut()), expectedTable(1.0, 2.0, 400, cevraV3Preset, 65535));
    EXPECT_FALSE(node.generateLut());

    node.send("knee", 0.5);  // a custom parameter: the preset's table stays
    EXPECT_FALSE(node.generateLut());

    // Unlike knee, the exposure index is part of the preset's curve, so this change does lead to a
    // build: the same 1.0 and 2.0, now with 1600 in place of 400.
    node.send("Asa", 1600);
    ASSERT_TRUE(node.generateLut());
    EXPECT_EQ(entries(*node.getGenerator().getLut()), expectedTable(1.0, 2.0, 1600, cevraV3Preset, 65535));
}

TEST(ToneMapCurveV3NodeBase, FreeUsesTheNodesFields) {
    Probe node;
    node.send("preset", std::string("free"));
    node.send("knee", 0.8);
    node.send("shoulder", 2.5);
    node.send("maxValue", 4095);
    logCapture().clear();
    ASSERT_TRUE(node.generateLut());
    // This node logs 'free' in the same form as a preset name.
    EXPECT_TRUE(logCapture().has("ToneMapCurveV3NodeBase::generateLut: Using preset 'free'"));
    // Neither the index nor the encoding parameters were sent, so the starting values, 400 and the
    // preset's set, go in beside the three sent ones.
    EXPECT_EQ(entries(*node.getGenerator().getLut()), expectedTable(0.8, 2.5, 400, cevraV3Preset, 4095));
    // The messages above set both flags, so one build has to settle both of them.
    EXPECT_FALSE(node.generateLut());
}

TEST(ToneMapCurveV3NodeBase, IndicesWithoutACurveAndUnknownPresetsAreRefused) {
    Probe node;
    // Builds first so that the node is clean; otherwise generateLut would return true below
    // whether or not the refused index had marked anything.
    ASSERT_TRUE(node.generateLut());
    const std::vector<unsigned short> elvon = entries(*node.getGenerator().getLut());
    for (const int index : {-5, -1}) {  // define no curve: refused, the table stays
        EXPECT_EQ(node.send("Asa", index).getResult(), Node::MsgInvalidData) << index;
        EXPECT_EQ(node.getExposureIndex(), 400);
        EXPECT_FALSE(node.generateLut());
        EXPECT_EQ(entries(*node.getGenerator().getLut()), elvon);
    }

    // A valid index is still taken after the refusals, and its table becomes the one the unknown
    // preset must not disturb.
    node.send("Asa", 800);
    ASSERT_TRUE(node.generateLut());
    const std::vector<unsigned short> built = entries(*node.getGenerator().getLut());
    EXPECT_EQ(built, expectedTable(1.0, 2.0, 800, cevraV3Preset, 65535));

    // The name is checked before it is stored: the preset stays "Elvon", no build is pending and
    // the table for index 800 remains.
    EXPECT_EQ(node.send("preset", std::string("other")).getResult(), Node::MsgInvalidData);
    EXPECT_EQ(node.getPreset(), "Elvon");
    EXPECT_FALSE(node.generateLut());
    EXPECT_EQ(entries(*node.getGenerator().getLut()), built);
}

}  // namespace
