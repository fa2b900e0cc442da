/*
 * Builds the inputs of the colour node tests and runs nodes on them. Tables of samples become
 * images through makeImage and come back through planeSamples, both in reading order. ImageSource
 * and TextureSource put such data on an out port, and runCpuFrame connects a source, processes one
 * frame and records either the output or the error text.
 */
#include "plugins/colour/support/ColourTestSupport.h"

#include <gtest/gtest.h>

namespace colourtest {

// The allocator is built on the first call and shared by later ones, so its address stays valid
// between tests.
const Vexa::Memory::MemAllocator* heap() {
    static const Vexa::Memory::StandardMemAllocator allocator;
    return &allocator;
}

Orvik::img<unsigned short> makeImage(int rows, int cols, const std::vector<std::vector<uint16_t>>& planes) {
    Orvik::img<unsigned short> image(static_cast<int>(planes.size()), rows, cols, engineAlignment(), *heap());
    // Sample (r, c) is entry r * cols + c: with 3 columns, row 1, column 2 reads entry 5. A plane
    // with too few samples makes at() throw.
    for (size_t p = 0; p < planes.size(); ++p)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                image[static_cast<int>(p)](r, c) = planes[p].at(static_cast<size_t>(r * cols + c));
    return image;
}

std::vector<uint16_t> planeSamples(const Orvik::img<unsigned short>& image, int plane) {
    std::vector<uint16_t> out;
    for (int r = 0; r < image.height(); ++r)
        for (int c = 0; c < image.width(); ++c)
            out.push_back(image[plane](r, c));
    return out;
}

ImageSource::ImageSource(const Orvik::img<unsigned short>& image)
    : NodeImgProcRootMonadic(ElementIdHashedString("Source", "src"), engineAlignment(), heap()) {
    getOutPortAt(0)->setImage(image);
    getOutPortAt(0)->getMetaData().setMetaDatum(new MetaDatum("frame", 7));
}

TextureSource::TextureSource(GlContextSource* source)
    : NodeGpuProcKadic(0, 1, ElementIdHashedString("TexSource", "t"), source) {}

void TextureSource::upload(int width, int height, int planes, const std::vector<uint16_t>& samples) {
    kelmo::Texture texture(getContextSource());
    const ErrorValue err = korvanetest::uploadRectangleTexture(texture, width, height, planes, samples);
    // A failed assertion leaves only upload, before the port gets a texture; the calling test goes
    // on.
    ASSERT_FALSE(err.isError()) << err.getMsg();
    getOutPortAt(0)->setTexture(texture);
    getOutPortAt(0)->getMetaData().setMetaDatum(new MetaDatum("frame", 7));
}

CpuFrame runCpuFrame(NodeImgProcMonadic& node, const Orvik::img<unsigned short>& image, bool copyMark) {
    CpuFrame run;
    run.input = image;
    run.source = std::make_shared<ImageSource>(image);
    node.inPort().connect(&run.source->out());
    node.inPort().setCopyMark(copyMark);
    run.error = thrownText([&] { node.process(nullptr, nullptr); });
    // After an error the output stays a default-constructed image.
    if (run.error == "<nothing thrown>")
        run.output = node.outPort().getImage();
    return run;
}

void expectReplies(Node& node, const std::vector<MessageCase>& cases) {
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const NodeMsgResponse reply = node.receiveMsg(NodeMessage(c.name, c.value));
        EXPECT_EQ(reply.getResult(), c.code);
        EXPECT_EQ(reply.isDataChanged(), c.dirty);
        // rfind from position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(reply.getMsg().rfind(c.textStart, 0), 0u) << reply.getMsg();
    }
}

std::string thrownText(const std::function<void()>& f) {
    try {
        // Only ErrorValue is turned into text; other exceptions pass through to the caller.
        f();
    } catch (const ErrorValue& e) {
        return e.getMsg();
    }
    return "<nothing thrown>";
}

} // namespace colourtest
