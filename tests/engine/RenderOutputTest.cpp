/*
 * Checks the factory that turns a node's out port into a render output matching the port's data
 * type. Ports are filled by hand on a node without a graph, converted with createRenderOutput, and
 * then changed or destroyed to see what the output still holds. Value outputs must keep their own
 * copy, while an image output shares the pixels and keeps them alive. Types with no matching
 * output, and a null port, must give null.
 */
#include "engine/RenderOutput.h"

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include "engine/RenderOutputTestSupport.h"
#include "nodegraph/NodePortImg.h"
#include "nodegraph/NodePortTexture.h"
#include "nodegraph/NodePortValue.h"

namespace {

using outputtest::PortHolderNode;
using outputtest::RawPort;

Orvik::img<unsigned short> makeImage(int planes, int rows, int cols) {
    return Orvik::img<unsigned short>(planes, rows, cols, Orvik::ImgAlignment(64, 16, 0, 8, 1),
                                      Vexa::Memory::StandardMemAllocator());
}

// Gives a non-owning view of the output as the wanted class, or null if the pointer is empty or
// the object is of another class. The result is valid only as long as the unique_ptr keeps the
// object.
template <typename Output>
const Output* as(const std::unique_ptr<RenderOutput>& output) {
    return dynamic_cast<const Output*>(output.get());
}

// Every kind and value type the render outputs know, with the fields every output carries.
TEST(RenderOutput, EachSupportedPortTypeGivesItsOutputWithACopyOfTheValue) {
    PortHolderNode node(ElementIdHashedString("Histogram", "h1"));

    NodePortOutImg imagePort(&node, "out");
    imagePort.setImage(makeImage(3, 6, 10));
    NodePortOutTexture texturePort(&node, "tex", nullptr);
    RawPort<bool> boolPort(&node, "clipped", DataType(DataType::Value, DataType::Boolean), true);
    NodePortOutValue<double> doublePort(&node, "mean");
    doublePort.setValue(0.25);
    RawPort<std::vector<double>> vectorPort(&node, "levels", DataType(DataType::Value, DataType::DoubleVector),
                                            {1.0, 2.5});
    NodePortOutValue<PairVector> pairPort(&node, "curve");
    pairPort.setValue({{0.0, 1.0}, {0.5, 0.75}});
    NodePortOutValue<VariantValueTableData> tablePort(&node, "stats");
    VariantValueTableData table;
    table.setRowNames({"r1", "r2"});
    table.addColumn("a", std::vector<int>{1, 2});
    tablePort.setValue(table);

    // Builds the output and tests the fields that do not depend on its class, then hands ownership
    // back so that the value can be tested later. Metadata is compared by address: the output
    // refers to the port's own object, not to a copy. A null output is returned early, before
    // anything is read from it.
    const auto check = [&](NodePortOut* port, const DataType& type, const std::string& name) {
        std::unique_ptr<RenderOutput> output = createRenderOutput(port);
        EXPECT_NE(output, nullptr) << name;
        if (!output) return output;
        EXPECT_EQ(output->getNodeId().toString(), "ElementID(Histogram:h1)") << name;
        EXPECT_EQ(output->getPortName(), name);
        EXPECT_EQ(output->getDataType(), type) << name;
        EXPECT_EQ(output->getMetaData(), &port->getMetaData()) << name;
        return output;
    };

    const auto image = check(&imagePort, DataType(DataType::Image, 0), "out");
    const auto texture = check(&texturePort, DataType(DataType::Texture, 0), "tex");
    const auto boolean = check(&boolPort, DataType(DataType::Value, DataType::Boolean), "clipped");
    const auto number = check(&doublePort, DataType(DataType::Value, DataType::Double), "mean");
    const auto vector = check(&vectorPort, DataType(DataType::Value, DataType::DoubleVector), "levels");
    const auto pairs = check(&pairPort, DataType(DataType::Value, DataType::PairVector), "curve");
    const auto tableOut = check(&tablePort, DataType(DataType::Value, DataType::DataTable), "stats");

    // These casts prove which class the factory chose, and being ASSERTs they stop the test before
    // a null result is dereferenced below.
    ASSERT_NE(as<ImageRenderOutput>(image), nullptr);
    ASSERT_NE(as<TextureRenderOutput>(texture), nullptr);
    ASSERT_NE(as<BooleanRenderOutput>(boolean), nullptr);
    ASSERT_NE(as<DoubleRenderOutput>(number), nullptr);
    ASSERT_NE(as<DoubleVecRenderOutput>(vector), nullptr);
    ASSERT_NE(as<DoublePairVecRenderOutput>(pairs), nullptr);
    ASSERT_NE(as<DataTableRenderOutput>(tableOut), nullptr);

    EXPECT_TRUE(as<BooleanRenderOutput>(boolean)->getValue());
    EXPECT_EQ(as<DoubleRenderOutput>(number)->getValue(), 0.25);

    // Copies: changing the ports afterwards leaves the outputs as they were.
    vectorPort.value.push_back(9.0);
    pairPort.setValue({});
    // Even freeing the port's table must not reach the output, whose text is compared afterwards.
    tablePort.freeData();
    EXPECT_EQ(as<DoubleVecRenderOutput>(vector)->getValue(), (std::vector<double>{1.0, 2.5}));
    EXPECT_EQ(as<DoublePairVecRenderOutput>(pairs)->getValue(),
              (std::vector<std::pair<double, double>>{{0.0, 1.0}, {0.5, 0.75}}));
    // The header line starts with an empty cell above the row names, so column a with rows r1 and
    // r2 gives ";a", "r1;1" and "r2;2".
    EXPECT_EQ(as<DataTableRenderOutput>(tableOut)->getValue().toText(";"), ";a\nr1;1\nr2;2\n");
}

TEST(RenderOutput, ImageOutputSharesThePortImageAndKeepsItAlive) {
    PortHolderNode node(ElementIdHashedString("Viewer", "v"));
    // Declared before the inner block so that it outlives the port.
    std::unique_ptr<RenderOutput> output;
    const unsigned short* samples = nullptr;
    {
        NodePortOutImg port(&node, "out");
        port.setImage(makeImage(3, 4, 5));
        // Marks the very last sample: plane 2, row 3, column 4 of an image with 3 planes, 4 rows
        // and 5 columns.
        port.getImage()[2](3, 4) = 777;
        samples = &port.getImage()[2](3, 4);
        output = createRenderOutput(&port);
        // The port gives up its image here and is itself destroyed at the end of the block, so
        // from then on only the output can keep the samples alive.
        port.freeData();
    }
    const ImageRenderOutput* image = dynamic_cast<const ImageRenderOutput*>(output.get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getImage().numPlanes(), 3);
    EXPECT_EQ(image->getImage().width(), 5);
    EXPECT_EQ(image->getImage().height(), 4);
    // An equal address shows that the samples are shared; an equal value alone would also fit a
    // deep copy.
    EXPECT_EQ(&image->getImage()[2](3, 4), samples);
    EXPECT_EQ(image->getImage()[2](3, 4), 777);
}

TEST(RenderOutput, TypesWithoutARenderOutputGiveNone) {
    PortHolderNode node(ElementIdHashedString("Viewer", "v"));
    RawPort<std::vector<unsigned char>> bytes(&node, "bytes", DataType(DataType::Value, DataType::LargeVectorU8));
    RawPort<std::vector<unsigned short>> words(&node, "words", DataType(DataType::Value, DataType::LargeVectorU16));
    // The int payload has nothing to do with the declared type; what this test varies is the
    // DataType, which must lead to null here.
    RawPort<int> histogram(&node, "histogram", DataType(DataType::Value, DataType::Histogram));
    RawPort<int> invalid(&node, "invalid", DataType(DataType::Value, DataType::InvalidValue));
    RawPort<int> otherKind(&node, "other", DataType(3, 0));
    for (NodePortOut* port : std::vector<NodePortOut*>{&bytes, &words, &histogram, &invalid, &otherKind}) {
        EXPECT_EQ(createRenderOutput(port), nullptr) << port->getName();
    }
    EXPECT_EQ(createRenderOutput(nullptr), nullptr);
}

}  // namespace
