#pragma once
// Fixtures of the debayer node tests: a source node handing on a mosaic, small mosaics with
// repeatable content and a node run.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/MemoryManager.h"
#include "nodegraph/NodeImgProcRoot.h"
#include "plugins/bayer/debayer/NodeImgProcDeBayering.h"

namespace debayertest {

using Image16 = Orvik::img<unsigned short>;

inline const Vexa::Memory::MemAllocator* heap() {
    static const Vexa::Memory::StandardMemAllocator allocator;
    return &allocator;
}
inline Orvik::ImgAlignment alignment() { return Orvik::ImgAlignment(64, 16, 0, 8, 1); }

class ImageSource : public NodeImgProcRootMonadic {
public:
    explicit ImageSource(const Image16& image)
        : NodeImgProcRootMonadic(ElementIdHashedString("Source", "src"), alignment(), heap()) {
        getOutPortAt(0)->setImage(image);
        getOutPortAt(0)->getMetaData().setMetaDatum(new MetaDatum("frame", 7));
    }
    void process(NodePortOut*, FrameInfo*) override {}
    void onInputManagerSet() override {}
    bool hasNewInput() override { return false; }
    NodePortOutImg& out() { return *getOutPortAt(0); }
};

// A one-plane mosaic of value(y, x).
inline Image16 mosaic(int rows, int cols, const std::function<int(int, int)>& value) {
    Image16 image(1, rows, cols, alignment(), *heap());
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            image[0](y, x) = static_cast<unsigned short>(value(y, x));
    return image;
}

// Repeatable texture with edges in both directions, samples below limit.
inline Image16 texturedMosaic(int rows, int cols, int limit, unsigned seed = 1) {
    return mosaic(rows, cols, [=](int y, int x) {
        unsigned h = static_cast<unsigned>(y * 7919 + x * 104729) * 2654435761u + seed * 97u;
        h ^= h >> 13;
        const int base = ((x / 5 + y / 3) % 2) ? limit / 2 : limit / 8;
        return static_cast<int>((base + h % static_cast<unsigned>(limit / 4)) % static_cast<unsigned>(limit));
    });
}

inline Image16 copyOf(const Image16& src) {
    Image16 image(src.numPlanes(), src.height(), src.width(), alignment(), *heap());
    for (int p = 0; p < src.numPlanes(); ++p)
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x)
                image[p](y, x) = src[p](y, x);
    return image;
}

inline std::vector<uint16_t> samples(const Image16& image) {
    std::vector<uint16_t> v;
    for (int p = 0; p < image.numPlanes(); ++p)
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                v.push_back(image[p](y, x));
    return v;
}

// Sends name = value and expects a handled reply.
template <typename T>
void send(Node& node, const std::string& name, const T& value) {
    const NodeMsgResponse reply = node.receiveMsg(NodeMessage(name, boost::any(value)));
    if (reply.getResult() != Node::MsgHandled)
        throw ErrorValue("message %s refused: %s", name.c_str(), reply.getMsg().c_str());
}

// Runs a fresh node with the given messages on a copy of input and returns a copy of its output.
inline Image16 runNode(const Image16& input, const std::function<void(NodeImgProcDeBayering&)>& configure) {
    ImageSource source(copyOf(input));
    NodeImgProcDeBayering node(ElementIdHashedString("debayering", "db"), alignment(), heap());
    configure(node);
    node.inPort().connect(&source.out());
    node.process(nullptr, nullptr);
    return copyOf(node.outPort().getImage());
}

// The message of the ErrorValue that f throws, or "<nothing thrown>".
inline std::string thrownText(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErrorValue& e) {
        return e.getMsg();
    }
    return "<nothing thrown>";
}

} // namespace debayertest
