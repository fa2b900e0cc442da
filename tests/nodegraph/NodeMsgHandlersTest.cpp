#include <stdexcept>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "foundation/ElementIdHashedString.h"
#include "foundation/ErrorValue.h"
#include "nodegraph/NodeMsgHandlers.h"

namespace {

// The guard that names the node by its identifier gives the same replies as the one given the
// node's text: each kind of failure becomes code 2 with that text and cleared flags, and work that
// does not throw leaves its reply as it is.
TEST(NodeMsgHandlers, GuardNamedByIdentifierAnswersAsGuardNamedByText) {
    const ElementIdHashedString id("T", "t");
    const NodeMessage msg("setX", boost::any(1.5));
    const struct {
        const char* what;
        void (*work)();
    } cases[] = {
        {"error value", [] { throw ErrorValue("bad %d", 7); }},
        {"bad cast", [] { throw std::bad_cast(); }},
        {"other", [] { throw std::runtime_error("x"); }},
        {"none", [] {}},
    };
    for (const auto& c : cases) {
        NodeMsgResponse byId, byText;
        for (NodeMsgResponse* r : {&byId, &byText}) {
            r->set(Node::MsgUnknown, "before");
            r->setDataChanged(true);
        }
        NodeMsgHandlers::guardMessage(byId, id, msg, c.work);
        NodeMsgHandlers::guardMessage(byText, id.toString(), msg, c.work);
        EXPECT_EQ(byId.getResult(), byText.getResult()) << c.what;
        EXPECT_EQ(byId.getMsg(), byText.getMsg()) << c.what;
        EXPECT_EQ(byId.isDataChanged(), byText.isDataChanged()) << c.what;
        if (std::string(c.what) == "none") {
            EXPECT_EQ(byId.getResult(), Node::MsgUnknown);
            EXPECT_EQ(byId.getMsg(), "before");
            EXPECT_TRUE(byId.isDataChanged());
        } else {
            EXPECT_EQ(byId.getResult(), Node::MsgInvalidData) << c.what;
            EXPECT_EQ(byId.getMsg().rfind("ElementID(T:t): ", 0), 0u) << byId.getMsg();
            EXPECT_FALSE(byId.isDataChanged()) << c.what;
        }
    }
    NodeMsgResponse error;
    NodeMsgHandlers::guardMessage(error, id, msg, [] { throw ErrorValue("bad %d", 7); });
    EXPECT_EQ(error.getMsg(), "ElementID(T:t): cannot process message: bad 7");
}

// A code set without a format replaces an earlier text by an empty one.
TEST(NodeMsgHandlers, CodeWithoutFormatClearsTheText) {
    NodeMsgResponse reply;
    reply.set(Node::MsgUnknown, "%s: unknown message type '%s'", "n", "m");
    reply.set(Node::MsgHandled);
    EXPECT_EQ(reply.getMsg(), "");
    EXPECT_EQ(reply.getResult(), Node::MsgHandled);
}

} // namespace
