/*
 * An image out port holds the image, and an in port reads that same object through its link.
 * Setting an image shares its planes and marks the port clean, while freeing it empties the image
 * but leaves the object in place, so the address given by getData() stays the same.
 */
#include <gtest/gtest.h>

#include "nodegraph/NodePortImg.h"
#include "nodegraph/support/NodeTestSupport.h"

namespace {

using nodetest::InvertCpuNode;

TEST(NodePortOutImg, SetImageSharesThePlanesAndClearsDirty) {
    InvertCpuNode node("N", false, DataAccessReadOnly);
    NodePortOutImg out(&node, "o");
    EXPECT_TRUE(out.isDirty());
    EXPECT_EQ(out.getImage().numPlanes(), 0);
    // Even before an image is set, the data pointer is not null; it leads to an image without
    // planes.
    EXPECT_EQ(out.getData(), &out.getImage());

    const Orvik::img<unsigned short> image = nodetest::makeImage(3, 4, 5);
    out.setImage(image);
    EXPECT_FALSE(out.isDirty());
    ASSERT_EQ(out.getImage().numPlanes(), 3);
    // Equal plane addresses show that no pixels were copied, so the source image and the port
    // refer to the same memory.
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(nodetest::planeData(out.getImage(), p), nodetest::planeData(image, p));
}

TEST(NodePortOutImg, FreeDataEmptiesTheImageAndReportsTrue) {
    InvertCpuNode node("N", false, DataAccessReadOnly);
    NodePortOutImg out(&node, "o");
    out.setImage(nodetest::makeImage(1, 2, 2));
    EXPECT_TRUE(out.freeData());
    EXPECT_EQ(out.getImage().numPlanes(), 0);
    EXPECT_EQ(out.getImage().width(), 0);
    // The port's image still is the data the port hands out.
    EXPECT_EQ(out.getData(), &out.getImage());
}

TEST(NodePortInImg, ReadsTheConnectedImage) {
    InvertCpuNode node("N", false, DataAccessReadOnly);
    NodePortOutImg out(&node, "o");
    NodePortInImg in(&node, "i");
    EXPECT_EQ(in.getDataType(), DataType(DataType::Image));
    out.setImage(nodetest::makeImage(1, 2, 3, 7));
    in.connect(&out);
    EXPECT_EQ(&in.getImage(), &out.getImage());
    // The sum is 109 and starts from the 7 given to makeImage as its last argument.
    EXPECT_EQ(nodetest::sampleAt(in.getImage(), 0, 1, 2), 7 + 100 + 2);
}

} // namespace
