/*
 * Exercises a store that keeps an ordered list of named messages for each node identifier. The
 * tests write with store(), read the whole list back with get() and compare names and values. The
 * fixture links the store to a factory with one plug-in type, whose parameter names are translated
 * only after createColourNode() has built a node; a test picks translated or literal names by
 * calling it or not. Access from several threads at once is covered by the last test.
 */
#include "engine/NodeParameterStore.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/NodeFactory.h"
#include "foundation/MemoryManager.h"
#include "nodegraph/PluginManager.h"
#include "support/FactoryTestSupport.h"

namespace {

// Names and values of a message list, values read as int.
std::vector<std::pair<std::string, int>> ints(const NodeMessageList& messages) {
    // The cast throws boost::bad_any_cast for a value that is not an int, so lists with other
    // types are read entry by entry instead.
    std::vector<std::pair<std::string, int>> out;
    for (const NodeMessage& m : messages) out.emplace_back(m.first, boost::any_cast<int>(m.second));
    return out;
}

typedef std::vector<std::pair<std::string, int>> Pairs;

// A store on a factory whose plug-in provides "Colour" with the parameter "brightness", sent as the
// message "setBrightness".
class NodeParameterStoreTest : public ::testing::Test {
protected:
    NodeParameterStoreTest() : factory(&plugins), store(&factory) {
        auto* plugin = new factorytest::SpecPlugin();
        plugin->type("Colour").descriptors["brightness"] = MessageDescriptor("setBrightness", MsgValueInt);
        plugins.loadPlugins(plugin);
    }
    // The node is thrown away because only the side effect counts: building it gives the factory
    // the type's parameter table, which stays after the node is deleted. A failing ASSERT leaves
    // only this helper, not the test that called it.
    void createColourNode() {
        Node* node = nullptr;
        ASSERT_FALSE(factory.createNode("Colour", "c", Orvik::ImgAlignment(), &allocator, node).isError());
        delete node;
    }

    // The order of these members matters: the factory gets the address of plugins and the store
    // that of the factory, so each must be built before, and destroyed after, the one that points
    // to it.
    PluginManager plugins;
    NodeFactory factory;
    NodeParameterStore store;
    Vexa::Memory::StandardMemAllocator allocator;
    const ElementIdHashedString colour{"Colour", "c"};
};

TEST_F(NodeParameterStoreTest, ParameterNamesBecomeMessageNamesOnceTheTypeIsKnown) {
    // Before any node of the type exists the factory has no table: the name is kept.
    store.store(colour, NodeMessage("brightness", 1));
    EXPECT_EQ(ints(store.get(colour)), (Pairs{{"brightness", 1}}));

    createColourNode();
    // A fresh identifier, because the entry of "c" already holds the untranslated "brightness".
    const ElementIdHashedString other("Colour", "d");
    store.store(other, NodeMessage("brightness", 2));
    EXPECT_EQ(ints(store.get(other)), (Pairs{{"setBrightness", 2}}));
    // The message name itself lands in the same entry.
    store.store(other, NodeMessage("setBrightness", 3));
    EXPECT_EQ(ints(store.get(other)), (Pairs{{"setBrightness", 3}}));
    // Names the type does not declare, and identifiers whose type part is a wildcard, are kept.
    store.store(other, NodeMessage("contrast", 4));
    // The type's name is in the second part here; the part used to find a table is "*", so
    // "brightness" stays untranslated.
    const ElementIdHashedString wildcard("*", "Colour");
    store.store(wildcard, NodeMessage("brightness", 5));
    EXPECT_EQ(ints(store.get(other)), (Pairs{{"setBrightness", 3}, {"contrast", 4}}));
    EXPECT_EQ(ints(store.get(wildcard)), (Pairs{{"brightness", 5}}));
}

TEST_F(NodeParameterStoreTest, StoringANameAgainReplacesTheValueInPlace) {
    store.store(colour, NodeMessage("a", 1));
    store.store(colour, NodeMessage("b", 2));
    store.store(colour, NodeMessage("c", 3));
    // "a" keeps its first place instead of moving to the end, so the order stays a, b, c while the
    // values become 10, 2, 30.
    store.store(colour, NodeMessage("a", 10));
    store.store(colour, NodeMessage("c", 30));
    EXPECT_EQ(ints(store.get(colour)), (Pairs{{"a", 10}, {"b", 2}, {"c", 30}}));
}

TEST_F(NodeParameterStoreTest, LookupsOfNodesNeverStoredAndHashTwins) {
    EXPECT_TRUE(store.get(ElementIdHashedString("Colour", "none")).empty());
    // ("ab", "c") and ("a", "bc") hash alike and so share one entry.
    store.store(ElementIdHashedString("ab", "c"), NodeMessage("x", 1));
    store.store(ElementIdHashedString("a", "bc"), NodeMessage("y", 2));
    EXPECT_EQ(ints(store.get(ElementIdHashedString("ab", "c"))), (Pairs{{"x", 1}, {"y", 2}}));
}

TEST_F(NodeParameterStoreTest, GetReturnsACopyAndSaveStoresNothing) {
    store.store(colour, NodeMessage("a", 1));
    NodeMessageList copy = store.get(colour);
    copy[0].second = 99;
    copy.push_back(NodeMessage("b", 2));
    EXPECT_EQ(ints(store.get(colour)), (Pairs{{"a", 1}}));

    NodeComStorage& storage = store;
    // The result says success although nothing is kept, so a caller cannot learn from it whether
    // the value was stored.
    EXPECT_FALSE(storage.save(colour, NodeMessage("a", 5)).isError());
    EXPECT_FALSE(storage.save(ElementIdHashedString("New", "n"), NodeMessage("b", 5)).isError());
    EXPECT_EQ(ints(store.get(colour)), (Pairs{{"a", 1}}));
    EXPECT_TRUE(store.get(ElementIdHashedString("New", "n")).empty());
}

TEST_F(NodeParameterStoreTest, ValuesOfAnyTypeAreKept) {
    store.store(colour, NodeMessage("text", std::string("hello")));
    store.store(colour, NodeMessage("flag", true));
    // Replacement goes by name alone: the double takes the place of the string at index 0, which
    // leaves two entries and not three.
    store.store(colour, NodeMessage("text", 2.5));
    const NodeMessageList messages = store.get(colour);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(boost::any_cast<double>(messages[0].second), 2.5);
    EXPECT_TRUE(boost::any_cast<bool>(messages[1].second));
}

TEST_F(NodeParameterStoreTest, ConcurrentStoresAndGetsLoseNothing) {
    // Without this call "brightness" would be stored untranslated and the count of "setBrightness"
    // below would be 0.
    createColourNode();
    const int kThreads = 4;
    const int kNames = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kNames; ++i) {
                // These names are unique to the thread and must all survive, while "brightness"
                // below is written by all threads and must end up as one entry.
                store.store(colour, NodeMessage("m" + std::to_string(t) + "_" + std::to_string(i), i));
                store.store(colour, NodeMessage("brightness", i));
                store.get(colour);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    const NodeMessageList messages = store.get(colour);
    // 4 threads with 200 names each, plus the shared entry, make 801.
    EXPECT_EQ(messages.size(), static_cast<size_t>(kThreads * kNames + 1));
    int brightness = 0;
    for (const NodeMessage& m : messages) brightness += m.first == "setBrightness";
    EXPECT_EQ(brightness, 1);
}

}  // namespace
