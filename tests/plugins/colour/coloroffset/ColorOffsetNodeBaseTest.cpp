/*
 * Sends one model a table of messages and checks the reply code, the changed flag and the three
 * stored offsets after each, then the texts of the two failure replies. The model lives through
 * the whole table, so each row starts from the offsets the row above left behind, and rows cannot
 * be moved or removed on their own.
 */
#include <gtest/gtest.h>

#include "plugins/colour/coloroffset/ColorOffsetNodeBase.h"

namespace {

TEST(ColorOffsetNodeBase, CommonAndPerColourOffsets) {
    ColorOffsetNodeBase model(ElementIdHashedString("ColorOffset", "o"));
    struct Case {
        const char* name;
        boost::any value;
        Node::MsgReturnType code;
        bool dirty;
        int red, green, blue;  // after the message
    };
    // The third row sends 100 when red and blue already hold it and still counts as a change,
    // because green is at -50; the fourth finds all three at 100 and reports none. The failing
    // rows must leave 7, 100, -7 in place.
    const Case cases[] = {
        {"setColorOffset", boost::any(100), Node::MsgHandled, true, 100, 100, 100},
        {"setGreenColorOffset", boost::any(-50), Node::MsgHandled, true, 100, -50, 100},
        {"setColorOffset", boost::any(100), Node::MsgHandled, true, 100, 100, 100},  // green differed
        {"setColorOffset", boost::any(100), Node::MsgHandled, false, 100, 100, 100},
        {"setRedColorOffset", boost::any(7), Node::MsgHandled, true, 7, 100, 100},
        {"setBlueColorOffset", boost::any(-7), Node::MsgHandled, true, 7, 100, -7},
        {"setBlueColorOffset", boost::any(-7), Node::MsgHandled, false, 7, 100, -7},
        {"setColorOffset", boost::any(1.0), Node::MsgInvalidData, false, 7, 100, -7},
        {"setRedColorOffset", boost::any(std::string("3")), Node::MsgInvalidData, false, 7, 100, -7},
        {"offset", boost::any(1), Node::MsgUnknown, false, 7, 100, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeMsgResponse reply;
        model.processMsg(reply, NodeMessage(c.name, c.value));
        EXPECT_EQ(reply.getResult(), c.code);
        EXPECT_EQ(reply.isDataChanged(), c.dirty);
        EXPECT_EQ(model.getRedOffset(), c.red);
        EXPECT_EQ(model.getGreenOffset(), c.green);
        EXPECT_EQ(model.getBlueOffset(), c.blue);
    }
    NodeMsgResponse reply;
    model.processMsg(reply, NodeMessage("setColorOffset", boost::any(2.0)));
    // Searching backwards from position 0 tests for a prefix only, so the text after the bracket
    // is left open.
    EXPECT_EQ(reply.getMsg().rfind("ElementID(ColorOffset:o): invalid data type double in message 'setColorOffset' (",
                                   0),
              0u)
        << reply.getMsg();
    model.processMsg(reply, NodeMessage("offset", boost::any(1)));
    EXPECT_EQ(reply.getMsg(), "ElementID(ColorOffset:o): unknown message type 'offset'");
}

} // namespace
