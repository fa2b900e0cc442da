/*
 * Follows messages into the version-3 node base and from there into its table. Each accepted
 * change marks the preset table, the custom table or both as out of date, and generateLut rebuilds
 * when the mode in use calls for it. Wrong types, unknown names and values that define no curve
 * are three separate outcomes, with their own result codes and texts. Reference tables are made by
 * a generator outside the node, with its parameters given explicitly.
 */
#include "plugins/curves/nodes/Cevrav3NodeBase.h"

#include <gtest/gtest.h>

#include <limits>

#include <functional>
#include <string>
#include <vector>

#include <boost/any.hpp>

#include "plugins/curves/support/CurveTestSupport.h"

using curvetest::entries;
using curvetest::logCapture;

namespace {

// Gives the tests a node whose flags they can clear, to see which ones a message sets.
struct Probe : Cevrav3NodeBase {
    // The id is repeated in the tests that compare error texts, since the node puts it in front of
    // them.
    Probe() : Cevrav3NodeBase(ElementIdHashedString("graph", "cevra")) {}
    void clearFlags() { presetDirty = customDirty = false; }
    // Calls processMsg directly with a new reply each time, so neither a text nor a changed mark
    // can be left over from an earlier message.
    NodeMsgResponse send(const std::string& name, const boost::any& value) {
        NodeMsgResponse reply;
        return processMsg(reply, NodeMessage(name, value));
    }
};

std::vector<unsigned short> expectedTable(const CevraV3Parameters& p, unsigned scale, float exposureIndex) {
    // Takes the same three inputs that the node passes on, the record, the top value and the
    // index, so a difference between tables points at the node's choice of inputs.
    Cevrav3Generator g;
    g.setParameters(p, scale, exposureIndex);
    g.generate();
    return entries(*g.getLut());
}

TEST(Cevrav3NodeBase, StartsWithThePresetAndDefinitionDefaults) {
    Probe node;
    EXPECT_EQ(node.getPreset(), "Elvon");
    EXPECT_EQ(node.getExposureIndex(), 400.0);
    EXPECT_EQ(node.getMaxValue(), 65535);
    EXPECT_EQ(node.getParameters().blackSignal, cevraV3Preset.blackSignal);  // the record, not "0.003907"
    EXPECT_EQ(node.getParameters().cutPoint, cevraV3Preset.cutPoint);
    // A new node has both flags set: the first build happens in either mode without a message
    // before it.
    EXPECT_TRUE(node.isPresetDirty());
    EXPECT_TRUE(node.isCustomDirty());
}

TEST(Cevrav3NodeBase, EachMessageStoresAChangedValueAndSetsItsFlags) {
    // One row for each message: the value to send, a check that it reached its field, and the
    // flags expected afterwards. The values differ from the defaults, as an equal value would
    // count as no change.
    struct Case {
        const char* name;
        boost::any value;
        std::function<bool(const Probe&)> stored;
        bool preset;
        bool custom;
    } cases[] = {
        {"preset", std::string("free"), [](const Probe& n) { return n.getPreset() == "free"; }, true, false},
        {"nominalSpeed", 800.0, [](const Probe& n) { return n.getParameters().nominalSpeed == 800.0; }, false, true},
        {"blackSignal", 0.5, [](const Probe& n) { return n.getParameters().blackSignal == 0.5; }, false, true},
        {"midGraySignal", 0.5, [](const Probe& n) { return n.getParameters().midGraySignal == 0.5; }, false, true},
        {"encodingOffset", 0.5, [](const Probe& n) { return n.getParameters().encodingOffset == 0.5; }, false, true},
        {"encodingGain", 0.5, [](const Probe& n) { return n.getParameters().encodingGain == 0.5; }, false, true},
        {"encodingBlack", 0.5, [](const Probe& n) { return n.getParameters().encodingBlack == 0.5; }, false, true},
        {"cutPoint", 0.5, [](const Probe& n) { return n.getParameters().cutPoint == 0.5; }, false, true},
        {"Asa", 1600.0, [](const Probe& n) { return n.getExposureIndex() == 1600.0; }, true, true},
        {"maxValue", 4095, [](const Probe& n) { return n.getMaxValue() == 4095; }, true, true},
    };
    for (const Case& c : cases) {
        Probe node;
        // Without this the flags set at construction would hide which of them the message sets.
        node.clearFlags();
        NodeMsgResponse reply = node.send(c.name, c.value);
        EXPECT_EQ(reply.getResult(), Node::MsgHandled) << c.name;
        EXPECT_TRUE(reply.isDataChanged()) << c.name;
        EXPECT_TRUE(c.stored(node)) << c.name;
        EXPECT_EQ(node.isPresetDirty(), c.preset) << c.name;
        EXPECT_EQ(node.isCustomDirty(), c.custom) << c.name;

        // The same value again changes nothing.
        node.clearFlags();
        // An equal value is still handled, with the same result code; only the changed mark and
        // the flags tell the difference. This spares a rebuild when a caller repeats its settings.
        reply = node.send(c.name, c.value);
        EXPECT_EQ(reply.getResult(), Node::MsgHandled) << c.name;
        EXPECT_FALSE(reply.isDataChanged()) << c.name;
        EXPECT_FALSE(node.isPresetDirty()) << c.name;
    }
}

TEST(Cevrav3NodeBase, WrongValueTypeIsRefusedWithItsTextAndKeepsTheField) {
    const std::string id = ElementIdHashedString("graph", "cevra").toString();
    // The text in brackets is the library's own wording, so it is taken from the exception instead
    // of being written out here.
    const std::string cast = boost::bad_any_cast().what();
    // The third column is the type name the reply must give for the value it received; an empty
    // boost::any reports "void".
    struct Case {
        const char* name;
        boost::any value;
        const char* held;
    } cases[] = {
        {"Asa", 800, "int"},          // an int is no double
        {"maxValue", 4095.0, "double"},
        {"preset", 3, "int"},
        {"cutPoint", 0.5f, "float"},
        {"preset", boost::any(), "void"},
    };
    for (const Case& c : cases) {
        Probe node;
        node.clearFlags();
        const NodeMsgResponse reply = node.send(c.name, c.value);
        EXPECT_EQ(reply.getResult(), Node::MsgInvalidData) << c.name;
        // For the first case this reads, after the id, "invalid data type int in message 'Asa'",
        // followed by the cast error in brackets.
        EXPECT_EQ(reply.getMsg(), id + ": invalid data type " + c.held + " in message '" + c.name + "' (" + cast + ").");
        EXPECT_FALSE(reply.isDataChanged());
        EXPECT_FALSE(node.isPresetDirty()) << c.name;
        EXPECT_EQ(node.getExposureIndex(), 400.0);
        EXPECT_EQ(node.getMaxValue(), 65535);
        EXPECT_EQ(node.getPreset(), "Elvon");
        // The fields aimed at by the cases are compared after each one, so a refused message can't
        // have changed a neighbour either.
        EXPECT_EQ(node.getParameters().cutPoint, cevraV3Preset.cutPoint);
    }
}

TEST(Cevrav3NodeBase, NamesItDoesNotKnowAreLeftToTheNode) {
    // Names are compared whole and by letter case, so "asa" and "Preset" are unknown, as are names
    // that belong to other curve bases. 1.0 would be a valid type for several messages, so the
    // name alone leads to this result.
    for (const char* name : {"setNumCpuThreads", "asa", "Preset", "blackOffset", "knee", ""}) {
        Probe node;
        const NodeMsgResponse reply = node.send(name, 1.0);
        EXPECT_EQ(reply.getResult(), Node::MsgUnknown) << name;
        // An unknown name gets no text, because it is no error yet: the derived node may handle
        // it, as the CPU nodes do with setNumCpuThreads.
        EXPECT_EQ(reply.getMsg(), "") << name;
        EXPECT_FALSE(reply.isDataChanged()) << name;
    }
}

TEST(Cevrav3NodeBase, PresetBuildsOnceAndFollowsTheExposureIndex) {
    Probe node;
    logCapture().clear();
    ASSERT_TRUE(node.generateLut());
    EXPECT_TRUE(logCapture().has("Cevrav3NodeBase::generateLut: Using preset 'Elvon' with 400.000000 ASA"));
    EXPECT_EQ(entries(*node.getGenerator().getLut()), expectedTable(cevraV3Preset, 65535, 400.0f));
    EXPECT_FALSE(node.isPresetDirty());
    // A preset build clears its own flag alone. The custom flag stays set, so a later switch to
    // "free" still builds.
    EXPECT_TRUE(node.isCustomDirty());
    EXPECT_FALSE(node.generateLut());

    // Custom parameters do not touch the preset's table.
    node.send("nominalSpeed", 100.0);
    EXPECT_FALSE(node.generateLut());

    node.send("Asa", 1600.0);
    node.send("maxValue", 4095);
    // Two messages, one build: the flags collect changes until generateLut is called.
    ASSERT_TRUE(node.generateLut());
    EXPECT_EQ(entries(*node.getGenerator().getLut()), expectedTable(cevraV3Preset, 4095, 1600.0f));
    // The node holds 100 by now, but the generator was given the preset's record with its 400.
    EXPECT_EQ(node.getGenerator().getParameters().nominalSpeed, 400.0);
}

TEST(Cevrav3NodeBase, FreeBuildsFromTheNodesParameters) {
    Probe node;
    node.send("preset", std::string("free"));
    logCapture().clear();
    ASSERT_TRUE(node.generateLut());  // custom parameters equal the preset's here
    EXPECT_TRUE(logCapture().has("Cevrav3NodeBase::generateLut: Using custom parameters"));
    EXPECT_EQ(entries(*node.getGenerator().getLut()), expectedTable(cevraV3Preset, 65535, 400.0f));
    // The first free build cleared what was pending, so the true result above came from the flags
    // set at construction and not from a mode that rebuilds each time.
    EXPECT_FALSE(node.generateLut());

    node.send("encodingGain", 0.3);
    node.send("Asa", 800.0);
    ASSERT_TRUE(node.generateLut());
    CevraV3Parameters p = cevraV3Preset;
    // The node's parameters begin as the preset's record; the gain is the one field changed by
    // message.
    p.encodingGain = 0.3;
    EXPECT_EQ(entries(*node.getGenerator().getLut()), expectedTable(p, 65535, 800.0f));
    EXPECT_FALSE(node.generateLut());

    // Back to the preset, then free again: the custom table is rebuilt although nothing changed.
    node.send("preset", std::string("Elvon"));
    ASSERT_TRUE(node.generateLut());
    EXPECT_EQ(entries(*node.getGenerator().getLut()), expectedTable(cevraV3Preset, 65535, 800.0f));
    node.send("preset", std::string("free"));
    // The custom flag was cleared by the last free build, and a preset message sets the other flag
    // only. Going by the custom flag alone would therefore leave the preset's table in the
    // generator while "free" is selected.
    ASSERT_TRUE(node.generateLut());
    EXPECT_EQ(entries(*node.getGenerator().getLut()), expectedTable(p, 65535, 800.0f));
}

TEST(Cevrav3NodeBase, ValuesThatDefineNoCurveAreRefusedAndTheTableStays) {
    Probe node;
    ASSERT_TRUE(node.generateLut());
    // Keeps a copy of the values, so the later comparisons don't look at the generator's own table
    // twice.
    const std::vector<unsigned short> elvon = entries(*node.getGenerator().getLut());
    const std::string id = ElementIdHashedString("graph", "cevra").toString();
    // A null text skips the comparison of the message; those cases check the result code and the
    // unchanged state only.
    const struct {
        const char* name;
        boost::any value;
        const char* text;
    } cases[] = {
        {"Asa", 0.5, ": cannot process message: invalid exposure index 0.500000 (must be finite, and 0 or at least 1)"},
        {"Asa", std::numeric_limits<double>::quiet_NaN(), nullptr},
        {"Asa", -std::numeric_limits<double>::infinity(), nullptr},
        {"Asa", -5.0, ": cannot process message: invalid exposure index -5.000000 (must be finite, and 0 or at least 1)"},
        {"Asa", 1e300, nullptr},  // infinite as the generator's single-precision index
        {"preset", std::string("K30"), ": cannot process message: unknown preset 'K30'"},
    };
    // All cases go to the same node, so a value that slipped in with one of them would also show
    // in the checks of the next and in the final two below.
    for (const auto& c : cases) {
        const NodeMsgResponse reply = node.send(c.name, c.value);
        EXPECT_EQ(reply.getResult(), Node::MsgInvalidData) << c.name;
        if (c.text != nullptr) {
            EXPECT_EQ(reply.getMsg(), id + c.text);
        }
        EXPECT_FALSE(reply.isDataChanged());
        // The build before the loop left this flag clear; a refused message that set it would
        // cause a rebuild in the next frame.
        EXPECT_FALSE(node.isPresetDirty()) << c.name;
        EXPECT_FALSE(node.generateLut());
        EXPECT_EQ(entries(*node.getGenerator().getLut()), elvon);
    }
    EXPECT_EQ(node.getExposureIndex(), 400.0);
    EXPECT_EQ(node.getPreset(), "Elvon");
}

}  // namespace
