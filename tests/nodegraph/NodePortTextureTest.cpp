/*
 * A texture out port holds a handle tied to the context source given at construction, and a linked
 * in port reads that same handle.
 */
#include <gtest/gtest.h>

#include "nodegraph/NodePortTexture.h"
#include "nodegraph/support/NodeTestSupport.h"

namespace {

using nodetest::InvertCpuNode;

// Handles only: no GL object is made, so no context is needed.
TEST(NodePortOutTexture, HoldsAHandleOfTheContextSourceAndKeepsItOnFree) {
    InvertCpuNode node("N", false, DataAccessReadOnly);
    GlContextSource source;
    NodePortOutTexture out(&node, "o", &source);
    EXPECT_EQ(out.getDataType(), DataType(DataType::Texture));
    EXPECT_EQ(out.getTexture().getContext(), &source);
    EXPECT_EQ(out.getData(), &out.getTexture());
    // The handle is kept, and false reports that nothing was given up. The port is still dirty
    // afterwards because no texture was ever set, not because of this call.
    EXPECT_FALSE(out.freeData());
    EXPECT_TRUE(out.isDirty());
}

TEST(NodePortOutTexture, SetTextureClearsDirty) {
    InvertCpuNode node("N", false, DataAccessReadOnly);
    GlContextSource source;
    NodePortOutTexture out(&node, "o", &source);
    NodePortInTexture in(&node, "i");
    kelmo::Texture texture(&source);
    out.setTexture(texture);
    EXPECT_FALSE(out.isDirty());
    in.connect(&out);
    // The in port refers to the handle inside the out port, not to the local texture passed to
    // setTexture().
    EXPECT_EQ(&in.getTexture(), &out.getTexture());
}

} // namespace
