/*
 * Tests the two helpers that message handlers are built from: takeValue reads a typed value and
 * tells whether it differs from the stored one, and guardedReply runs a handler and turns whatever
 * it throws into a reply with an error text. Together they let a handler simply throw on bad
 * input.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "plugins/colour/frame/ColourMessages.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

// Stands in for a real node; the tests use only its ID, which the replies put in front.
class Named : public NodeImgProcRootMonadic {
public:
    Named() : NodeImgProcRootMonadic(ElementIdHashedString("Brightness", "b"), colourtest::engineAlignment(),
                                     colourtest::heap()) {}
    void process(NodePortOut*, FrameInfo*) override {}
    void onInputManagerSet() override {}
    bool hasNewInput() override { return false; }
};

TEST(ColourMessages, TakeValueStoresAndSaysWhetherItChanged) {
    double stored = 1.0;
    EXPECT_FALSE(colourframe::takeValue(NodeMessage("m", boost::any(1.0)), stored));
    EXPECT_TRUE(colourframe::takeValue(NodeMessage("m", boost::any(2.5)), stored));
    EXPECT_EQ(stored, 2.5);
    // The cast from boost::any does not convert, so an int is no double. The exception comes
    // before the assignment, which leaves 2.5 stored.
    EXPECT_THROW(colourframe::takeValue(NodeMessage("m", boost::any(3)), stored), std::bad_cast);
    EXPECT_EQ(stored, 2.5);
}

TEST(ColourMessages, FailuresBecomeCodeTwoReplies) {
    const Named node;
    struct Case {
        const char* what;
        boost::any value;
        std::function<void(NodeMsgResponse&)> handler;
        const char* expectedStart;
    };
    // One row for each kind of failure: the project's own error, a wrong type, another standard
    // exception, and a thrown int that is no exception class. The third text stops at "std::"
    // because the full name of the string type depends on the standard library.
    const Case cases[] = {
        {"error value", boost::any(1.0), [](NodeMsgResponse&) { throw ErrorValue("bad %d", 5); },
         "ElementID(Brightness:b): cannot process message: bad 5"},
        {"bad cast", boost::any(3), [](NodeMsgResponse&) { boost::any_cast<double>(boost::any(3)); },
         "ElementID(Brightness:b): invalid data type int in message 'setX' ("},
        {"other", boost::any(std::string("x")), [](NodeMsgResponse&) { throw std::runtime_error("x"); },
         "ElementID(Brightness:b): unknown data type std::"},
        {"empty value", boost::any(), [](NodeMsgResponse&) { throw 1; },
         "ElementID(Brightness:b): unknown data type void in message 'setX'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const NodeMessage msg("setX", c.value);
        const NodeMsgResponse reply = colourframe::guardedReply(node, msg, [&](NodeMsgResponse& r) {
            // Set before the handler fails, so the check below shows that the flag is taken back.
            r.setDataChanged(true);
            c.handler(r);
        });
        EXPECT_EQ(reply.getResult(), Node::MsgInvalidData);
        EXPECT_EQ(reply.getMsg().rfind(c.expectedStart, 0), 0u) << reply.getMsg();
        EXPECT_FALSE(reply.isDataChanged());
    }
    const NodeMsgResponse ok =
        colourframe::guardedReply(node, NodeMessage("setX", boost::any(1.0)), [](NodeMsgResponse&) {});
    EXPECT_EQ(ok.getResult(), Node::MsgHandled);
    EXPECT_EQ(ok.getMsg(), "");
    EXPECT_FALSE(ok.isDataChanged());
}

} // namespace
