/*
 * Checks that the dispatcher's save() overwrites a message the parameter store already holds for
 * that node, and otherwise leaves the store alone while still reporting success. Each row runs one
 * save and compares the store's content before and after it, together with the debug line that
 * accompanies a replacement.
 */
#include "engine/NodeStorageDispatcher.h"

#include <gtest/gtest.h>

#include "engine/NodeParameterStore.h"
#include "foundation/LogCapture.h"

namespace {

int intValue(const NodeMessage& m) {
    return boost::any_cast<int>(m.second);
}

TEST(NodeStorageDispatcherTest, SaveReplacesOnlyMessagesAlreadyStored) {
    NodeParameterStore store(nullptr);
    NodeStorageDispatcher dispatcher(&store);
    const ElementIdHashedString node("Gain", "g");
    store.store(node, NodeMessage("setGain", 1));
    store.store(node, NodeMessage("setOffset", 2));

    struct Case {
        ElementIdHashedString node;
        const char* name;
        bool replaces;
    };
    const Case cases[] = {
        {node, "setOffset", true},
        // No name translation: a parameter name never stored is not the stored message.
        {node, "gain", false},
        {node, "setNew", false},
        {ElementIdHashedString("Gain", "other"), "setGain", false},
    };
    int value = 10;
    for (const Case& c : cases) {
        // Fetched again for each row: the later rows expect no line at all, although the first row
        // logs one.
        testutil::CaptureOutput& capture = testutil::globalCapture();
        const NodeMessageList before = store.get(c.node);
        // The counter gives the rows 11, 12, 13 and 14, none of which equals the stored 1 or 2, so
        // a wrong write cannot go unnoticed.
        const ErrorValue result = dispatcher.save(c.node, NodeMessage(c.name, ++value));
        EXPECT_FALSE(result.isError()) << c.name;
        const NodeMessageList after = store.get(c.node);
        ASSERT_EQ(after.size(), before.size()) << c.name;
        const std::vector<std::string> bodies = capture.bodies();
        if (c.replaces) {
            // "setOffset" was stored second and keeps index 1.
            EXPECT_EQ(intValue(after[1]), value);
            EXPECT_EQ(after[1].first, c.name);
            ASSERT_EQ(bodies.size(), 1u);
            EXPECT_EQ(bodies[0], std::string(" DBG: NodeStorageDispatcher::save: Saving '") + c.name +
                                     "' to node parameter store\n");
        } else {
            for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(intValue(after[i]), intValue(before[i]));
            EXPECT_TRUE(bodies.empty()) << c.name;
        }
    }
    EXPECT_EQ(intValue(store.get(node)[0]), 1);
}

}  // namespace
