/*
 * Tests the colour matrix on its CPU and GPU nodes, from messages to finished samples. The CPU
 * tests cover replies, the shortcut for an identity matrix, work split over threads, and the error
 * for too few planes. The GPU tests read the generated shader source as well as the rendered
 * texture, and use a CPU node as the reference. A fresh node holds the identity matrix, which
 * several tests rely on.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "plugins/colour/colorbalance/ColourNodeRun.h"
#include "plugins/colour/colormatrix/ColorMatrixCpuNode.h"
#include "plugins/colour/colormatrix/ColorMatrixGpuNode.h"
#include "plugins/colour/colormatrix/ColorMatrixKernel.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

using colourtest::planeSamples;

// The caller owns the node. Each run takes a new one, so coefficients and thread settings do not
// carry over.
std::unique_ptr<ColorMatrixCpuNode> cpuNode() {
    return std::unique_ptr<ColorMatrixCpuNode>(new ColorMatrixCpuNode(
        ElementIdHashedString("ColorMatrix", "m"), colourtest::engineAlignment(), colourtest::heap()));
}

TEST(ColorMatrixNodeBase, MessagesOfTheCpuNode) {
    std::unique_ptr<ColorMatrixCpuNode> node = cpuNode();
    // The cases run in order on one node. Setting set00 to 1.0 changes nothing because the
    // identity already holds it, while the first 0.5 for set01 does change the matrix.
    const std::vector<colourtest::MessageCase> cases = {
        {"set00", boost::any(1.0), Node::MsgHandled, false, ""},
        {"set01", boost::any(0.5), Node::MsgHandled, true, ""},
        {"set01", boost::any(0.5), Node::MsgHandled, false, ""},
        {"set22", boost::any(2), Node::MsgInvalidData, false,
         "ElementID(ColorMatrix:m): invalid data type int in message 'set22' ("},
        {"setImageDataOffsetValue", boost::any(256), Node::MsgHandled, true, ""},
        {"setImageDataOffsetValue", boost::any(256.0), Node::MsgInvalidData, false, "ElementID(ColorMatrix:m): invalid"},
        {"setNumCpuThreads", boost::any(2), Node::MsgHandled, true, ""},
        {"setThreadingModel", boost::any(std::string("x")), Node::MsgInvalidData, false,
         "ElementID(ColorMatrix:m): cannot process message: invalid threading model 'x'"},
        {"setGamma", boost::any(1.0), Node::MsgUnknown, false,
         "ElementID(ColorMatrix:m): unknown message type 'setGamma'"},
        {"disable", boost::any(true), Node::MsgHandled, true, ""},
    };
    colourtest::expectReplies(*node, cases);
    EXPECT_EQ(node->coefficient(0, 1), 0.5);
    // The int sent to set22 was refused, so the identity's 1.0 is still there.
    EXPECT_EQ(node->coefficient(2, 2), 1.0);
    EXPECT_EQ(node->getImageDataOffset(), 256);
    EXPECT_EQ(node->getThreadSettings().getThreadCount(), 2);
    EXPECT_TRUE(node->isDisabled());
}


TEST(ColorMatrixCpuNode, IdentityComputesNothing) {
    colourtest::CaptureOutput& log = colourtest::capture();
    for (const bool copyMark : {true, false}) {
        std::unique_ptr<ColorMatrixCpuNode> node = cpuNode();
        // An offset alone must not start the computation, since taking it off and adding it back
        // around an identity changes no sample.
        node->receiveMsg(NodeMessage("setImageDataOffsetValue", boost::any(256)));
        const colourtest::CpuFrame run = colourtest::runCpuFrame(*node, colourtest::makeImage(1, 2, {{1, 2}, {3, 4}, {5, 6}, {7, 8}}), copyMark);
        ASSERT_EQ(run.error, "<nothing thrown>");
        // With copyMark the samples arrive in a new buffer; without it the output shares the
        // input's buffer. The contents are equal either way.
        EXPECT_EQ(run.output[0].data() == run.input[0].data(), !copyMark);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(planeSamples(run.output, p), planeSamples(run.input, p));
    }
    // This line is logged when the matrix is really applied, so its absence shows that both runs
    // took the shortcut.
    EXPECT_FALSE(log.has(" DBG: ", "ColorMatrixCpuNode processing"));
}

TEST(ColorMatrixCpuNode, StripedMatrixAndFurtherPlanesCarried) {
    colourtest::CaptureOutput& log = colourtest::capture();
    const int rows = 5, cols = 3;
    std::vector<std::vector<uint16_t>> planes(4);
    // All 60 samples differ and the largest is 22781, so a row or plane put in the wrong place
    // cannot go unnoticed and nothing wraps at 16 bits.
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < rows * cols; ++i)
            planes[static_cast<size_t>(p)].push_back(static_cast<uint16_t>(100 + 977 * i + 3001 * p));
    // In place, a pixel's three inputs must all be read before its first output is written, or the
    // later rows of the matrix would mix in changed values.
    for (const bool copyMark : {true, false}) {
        SCOPED_TRACE(copyMark ? "new image" : "in place");
        std::unique_ptr<ColorMatrixCpuNode> node = cpuNode();
        const double m[9] = {1.2, -0.1, -0.1, -0.2, 1.3, -0.1, 0.0, -0.4, 1.4};
        for (int i = 0; i < 9; ++i)
            node->receiveMsg(NodeMessage(ColorMatrixMessages::kSetCoefficient[i], boost::any(m[i])));
        node->receiveMsg(NodeMessage("setImageDataOffsetValue", boost::any(256)));
        // Five rows do not divide evenly among three threads, so stripes of unequal size are
        // covered.
        node->receiveMsg(NodeMessage("setNumCpuThreads", boost::any(3)));
        const Orvik::img<unsigned short> image = colourtest::makeImage(rows, cols, planes);
        // Starts as a copy of the input because applyColourMatrix writes three planes only; plane
        // 3 then holds what the node has to carry over.
        Orvik::img<unsigned short> expected = colourtest::makeImage(rows, cols, planes);
        colour::Matrix3 m3;
        // Coefficients are numbered row by row: i = 5 is row 1, column 2.
        for (int i = 0; i < 9; ++i)
            m3.m[i / 3][i % 3] = m[i];
        // Computed in one call over all rows and before the node runs, so it depends neither on
        // the striping nor on what an in-place run does to the input.
        colour::applyColourMatrix(image, expected, 0, rows, m3, 256);
        const colourtest::CpuFrame run = colourtest::runCpuFrame(*node, image, copyMark);
        ASSERT_EQ(run.error, "<nothing thrown>");
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(planeSamples(run.output, p), planeSamples(expected, p)) << p;
    }
    // The logged size is planes x rows x columns.
    EXPECT_TRUE(log.has(" DBG: ", "ColorMatrixCpuNode processing 4x5x3  data offset 256"));
}

TEST(ColorMatrixCpuNode, TooFewPlanesFailTheFrame) {
    std::unique_ptr<ColorMatrixCpuNode> node = cpuNode();
    // The node still holds the identity, so this error also shows that the planes are checked even
    // when no matrix would be computed.
    const colourtest::CpuFrame run = colourtest::runCpuFrame(*node, colourtest::makeImage(1, 1, {{1}, {2}}), true);
    EXPECT_EQ(run.error,
              "Processing failed in node ElementID(ColorMatrix:m)\n  - Minimum 3 color channels required (input image "
              "has only 2)");
}

TEST(ColorMatrixGpuNode, MatrixTextAndSource) {
    Orvik::matrix<double> m(3, 3, colourtest::engineAlignment(), *colourtest::heap());
    const double values[9] = {1.0, 0.1234567, 0.0, -2.0, 1e-7, 0.5, 100000.0, 1234567.0, 1.0};
    for (int i = 0; i < 9; ++i)
        m(i / 3, i % 3) = values[i];
    // Numbers carry six significant digits, so 0.1234567 is shortened and 1234567 switches to
    // exponent form. Rows are parted by a newline with none at the end.
    EXPECT_EQ(colourframe::matrixText(m), "1 0.123457 0\n-2 1e-07 0.5\n100000 1.23457e+06 1");
}

TEST(ColorMatrixGpuNode, RendersLikeTheCpuAndRebuildsOnlyForCoefficients) {
    COLOURTEST_REQUIRE_GL();
    const int w = 5, h = 2;
    std::vector<uint16_t> interleaved;
    for (int i = 0; i < w * h * 3; ++i)
        interleaved.push_back(static_cast<uint16_t>((i * 7919u + 300u) % 60000u));
    colourtest::TextureSource source(colourtest::gpuSource());
    source.upload(w, h, 3, interleaved);
    ColorMatrixGpuNode node(ElementIdHashedString("ColorMatrix", "g"), colourtest::gpuSource());
    node.inPort().connect(&source.out());

    // The identity is rendered too, with the identity written into the source.
    node.process(nullptr, nullptr);
    // In GLSL, vColor *= M multiplies a row vector by M, and mat3 takes its values column by
    // column. The coefficients can therefore be listed row by row without transposing.
    EXPECT_NE(node.getSource().find("vColor *= mat3(1.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,1.0);"), std::string::npos)
        << node.getSource();
    EXPECT_EQ(colourtest::readBack(node.outPort().getTexture()), interleaved);

    const double m[9] = {1.2, -0.1, -0.1, -0.2, 1.3, -0.1, 0.1234567, -0.4, 1.4};
    std::vector<NodeMessage> messages;
    for (int i = 0; i < 9; ++i)
        messages.emplace_back(ColorMatrixMessages::kSetCoefficient[i], boost::any(m[i]));
    std::vector<std::vector<uint16_t>> pixels;
    for (int x = 0; x < w * h; ++x)
        pixels.push_back({interleaved[static_cast<size_t>(3 * x)], interleaved[static_cast<size_t>(3 * x + 1)],
                          interleaved[static_cast<size_t>(3 * x + 2)]});
    ColorMatrixCpuNode cpu(ElementIdHashedString("ColorMatrix", "c"), colourtest::engineAlignment(), colourtest::heap());
    // The comparison uploads the same ten pixels as a 10 x 1 texture and connects the node to this
    // source in place of the 5 x 2 one.
    colourtest::TextureSource row(colourtest::gpuSource());
    // The message list grows: the second round sends offset 0 and then 256, and the last one
    // counts. The coefficients are sent again unchanged.
    for (const int offset : {0, 256}) {
        SCOPED_TRACE(offset);
        messages.emplace_back("setImageDataOffsetValue", boost::any(offset));
        // Float arithmetic and the driver's rounding to 16 bits: one code value apart at most.
        EXPECT_LE(colourtest::gpuCpuDifference(node, cpu, row, colourtest::makePixels(pixels), messages, 3), 1);
        // The source holds six decimals, so 0.1234567 becomes 0.123457. At full scale that shifts
        // a sample by about 0.02, well within the step allowed above.
        EXPECT_NE(node.getSource().find("mat3(1.200000,-0.100000,-0.100000,-0.200000,1.300000,-0.100000,0.123457,"),
                  std::string::npos);
    }
    // A repeated coefficient neither dirties nor changes the source.
    EXPECT_FALSE(node.receiveMsg(NodeMessage("set00", boost::any(1.2))).isDataChanged());
    // The nine coefficients did change the matrix earlier, so a false flag here means that
    // rendering has taken the change in and cleared it.
    EXPECT_FALSE(node.matrixChanged());
}

TEST(ColorMatrixGpuNode, TwoPlaneTextureFails) {
    COLOURTEST_REQUIRE_GL();
    colourtest::TextureSource source(colourtest::gpuSource());
    // The texture is two pixels wide and one high, with a single plane.
    source.upload(2, 1, 1, {1, 2});
    ColorMatrixGpuNode node(ElementIdHashedString("ColorMatrix", "g"), colourtest::gpuSource());
    node.inPort().connect(&source.out());
    // The GPU node ends the first line of its error with a full stop and the CPU node does not, so
    // the two expected texts cannot be shared.
    EXPECT_EQ(colourtest::thrownText([&] { node.process(nullptr, nullptr); }),
              "Processing failed in node ElementID(ColorMatrix:g).\n  - Minimum 3 color channels required (input "
              "image has only 1)");
}

} // namespace
