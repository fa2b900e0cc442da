/*
 * Pins the texts for value type codes and the state rules of NodeMsgResponse. A fresh reply means
 * handled without error; set() stores a code and a formatted text and raises the error flag. The
 * three changed flags have setters of their own and are carried along by set(), copying and
 * assignment.
 */
#include <gtest/gtest.h>

#include "nodegraph/Node.h"
#include "nodegraph/NodeMessage.h"

namespace {

TEST(NodeMessage, ValueTypeCodeTexts) {
    // Known codes are 0 to 5 and 100. The values -1, 6, 99 and 101 sit just outside them and must
    // fall back to unknown.
    const std::pair<int, const char*> cases[] = {{0, "int"},      {1, "double"},    {2, "bool"},    {3, "string"},
                                                 {4, "lumalu"},   {5, "lut16int"},  {100, "custom"}, {6, "unknown"},
                                                 {-1, "unknown"}, {99, "unknown"}, {101, "unknown"}};
    for (const auto& c : cases)
        EXPECT_EQ(messageTypeToString(c.first), c.second) << c.first;
}

TEST(NodeMsgResponse, FreshReplyIsHandledWithoutFlagsOrError) {
    const NodeMsgResponse reply;
    EXPECT_EQ(reply.getResult(), Node::MsgHandled);
    EXPECT_FALSE(reply.isError());
    EXPECT_EQ(reply.getMsg(), "");
    EXPECT_FALSE(reply.isDataChanged());
    EXPECT_FALSE(reply.isPortDependenciesChanged());
    EXPECT_FALSE(reply.isDataAccessPolicyChanged());
}

TEST(NodeMsgResponse, SetRaisesTheErrorFlagWhateverTheCode) {
    NodeMsgResponse reply;
    // The error flag records that set() was called, not that the code is a failure, so even
    // MsgHandled raises it.
    reply.set(Node::MsgHandled);
    EXPECT_TRUE(reply.isError());
    EXPECT_EQ(reply.getResult(), Node::MsgHandled);
    EXPECT_EQ(reply.getMsg(), "");
    // A second call replaces both code and text; the arguments are filled in printf style, so "x"
    // and 3 give x=3.
    reply.set(Node::MsgInvalidData, "%s=%d", "x", 3);
    EXPECT_EQ(reply.getResult(), Node::MsgInvalidData);
    EXPECT_EQ(reply.getMsg(), "x=3");
}

TEST(NodeMsgResponse, SetReturnsACopyWithTheFlags) {
    NodeMsgResponse reply;
    reply.setDataChanged(true);
    reply.setPortDependenciesChanged(true);
    // The flags are raised before set(), so the returned copy already carries them and can be
    // passed on as a complete reply.
    const NodeMsgResponse returned = reply.set(Node::MsgHandled);
    EXPECT_TRUE(returned.isDataChanged());
    EXPECT_TRUE(returned.isPortDependenciesChanged());
    EXPECT_FALSE(returned.isDataAccessPolicyChanged());
    EXPECT_EQ(returned.getResult(), Node::MsgHandled);
}

TEST(NodeMsgResponse, CopyAndAssignmentTakeEveryField) {
    NodeMsgResponse reply;
    reply.set(Node::MsgUnknown, "text");
    reply.setDataChanged(true);
    reply.setDataAccessPolicyChanged(true);
    NodeMsgResponse copy(reply);
    NodeMsgResponse assigned;
    // This flag is false in the source. Assignment must lower it again, so merging the flags of
    // both sides would fail the test.
    assigned.setPortDependenciesChanged(true);
    assigned = reply;
    for (const NodeMsgResponse* r : {&copy, &assigned}) {
        EXPECT_EQ(r->getResult(), Node::MsgUnknown);
        EXPECT_EQ(r->getMsg(), "text");
        EXPECT_TRUE(r->isError());
        EXPECT_TRUE(r->isDataChanged());
        EXPECT_FALSE(r->isPortDependenciesChanged());
        EXPECT_TRUE(r->isDataAccessPolicyChanged());
    }
}

} // namespace
