/*
 * Sends messages to the threshold model alone, without a processing node. One model runs through
 * the cases in order, so later results depend on earlier values. Setting a threshold does not
 * check it against the others; checkThresholds does that separately, and throws.
 */
#include <gtest/gtest.h>

#include "plugins/colour/highlightdesaturation/HighlightDesaturationNodeBase.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

TEST(HighlightDesaturationNodeBase, DefaultsAndMessages) {
    HighlightDesaturationNodeBase model(ElementIdHashedString("HighlightDesaturation", "h"));
    EXPECT_EQ(model.getDarkThreshold(), 0.0);
    EXPECT_EQ(model.getLowThreshold(), 0.05);
    EXPECT_EQ(model.getMidThreshold(), 0.85);
    EXPECT_EQ(model.getHighThreshold(), 0.95);  // the plug-in advertises 0.9 for the message
    EXPECT_EQ(model.getRedWeight(), 0.299);
    EXPECT_EQ(model.getGreenWeight(), 0.587);
    EXPECT_EQ(model.getBlueWeight(), 0.114);

    struct Case {
        const char* name;
        boost::any value;
        Node::MsgReturnType code;
        bool dirty;
    };
    // Repeating 0.01 reports no change. The three weights have defaults and getters, but
    // setRedWeight is not a message the model knows.
    const Case cases[] = {
        {"setDarkThreshold", boost::any(0.01), Node::MsgHandled, true},
        {"setDarkThreshold", boost::any(0.01), Node::MsgHandled, false},
        {"setLowThreshold", boost::any(0.1), Node::MsgHandled, true},
        {"setMidThreshold", boost::any(0.9), Node::MsgHandled, true},
        {"setHighThreshold", boost::any(0.85), Node::MsgHandled, true},  // out of order: accepted
        {"setHighThreshold", boost::any(1), Node::MsgInvalidData, false},
        {"setRedWeight", boost::any(0.5), Node::MsgUnknown, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeMsgResponse reply;
        model.processMsg(reply, NodeMessage(c.name, c.value));
        EXPECT_EQ(reply.getResult(), c.code);
        EXPECT_EQ(reply.isDataChanged(), c.dirty);
        if (c.code == Node::MsgUnknown)
            EXPECT_EQ(reply.getMsg(), "");
    }
    // The int 1 was refused, so the last accepted value stands.
    EXPECT_EQ(model.getHighThreshold(), 0.85);
    // Dark, low and mid are in order; high at 0.85 below mid at 0.9 is what makes this throw.
    EXPECT_EQ(colourtest::thrownText([&] { model.checkThresholds(); }),
              "thresholds (0.010000, 0.100000,0.900000,0.850000) are not monotone");
}

} // namespace
