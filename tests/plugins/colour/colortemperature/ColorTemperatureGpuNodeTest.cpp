/*
 * Checks the GPU node's messages without drawing, then draws the same pixels with the GPU and the
 * CPU node and compares the results. The CPU node serves as the reference, so a change to the
 * arithmetic of one node has to be matched in the other.
 */
#include <gtest/gtest.h>

#include <limits>

#include "plugins/colour/colorbalance/ColourNodeRun.h"
#include "plugins/colour/colortemperature/ColorTemperatureCpuNode.h"
#include "plugins/colour/colortemperature/ColorTemperatureGpuNode.h"

namespace {

TEST(ColorTemperatureGpuNode, MessagesAndDisable) {
    // Messages are handled without a GL context, so this test does not ask for one.
    GlContextSource source;
    ColorTemperatureGpuNode node(ElementIdHashedString("ColorTemperature", "g"), &source);
    node.outPort().setDirty(false);
    EXPECT_TRUE(node.receiveMsg(NodeMessage("setColorTemperature", boost::any(2050.0))).isDataChanged());
    EXPECT_TRUE(node.outPort().isDirty());
    // 2050 K lies halfway between two records, which gives green (1.0421 + 1.0) / 2.
    EXPECT_DOUBLE_EQ(node.getParameters().getFactors()[1], 1.02105);
    const NodeMsgResponse reply =
        node.receiveMsg(NodeMessage("setColorTemperature", boost::any(std::numeric_limits<double>::infinity())));
    EXPECT_EQ(reply.getResult(), Node::MsgInvalidData);
    // This text ends with a full stop while the CPU node's does not; both are compared in full.
    EXPECT_EQ(reply.getMsg(), "ElementID(ColorTemperature:g): cannot process message: color temperature inf is "
                              "not a finite number.");
    EXPECT_EQ(node.getParameters().getTemperature(), 2050.0);
    EXPECT_EQ(node.receiveMsg(NodeMessage("setImageDataOffsetValue", boost::any(std::string("16")))).getResult(),
              Node::MsgInvalidData);
    EXPECT_EQ(node.receiveMsg(NodeMessage("disable", boost::any(true))).getResult(), Node::MsgHandled);
    EXPECT_TRUE(node.isDisabled());
}

// Within one sample step: the texture store rounds the float result, the CPU truncates x + 0.5.
TEST(ColorTemperatureGpuNode, AgreesWithTheCpuWithinOneAndWritesAlphaOne) {
    COLOURTEST_REQUIRE_GL();
    // The samples cover values below the offset of 256, the offset itself, and values that pass
    // 65535 once scaled. The fourth sample of each pixel is 9, so finding 65535 there afterwards
    // shows that alpha is written and not copied.
    const colourtest::Pixels pixels = colourtest::makePixels(
        {{1000, 60000, 300, 9}, {0, 65535, 20000, 9}, {256, 256, 256, 9}, {40000, 123, 7777, 9}, {17, 30000, 100, 9}});
    colourtest::TextureSource source(colourtest::gpuSource());
    ColorTemperatureGpuNode gpu(ElementIdHashedString("ColorTemperature", "g"), colourtest::gpuSource());
    ColorTemperatureCpuNode cpu(ElementIdHashedString("ColorTemperature", "c"), colourtest::engineAlignment(),
                                colourtest::heap());
    // Both nodes are kept for all three temperatures, so the later rounds also show that a new
    // temperature replaces the factors of the last one.
    for (const double kelvin : {3200.0, 5650.0, 11000.0}) {
        SCOPED_TRACE(kelvin);
        std::vector<uint16_t> rendered;
        EXPECT_LE(colourtest::gpuCpuDifference(gpu, cpu, source, pixels,
                                               {NodeMessage("setColorTemperature", boost::any(kelvin)),
                                                NodeMessage("setImageDataOffsetValue", boost::any(256))},
                                               3, &rendered),
                  1);
        EXPECT_EQ(rendered.at(3), 65535);
    }
}

} // namespace
