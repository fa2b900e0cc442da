/*
 * Checks the method setting that the debayer nodes have in common: the table between names and
 * numbers, the replies to the DebayerMethod message, and two GPU compute functions that report an
 * error. The messages go straight to processMsg through sendTo, so neither images nor a GL context
 * are needed.
 */
#include "plugins/bayer/debayer/DebayerNodeBase.h"

#include <gtest/gtest.h>

#include <string>

#include "gl/Texture.h"

namespace {

const ElementIdHashedString kId("debayering", "db");

NodeMsgResponse sendTo(DebayerNodeBase& base, const std::string& name, const boost::any& value) {
    NodeMsgResponse reply;
    base.processMsg(NodeMessage(name, value), reply);
    return reply;
}

TEST(DebayerNodeBase, MethodTableByNumber) {
    // The position in this array is the method's number.
    const char* const names[] = {"K30",           "NearestRel",      "NearestRelFast",  "NearestRel-12bit-orig",
                                 "Bilinear",      "Separate",        "AMC-VEXA-1A",     "AMC-VEXA-1B",
                                 "AMC-VEXA-mix-1A", "AMC-VEXA-mix-1B", "AMC-VEXA-mix-1C", "AMC-VEXA-sharp",
                                 "AMC-VEXA-hw",   "HighSpeedA",      "VerySimple"};
    DebayerNodeBase base(kId);
    EXPECT_EQ(0, base.getMethod());
    // Counts down because a fresh base is already at 0: starting with K30 would change nothing,
    // and the check of isDataChanged would fail.
    for (int i = 14; i >= 0; --i) {
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(names[i], DebayerNodeBase::methodName(i));
        const NodeMsgResponse reply = sendTo(base, "DebayerMethod", std::string(names[i]));
        EXPECT_EQ(Node::MsgHandled, reply.getResult());
        EXPECT_TRUE(reply.isDataChanged());
        EXPECT_EQ(i, base.getMethod());
    }
    EXPECT_EQ(13, DebayerNodeBase::methodNumber("HighSpeedA"));
    EXPECT_EQ(14, DebayerNodeBase::methodNumber("VerySimple"));
    // 15 is one past the last method, and null says that there is no such number.
    EXPECT_EQ(nullptr, DebayerNodeBase::methodName(15));
}

TEST(DebayerNodeBase, RepliesAndRefusals) {
    DebayerNodeBase base(kId);
    // Sets method 5 first, so that the next message is a true repeat.
    sendTo(base, "DebayerMethod", std::string("Separate"));
    NodeMsgResponse reply = sendTo(base, "DebayerMethod", std::string("Separate"));
    EXPECT_EQ(Node::MsgHandled, reply.getResult());
    EXPECT_FALSE(reply.isDataChanged());

    reply = sendTo(base, "DebayerMethod", std::string("bilinear"));
    EXPECT_EQ(Node::MsgInvalidData, reply.getResult());
    EXPECT_EQ("ElementID(debayering:db): cannot process message: invalid debayer method 'bilinear'", reply.getMsg());
    EXPECT_EQ(5, base.getMethod());

    // 4 is the number of Bilinear, but the message takes a method by name and not by number.
    reply = sendTo(base, "DebayerMethod", 4);
    EXPECT_EQ(Node::MsgInvalidData, reply.getResult());
    EXPECT_NE(std::string::npos, reply.getMsg().find("invalid data type"));
    EXPECT_EQ(5, base.getMethod());

    reply = sendTo(base, "threshold", 3);
    EXPECT_EQ(Node::MsgUnknown, reply.getResult());
    EXPECT_EQ("ElementID(debayering:db): unknown message type 'threshold'", reply.getMsg());
}

TEST(DebayerNodeBase, GpuComputeFormsFail) {
    ErrorValue a, b;
    // Built on a null context source, which is enough here because both functions fail and leave
    // the output texture invalid.
    kelmo::Texture out(nullptr), in(nullptr);
    EXPECT_EQ("DebayerNearestRelCuda not yet implemented", DebayerNearestRelCuda(a, out, in).getMsg());
    EXPECT_EQ("Compiled without CUDA", DebayerBilinearCuda(b, out, in).getMsg());
    EXPECT_FALSE(out.isValid());
    // The error is returned and also stored in the argument passed in.
    EXPECT_TRUE(a.isError());
}

} // namespace
