/*
 * Drives the gain model directly through processMsg, without a processing node around it. One
 * model takes the whole list of messages in order, so each case depends on the values left by
 * those before it, and the final checks see the accumulated state.
 */
#include <gtest/gtest.h>

#include "plugins/colour/gain/GainNodeBase.h"

namespace {

TEST(GainNodeBase, DefaultsAndMessages) {
    GainNodeBase model(ElementIdHashedString("Gain", "g"));
    EXPECT_EQ(model.getGain(), 1.0);
    EXPECT_EQ(model.getImageDataOffset(), 0);
    EXPECT_FALSE(model.parametersChanged());

    struct Case {
        const char* name;
        boost::any value;
        Node::MsgReturnType code;
        bool dirty;
        const char* text;  // start of the reply text
    };
    // Sending the same value twice must report a change only the first time. The int 2 for the
    // double gain and the empty value for the offset are refused.
    const Case cases[] = {
        {"setGain", boost::any(-1.0), Node::MsgHandled, true, ""},
        {"setGain", boost::any(-1.0), Node::MsgHandled, false, ""},
        {"setImageDataOffsetValue", boost::any(256), Node::MsgHandled, true, ""},
        {"setImageDataOffsetValue", boost::any(256), Node::MsgHandled, false, ""},
        {"setGain", boost::any(2), Node::MsgInvalidData, false,
         "ElementID(Gain:g): invalid data type int in message 'setGain' ("},
        {"setImageDataOffsetValue", boost::any(), Node::MsgInvalidData, false,
         "ElementID(Gain:g): invalid data type void in message 'setImageDataOffsetValue' ("},
        {"disable", boost::any(true), Node::MsgUnknown, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeMsgResponse reply;
        // Both flags start out true so that the test can tell a reply that was reset from one that
        // was left alone.
        reply.setDataChanged(true);
        reply.setPortDependenciesChanged(true);
        model.processMsg(reply, NodeMessage(c.name, c.value));
        EXPECT_EQ(reply.getResult(), c.code);
        EXPECT_EQ(reply.isDataChanged(), c.dirty);
        EXPECT_FALSE(reply.isPortDependenciesChanged());
        // rfind with position 0 tests for a prefix. An empty prefix matches anything, so the
        // unknown message needs its own check that the text is empty.
        EXPECT_EQ(reply.getMsg().rfind(c.text, 0), 0u) << reply.getMsg();
        if (c.code == Node::MsgUnknown)
            EXPECT_EQ(reply.getMsg(), "");
    }
    // The refused int 2 must not have replaced the -1.0 set earlier.
    EXPECT_EQ(model.getGain(), -1.0);
    EXPECT_EQ(model.getImageDataOffset(), 256);
    EXPECT_TRUE(model.parametersChanged());
}

} // namespace
