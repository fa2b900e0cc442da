/*
 * Takes the frame parameters by message and, on each run, wraps the caller's buffer in plane
 * matrices that leave as one image. receiveMsg() stores values through ImageInputNodeBase without
 * range checks, so process() and publishFrame() check them before anything is mapped. Pointer,
 * width and height must have been set before a run, since their initial zeros are refused.
 */
#include "plugins/scaling/input/ImageInputCpuNode.h"

#include <cstdint>

#include "imagelib/Img.h"
#include "imagelib/Matrix.h"

namespace {

// Samples per plane must stay below these (one plane, three planes), so that every byte offset and
// size of the mapping is representable for the image library.
constexpr int64_t kMaxSamplesOnePlane = int64_t(1) << 31;
constexpr int64_t kMaxSamplesThreePlanes = int64_t(1) << 30;

} // namespace

ImageInputCpuNode::ImageInputCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                     const Vexa::Memory::MemAllocator* allocator)
    : NodeImgProcRootMonadic(id, alignment, allocator), ImageInputNodeBase(id) {}

ImageInputCpuNode::~ImageInputCpuNode() {}

void ImageInputCpuNode::onInputManagerSet() {}

bool ImageInputCpuNode::hasNewInput() {
    return false;
}

NodeMsgResponse ImageInputCpuNode::receiveMsg(const NodeMessage& msg) {
    NodeMsgResponse reply = ImageInputNodeBase::receiveMsg(msg);
    if (reply.isDataChanged()) {
        getOutPortAt(0)->setDirty(true);
        return reply;
    }
    // Only unknown names go on to the root base; a value of the wrong type is answered here with
    // the error reply.
    if (reply.getResult() == Node::MsgUnknown)
        return NodeImgProcRoot::receiveMsg(msg);
    return reply;
}

void ImageInputCpuNode::process(NodePortOut* port, FrameInfo* frameInfo) {
    try {
        if (getWidth() == 0 || getHeight() == 0 || getImageData() == nullptr)
            throw ErrorValue("ImageInputCpuNode not parameterised correctly! At least one parameter is zero.");
        // A negative size would map rows outside the caller's buffer.
        if (getWidth() < 0 || getHeight() < 0)
            throw ErrorValue("ImageInputCpuNode not parameterised correctly! Width (%d) and height (%d) must be "
                             "positive.",
                             getWidth(), getHeight());
        Node::process(port, frameInfo);
        publishFrame();
    } catch (ErrorValue& e) {
        // The text is copied first because it is an argument of the very call that changes e.
        const std::string cause = e.getMsg();
        e.prependMsg("Processing failed in node %s: %s", getId().toString().c_str(), cause.c_str());
        // The bare throw passes on the same exception object, including the text just prepended
        // through the reference.
        throw;
    }
}

void ImageInputCpuNode::publishFrame() {
    const int planes = getColorPlanes();
    if (planes != 1 && planes != 3)
        throw ErrorValue("ImageInputCpuNode not parameterised correctly! Incorrect Number of color planes.");
    // Widening before the multiplication avoids int overflow: 65536 x 65536 gives 2^32 here and is
    // refused below.
    const int64_t samples = static_cast<int64_t>(getWidth()) * getHeight();
    // The limits are exclusive and count samples of one plane: 32768 x 32768 is 2^30, which passes
    // with one plane and is refused with three.
    if (samples >= (planes == 1 ? kMaxSamplesOnePlane : kMaxSamplesThreePlanes))
        throw ErrorValue("ImageInputCpuNode not parameterised correctly! Image of %d x %d samples in %d planes is "
                         "too large.",
                         getWidth(), getHeight(), planes);

    unsigned short* base = getImageData();
    const uint64_t planeBytes = static_cast<uint64_t>(samples) * sizeof(unsigned short);
    Orvik::matrix<unsigned short> matrices[3];
    const Orvik::matrix<unsigned short>* pointers[3];
    for (int p = 0; p < planes; ++p) {
        Orvik::MatrixBuffer buffer;
        // The offset counts samples, the size bytes. At 640 x 480, plane 1 starts 307200 samples
        // after base and each plane is 614400 bytes long.
        buffer.pointer = base + static_cast<int64_t>(p) * samples;
        buffer.size = planeBytes;
        buffer.padding = 0;
        matrices[p].map(getHeight(), getWidth(), buffer);
        // Only the first "planes" entries are filled, so image.map() has to get the same count.
        pointers[p] = &matrices[p];
    }
    Orvik::img<unsigned short> image;
    image.map(pointers, planes);
    getOutPortAt(0)->setImage(image);
}
