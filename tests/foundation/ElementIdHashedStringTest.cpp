/*
 * Pins down a 32-bit hash over two texts, and shows that equality, ordering and map lookup rest on
 * that hash alone. The texts travel with the object for printing and for the getters, but take no
 * part in comparing. Known hashes come first, then the parts and copies, then what two pairs of
 * texts with the same hash do to a map.
 */
#include "foundation/ElementIdHashedString.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(ElementIdHashedString, HashKnownAnswers) {
    struct Case {
        std::string scope;
        std::string name;
        uint32_t hash;
    };
    // The hash starts at 5381 and does hash * 33 + byte over the scope and then the name, so two
    // empty texts give 5381, not 0.
    const uint32_t h0 = 5381u;
    const Case cases[] = {
        {"", "", h0},
        {"a", "", h0 * 33u + 97u},
        {"", "a", h0 * 33u + 97u},
        {"ab", "c", (((h0 * 33u + 97u) * 33u + 98u) * 33u + 99u)},
        // Bytes above 127 count as negative: 0xE9 adds -23.
        {"\xE9", "", h0 * 33u - 23u},
        {"x", "\xFF", (h0 * 33u + 120u) * 33u - 1u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ElementIdHashedString(c.scope, c.name).getHash(), c.hash) << c.scope << "|" << c.name;
        EXPECT_EQ(ElementIdHashedString::hash(c.scope, c.name), c.hash);
    }
    // Wraps modulo 2^32 over a long text.
    uint32_t expected = 5381u;
    const std::string longText(1000, 'z');
    for (char ch : longText) {
        expected = expected * 33u + static_cast<uint32_t>(ch);
    }
    EXPECT_EQ(ElementIdHashedString(longText, "").getHash(), expected);
}

TEST(ElementIdHashedString, DefaultAndParts) {
    ElementIdHashedString none;
    EXPECT_EQ(none.getHash(), 0u);
    EXPECT_EQ(none.getPrefix(), "");
    EXPECT_EQ(none.getName(), "");
    EXPECT_EQ(none.toString(), "ElementID(:)");
    // Both sides have empty texts, yet they differ: the default object has hash 0, the constructed
    // one 5381.
    EXPECT_NE(none, ElementIdHashedString("", ""));

    ElementIdHashedString id("Graph", "out");
    EXPECT_EQ(id.toString(), "ElementID(Graph:out)");
    EXPECT_EQ(id.getPrefix(), "Graph");
    EXPECT_EQ(id.getName(), "out");

    ElementIdHashedString copy(id);
    ElementIdHashedString assigned;
    assigned = id;
    for (const ElementIdHashedString* c : {&copy, &assigned}) {
        EXPECT_EQ(c->getHash(), id.getHash());
        EXPECT_EQ(c->toString(), "ElementID(Graph:out)");
    }
    const ElementId& base = id;
    EXPECT_EQ(base.toString(), "ElementID(Graph:out)");
}

TEST(ElementIdHashedString, ComparesAndOrdersByHashAlone) {
    // No separator goes between scope and name: both pairs feed the bytes a, b, c and so get the
    // same hash.
    ElementIdHashedString a("ab", "c");
    ElementIdHashedString b("a", "bc");
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);

    std::map<ElementIdHashedString, int> m;
    m[a] = 1;
    m[b] = 2;
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m.begin()->second, 2);
    EXPECT_EQ(m.begin()->first.getPrefix(), "ab");  // the first key stays

    // Order is the unsigned hash order, whatever the texts' order.
    ElementIdHashedString x("", "");        // 5381
    // The byte counts as -1, so the hash is 177572, above 5381.
    ElementIdHashedString y("\xFF", "");    // 5381 * 33 - 1
    ElementIdHashedString zero;             // 0
    EXPECT_TRUE(zero < x);
    EXPECT_TRUE(x < y);
}

}  // namespace
