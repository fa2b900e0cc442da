/*
 * Drives the colour balance model directly with messages, without a node around it. One model
 * takes the whole table of cases in order, so a later case depends on the values set by earlier
 * ones. Each reply is checked for its code, its changed flag and its text, and the values and
 * change flags left in the model are checked at the end.
 */
#include <gtest/gtest.h>

#include <limits>

#include "plugins/colour/colorbalance/ColorBalanceNodeBase.h"

namespace {

TEST(ColorBalanceNodeBase, DefaultsAndMessages) {
    ColorBalanceNodeBase model(ElementIdHashedString("ColorBalance", "b"));
    EXPECT_EQ(model.getRedGain(), 1.0);
    EXPECT_EQ(model.getGreenGain(), 1.0);
    EXPECT_EQ(model.getBlueGain(), 1.0);
    EXPECT_EQ(model.getImageDataOffset(), 0);
    EXPECT_FALSE(model.factorsChanged());
    EXPECT_FALSE(model.offsetChanged());

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        boost::any value;
        Node::MsgReturnType code;
        bool dirty;
        const char* text;  // start of the reply text
    };
    // Order matters: the second 2.0 for red reports no change only because the first has already
    // stored it. The model itself does not know "disable", which the nodes built on it do handle.
    const Case cases[] = {
        {"setColorBalanceRed", boost::any(2.0), Node::MsgHandled, true, ""},
        {"setColorBalanceRed", boost::any(2.0), Node::MsgHandled, false, ""},
        {"setColorBalanceGreen", boost::any(0.5), Node::MsgHandled, true, ""},
        {"setColorBalanceBlue", boost::any(1.5), Node::MsgHandled, true, ""},
        {"setImageDataOffsetValue", boost::any(256), Node::MsgHandled, true, ""},
        {"setImageDataOffsetValue", boost::any(256), Node::MsgHandled, false, ""},
        {"setColorBalanceRed", boost::any(3), Node::MsgInvalidData, false,
         "ElementID(ColorBalance:b): invalid data type int in message 'setColorBalanceRed' ("},
        {"setImageDataOffsetValue", boost::any(1.0), Node::MsgInvalidData, false,
         "ElementID(ColorBalance:b): invalid data type double in message 'setImageDataOffsetValue' ("},
        // A gain that is not a finite number has no defined product or fixed-point factor.
        {"setColorBalanceGreen", boost::any(nan), Node::MsgInvalidData, false,
         "ElementID(ColorBalance:b): cannot process message: gain nan of 'setColorBalanceGreen' is not a finite "
         "number"},
        {"setColorBalanceBlue", boost::any(-inf), Node::MsgInvalidData, false,
         "ElementID(ColorBalance:b): cannot process message: gain -inf of 'setColorBalanceBlue' is not a finite "
         "number"},
        {"disable", boost::any(true), Node::MsgUnknown, false,
         "ElementID(ColorBalance:b): unknown message type 'disable'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeMsgResponse reply;
        // Set to true beforehand, so a case expecting false shows that processMsg resets the flag
        // and does not merely leave it alone.
        reply.setDataChanged(true);
        model.processMsg(reply, NodeMessage(c.name, c.value));
        EXPECT_EQ(reply.getResult(), c.code);
        EXPECT_EQ(reply.isDataChanged(), c.dirty);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. An empty text matches any reply.
        EXPECT_EQ(reply.getMsg().rfind(c.text, 0), 0u) << reply.getMsg();
    }
    // The refused messages came after the accepted ones, so these values also show that an int, a
    // NaN or an infinity leaves the stored gain as it was.
    EXPECT_EQ(model.getRedGain(), 2.0);
    EXPECT_EQ(model.getGreenGain(), 0.5);
    EXPECT_EQ(model.getBlueGain(), 1.5);
    EXPECT_EQ(model.getImageDataOffset(), 256);
    // The change flags outlast the later messages that changed nothing, and factorsChanged stays
    // set until it is cleared explicitly.
    EXPECT_TRUE(model.factorsChanged());
    EXPECT_TRUE(model.offsetChanged());
    model.clearFactorsChanged();
    EXPECT_FALSE(model.factorsChanged());
}

} // namespace
