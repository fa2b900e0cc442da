#pragma once
// Message tables for the curve node base tests: each case sends one value to a fresh node whose
// flags are cleared and checks the stored value, the reply and the flags; the same value sent
// again must change nothing.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <boost/any.hpp>

#include "nodegraph/Node.h"

namespace nodetest {

template <typename Base>
NodeMsgResponse send(Base& node, const std::string& name, const boost::any& value) {
    NodeMsgResponse reply;
    return node.processMsg(reply, NodeMessage(name, value));
}

template <typename Probe>
struct MessageCase {
    const char* name;
    boost::any value;
    std::function<bool(const Probe&)> stored;
    bool preset;  // expected presetDirty afterwards
    bool custom;  // expected customDirty afterwards
};

// Probe: default-constructible, clearFlags(), isPresetDirty(), isCustomDirty().
template <typename Probe>
void expectMessageTable(const std::vector<MessageCase<Probe>>& cases) {
    for (const MessageCase<Probe>& c : cases) {
        Probe node;
        node.clearFlags();
        NodeMsgResponse reply = send(node, c.name, c.value);
        EXPECT_EQ(reply.getResult(), Node::MsgHandled) << c.name;
        EXPECT_TRUE(reply.isDataChanged()) << c.name;
        EXPECT_TRUE(c.stored(node)) << c.name;
        EXPECT_EQ(node.isPresetDirty(), c.preset) << c.name;
        EXPECT_EQ(node.isCustomDirty(), c.custom) << c.name;
        node.clearFlags();
        reply = send(node, c.name, c.value);
        EXPECT_EQ(reply.getResult(), Node::MsgHandled) << c.name;
        EXPECT_FALSE(reply.isDataChanged()) << c.name << " sent again";
        EXPECT_FALSE(node.isPresetDirty() || node.isCustomDirty()) << c.name << " sent again";
    }
}

// The code-2 reply of a value of the wrong type.
inline std::string invalidTypeText(const ElementIdHashedString& id, const std::string& held, const std::string& name) {
    return id.toString() + ": invalid data type " + held + " in message '" + name + "' (" + boost::bad_any_cast().what() +
           ").";
}

}  // namespace nodetest
