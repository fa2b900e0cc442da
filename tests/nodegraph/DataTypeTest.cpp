/*
 * Pins the text and the equality of data types. The two treat the value type differently: an
 * Image's text ignores it, while the comparison does not.
 */
#include <gtest/gtest.h>

#include "nodegraph/DataType.h"

namespace {

// Plain numbers rather than enumerators, so the table can also hold kinds and value types that
// have no name, such as 3 or 0xFFFFFFFF.
struct TypeText {
    uint32_t kind;
    uint32_t valueType;
    const char* text;
};

TEST(DataType, TextOfEveryKindAndValueType) {
    const TypeText cases[] = {
        {0, 0, "Image"},
        {1, 0, "Texture"},
        // Spelled so: hosts and logs have always shown this text.
        {2, 0, "Invald type"},
        {2, 1, "boolean"},
        {2, 2, "double"},
        {2, 3, "vector of doubles"},
        {2, 4, "vector of pair of doubles"},
        {2, 5, "data table"},
        {2, 6, "large vector of U8"},
        {2, 7, "large vector of U16"},
        {2, 8, "histogram"},
        {2, 9, "unknown type"},
        {2, 0xFFFFFFFFu, "unknown type"},
        {3, 0, "unknown type"},
        // The value type does not matter for the other kinds.
        {0, 5, "Image"},
    };
    for (const TypeText& c : cases)
        EXPECT_EQ(DataType(c.kind, c.valueType).toString(), c.text) << c.kind << "/" << c.valueType;
}

TEST(DataType, EqualOnlyWhenKindAndValueTypeAgree) {
    EXPECT_EQ(DataType(DataType::Image).getValueType(), 0u);
    EXPECT_TRUE(DataType(DataType::Image) == DataType(DataType::Image, 0));
    EXPECT_TRUE(DataType(DataType::Image) != DataType(DataType::Texture));
    EXPECT_TRUE(DataType(DataType::Value, DataType::Double) != DataType(DataType::Value, DataType::DataTable));
    // These two print the same text, yet they are different types.
    EXPECT_TRUE(DataType(DataType::Image, 2) != DataType(DataType::Image, 0));
    // Equal pairs must make != false, which rules out an operator that always answers true.
    EXPECT_FALSE(DataType(DataType::Value, 4) != DataType(DataType::Value, 4));
}

} // namespace
