/*
 * Checks the parameter definitions shared by the curve nodes and the typed accessors that read
 * their default texts. A table pairs definition functions with the expected name, type number and
 * default text, and one loop compares them. The accessor tests then read defaults as int, double
 * and string. They also ask for a type other than the declared one, which has to leave the
 * destination alone and report the error through both the result argument and the return value.
 */
#include "plugins/curves/nodes/CurveParameterDefinitions.h"

#include <gtest/gtest.h>

#include <string>

namespace defs = CurveParameterDefinitions;

namespace {

// The type numbers go with the accessors used below: getInt reads 0, getDouble reads 1 and
// getString reads 3. Number 2 appears only in the mismatch test, where its name is 'bool'.
struct DefinitionCase {
    // A function pointer, so that the loop can call the definition twice and compare the addresses
    // it gets.
    const MessageParameter& (*definition)();
    const char* name;
    int type;
    const char* text;
};

TEST(CurveParameterDefinitions, NamesTypesAndDefaultTexts) {
    // Two rows share the message name "Asa": asa is a double with the text "400.000000", asaInt an
    // int with "400". The name alone does not pick a definition, so a node has to use the one
    // whose type it reads.
    const DefinitionCase cases[] = {
        {defs::preset, "preset", 3, "Elvon"},
        {defs::nominalSpeed, "nominalSpeed", 1, "400.000000"},
        {defs::blackSignal, "blackSignal", 1, "0.003907"},
        {defs::blackOffset, "blackOffset", 1, "0.000977"},
        {defs::midGraySignal, "midGraySignal", 1, "0.010000"},
        {defs::encodingGain, "encodingGain", 1, "0.256598"},
        {defs::encodingOffset, "encodingOffset", 1, "0.391007"},
        {defs::encodingBlack, "encodingBlack", 1, "0.092864"},
        {defs::cutPoint, "cutPoint", 1, "0.111111"},
        {defs::asa, "Asa", 1, "400.000000"},
        {defs::asaInt, "Asa", 0, "400"},
        {defs::gamma, "gamma", 1, "1.000000"},
        {defs::knee, "knee", 1, "1.000000"},
        {defs::roll, "roll", 1, "1.000000"},
        {defs::shoulder, "shoulder", 1, "2.000000"},
        {defs::maxValue, "maxValue", 0, "65535"},
        {defs::lutBitDepth, "lutBitDepth", 0, "16"},
        {defs::colorSpace, "colorSpace", 3, "ITU709"},
        {defs::power, "power", 1, "1.000000"},
        {defs::offset, "offset", 1, "1.000000"},
        {defs::quantizationPoints, "setQuantizationPoints", 3, "1023,2047,4095,8191,16383,32767,65535"},
        {defs::quantizationLevels, "setQuantizationLevels", 3, ""},
        {defs::numCpuThreads, "setNumCpuThreads", 0, "1"},
        {defs::threadingModel, "setThreadingModel", 3, "default"},
        {defs::threadingGroupId, "setThreadingGroupId", 3, "default"},
    };
    for (const DefinitionCase& c : cases) {
        const MessageParameter& d = c.definition();
        EXPECT_EQ(d.name, c.name);
        EXPECT_EQ(d.valueType, c.type) << c.name;
        EXPECT_EQ(d.defaultValue, c.text) << c.name;
        EXPECT_EQ(&d, &c.definition()) << c.name << ": one object for the process";
    }
}

TEST(MessageParameterAccessors, ReadTheDefaultTextOfTheDeclaredType) {
    ErrorValue result;
    int i = 0;
    double d = 0.0;
    std::string s;
    defs::maxValue().getInt(result, &i);
    defs::blackSignal().getDouble(result, &d);
    defs::colorSpace().getString(result, &s);
    EXPECT_FALSE(result.isError());
    // The destinations started as 0, 0.0 and an empty string, so a read that reported success
    // without writing would fail here.
    EXPECT_EQ(i, 65535);
    EXPECT_EQ(d, 0.003907);
    EXPECT_EQ(s, "ITU709");

    // Decimal as strtol reads it: leading blanks and a sign are taken, trailing text is ignored.
    MessageParameter odd("n", 0, "  -12abc");
    // i still holds 65535 from the read above, so -12 can only come from this call.
    odd.getInt(result, &i);
    EXPECT_EQ(i, -12);
    // A null destination only checks the type.
    EXPECT_FALSE(defs::knee().getDouble(result, nullptr).isError());
}

TEST(MessageParameterAccessors, MismatchNamesTheDeclaredTypeAndLeavesTheDestination) {
    // In the expected texts the capital word is the type the accessor asks for and the quoted word
    // is the parameter's own type: type 1 read with getInt gives INT and 'double'. A number
    // without a name, such as 77, gives 'unknown'.
    struct Case {
        MessageParameter definition;
        const char* accessor;
        const char* message;
    } cases[] = {
        {MessageParameter("a", 1, "1.5"), "int", "Message type declared as INT, but used as 'double'"},
        {MessageParameter("a", 3, "x"), "int", "Message type declared as INT, but used as 'string'"},
        {MessageParameter("a", 0, "4"), "double", "Message type declared as DOUBLE, but used as 'int'"},
        {MessageParameter("a", 2, "1"), "double", "Message type declared as DOUBLE, but used as 'bool'"},
        {MessageParameter("a", 1, "2.0"), "string", "Message type declared as STRING, but used as 'double'"},
        {MessageParameter("a", 77, "2"), "string", "Message type declared as STRING, but used as 'unknown'"},
    };
    for (const Case& c : cases) {
        ErrorValue result;
        // None of the default texts in the table reads as 7 or "kept", so an accessor that wrote
        // before it checked the type would show up below.
        int i = 7;
        double d = 7.0;
        std::string s = "kept";
        const std::string accessor = c.accessor;
        const ErrorValue returned = accessor == "int"      ? c.definition.getInt(result, &i)
                                    : accessor == "double" ? c.definition.getDouble(result, &d)
                                                           : c.definition.getString(result, &s);
        EXPECT_TRUE(result.isError()) << c.message;
        EXPECT_EQ(result.getMsg(), c.message);
        EXPECT_EQ(returned.getMsg(), c.message);
        EXPECT_EQ(i, 7);
        EXPECT_EQ(d, 7.0);
        EXPECT_EQ(s, "kept");
    }
}

}  // namespace
