/*
 * Moves 16-bit images between CPU memory and GL textures on the link between two meta nodes.
 * process finds the linked producer, compares its render mode with the consumer's and either
 * forwards the in port's data or calls cpuToGpu or gpuToCpu. Those two prepare the target, time
 * the static transfer function and publish the result with its metadata. The transfer functions
 * check shapes, map the texture, copy packed samples with fillTexels or readTexels and unmap, all
 * under one lock. Their errors come back as ErrorValue results, which cpuToGpu and gpuToCpu throw.
 */
#include "nodegraph/TransitionNode.h"

#include <cstring>
#include <mutex>

#include "foundation/HighPerfTimer.h"
#include "gl/PixelTransfer.h"
#include "nodegraph/MetaNode.h"

namespace {

typedef unsigned short Sample;

// Runs in the constructor's initializer list, so a null allocator stops construction with a
// message naming the node. The caller owns the clone; the node puts it into a unique_ptr.
Vexa::Memory::MemAllocator* cloneAllocator(const ElementIdHashedString& id,
                                           const Vexa::Memory::MemAllocator* allocator) {
    if (allocator == nullptr)
        throw ErrorValue("%s: no memory allocator given", id.toString().c_str());
    return allocator->clone();
}

// The planes a transfer reads or writes must hold at least the texture's rows and columns.
ErrorValue checkCovers(const Orvik::img<Sample>& image, int32_t planes, int32_t w, int32_t h) {
    for (int32_t p = 0; p < planes; ++p) {
        const Orvik::matrix<Sample>& plane = image[p];
        // A larger plane passes, as only its top left w x h samples are used; a 1920x1072 plane
        // fails for a 1920x1080 texture.
        if (plane.cols() < w || plane.rows() < h)
            return ErrorValue("Image plane %d of %dx%d is smaller than the texture of %dx%d", static_cast<int>(p),
                              static_cast<int>(plane.cols()), static_cast<int>(plane.rows()), static_cast<int>(w),
                              static_cast<int>(h));
    }
    return ErrorValue();
}

// Packed texel rows from the image: 1 sample (plane 0), 3 (planes 0 to 2) or 4 (planes 0 to 2 and
// 65535) per texel.
void fillTexels(const Orvik::img<Sample>& image, int32_t w, int32_t h, int32_t c, Sample* out) {
    // Texel rows follow each other without padding: with w = 640 and c = 4, row 2 starts at sample
    // 2 * 2560 = 5120.
    const size_t rowSamples = static_cast<size_t>(w) * static_cast<size_t>(c);
    if (c == 1) {
        const Orvik::matrix<Sample>& p0 = image[0];
        // bps is compared with the row's size in bytes. When they match (1280 for 640 samples),
        // the plane has no gaps and one copy does; otherwise the rows are copied one by one, so
        // that row padding does not enter the packed texels.
        if (p0.bps() == static_cast<int32_t>(w * sizeof(Sample))) {
            std::memcpy(out, p0.data(), static_cast<size_t>(w) * static_cast<size_t>(h) * sizeof(Sample));
        } else {
            for (int32_t y = 0; y < h; ++y)
                std::memcpy(out + static_cast<size_t>(y) * rowSamples, p0.row(y), rowSamples * sizeof(Sample));
        }
        return;
    }
    for (int32_t y = 0; y < h; ++y) {
        const Sample* r = image[0].row(y);
        const Sample* g = image[1].row(y);
        const Sample* b = image[2].row(y);
        Sample* dst = out + static_cast<size_t>(y) * rowSamples;
        if (c == 3) {
            for (int32_t x = 0; x < w; ++x) {
                dst[3 * x] = r[x];
                dst[3 * x + 1] = g[x];
                dst[3 * x + 2] = b[x];
            }
        } else {
            // Samples 100, 200, 300 become the texel 100, 200, 300, 65535. This branch expects c
            // to be 4, which transitionCpuGpu checks for a valid texture.
            for (int32_t x = 0; x < w; ++x) {
                dst[4 * x] = r[x];
                dst[4 * x + 1] = g[x];
                dst[4 * x + 2] = b[x];
                dst[4 * x + 3] = 65535;
            }
        }
    }
}

// The image planes from packed texel rows of c samples: plane 0 alone (1-plane image), or planes 0
// to 2 (4-plane texture, the fourth sample dropped).
void readTexels(const Sample* in, int32_t w, int32_t h, int32_t c, int32_t imagePlanes, Orvik::img<Sample>& image) {
    const size_t rowSamples = static_cast<size_t>(w) * static_cast<size_t>(c);
    if (imagePlanes == 1 && c == 1) {
        Orvik::matrix<Sample>& p0 = image[0];
        if (p0.bps() == static_cast<int32_t>(w * sizeof(Sample))) {
            std::memcpy(p0.data(), in, static_cast<size_t>(w) * static_cast<size_t>(h) * sizeof(Sample));
        } else {
            for (int32_t y = 0; y < h; ++y)
                std::memcpy(p0.row(y), in + static_cast<size_t>(y) * rowSamples, rowSamples * sizeof(Sample));
        }
        return;
    }
    // The loops below step by 4 samples whatever c says, so c must be 4 here; for a valid texture
    // transitionGpuCpu refuses the other combinations beforehand.
    for (int32_t y = 0; y < h; ++y) {
        const Sample* src = in + static_cast<size_t>(y) * rowSamples;
        if (imagePlanes == 1) {
            Sample* dst = image[0].row(y);
            for (int32_t x = 0; x < w; ++x)
                dst[x] = src[4 * x];
        } else {
            Sample* r = image[0].row(y);
            Sample* g = image[1].row(y);
            Sample* b = image[2].row(y);
            for (int32_t x = 0; x < w; ++x) {
                r[x] = src[4 * x];
                g[x] = src[4 * x + 1];
                b[x] = src[4 * x + 2];
            }
        }
    }
}

double throughput(const kelmo::Texture& texture, double seconds) {
    return static_cast<double>(texture.getDataSize()) / 1048576.0 / seconds;
}

} // namespace

TransitionNode::TransitionNode(ElementIdHashedString id, GlContextSource* source, MetaNode* consumer,
                               MetaNode* producer, const Orvik::ImgAlignment& alignment,
                               const Vexa::Memory::MemAllocator* allocator)
    : Node(id),
      mContextSource(source),
      mTextureIn(this, "in"),
      mTextureOut(this, "out", source),
      mImageIn(this, "in"),
      mImageOut(this, "out"),
      mProducer(producer),
      mConsumer(consumer),
      mAlignment(alignment),
      mAllocator(cloneAllocator(id, allocator)),
      mUploadTexture(source) {
    mTextureIn.setDataAccessPolicy(DataAccessPropagate);
    mImageIn.setDataAccessPolicy(DataAccessPropagate);
}

TransitionNode::~TransitionNode() {}

// One pair covers the image and the texture ports, since both kinds carry the same ids.
PortDependencyList TransitionNode::getPortDependencies() {
    return PortDependencyList{PortDependency(mImageIn.getId(), mImageOut.getId())};
}

NodePortOut* TransitionNode::getOutPort(const std::string& name) {
    // The choice is made anew on each call, so a render mode change takes effect with the next
    // lookup, while a port pointer fetched earlier still names the old side. Without a consumer
    // the texture port is returned.
    if (name == "out")
        return getOutPortFor(mConsumer != nullptr && mConsumer->isRenderingOnCpu() ? MetaNode::RenderCpu
                                                                                     : MetaNode::RenderGpu);
    const ErrorValue err("Out port with ID '%s' not found in node %s", name.c_str(), getId().toString().c_str());
    logError(err.getMsg());
    throw err;
}

NodePortIn* TransitionNode::getInPort(const std::string& name) {
    // Follows the producer given to the constructor, whereas process asks the node that is
    // actually linked.
    if (name == "in")
        return getInPortFor(mProducer != nullptr && mProducer->isRenderingOnCpu() ? MetaNode::RenderCpu
                                                                                    : MetaNode::RenderGpu);
    const ErrorValue err("In port with ID '%s' not found", name.c_str());
    logError(err.getMsg());
    throw err;
}

NodePortIn* TransitionNode::getInPortFor(int32_t renderMode) {
    if (renderMode == MetaNode::RenderCpu)
        return &mImageIn;
    return &mTextureIn;
}

NodePortOut* TransitionNode::getOutPortFor(int32_t renderMode) {
    if (renderMode == MetaNode::RenderCpu)
        return &mImageOut;
    return &mTextureOut;
}

// Which out port is read can change with the consumer's render mode, so both are marked; marking
// one could leave the other offering an old frame after a switch.
void TransitionNode::setDirty() {
    mTextureOut.setDirty(true);
    mImageOut.setDirty(true);
}

NodeMsgResponse TransitionNode::receiveMsg(const NodeMessage&) {
    return NodeMsgResponse();
}

void TransitionNode::reparentPorts(Node*) {}

MetaNode* TransitionNode::getSourceMetaNode() const {
    NodePortOut* linked = mImageIn.getConnectedPort();
    if (linked == nullptr)
        linked = mTextureIn.getConnectedPort();
    if (linked == nullptr)
        return nullptr;
    Node* owner = linked->getOwner();
    auto* meta = dynamic_cast<MetaNode*>(owner);
    // The cast also gives null for a null owner, which therefore ends in the same error with an
    // empty type name.
    if (meta == nullptr)
        throw ErrorValue("Internal error: Node of type '%s' is not of type MetaNode. If you have more in or out ports "
                         "in your node than the base class provides, you have to reimplement Node::reparentPorts() "
                         "and reparent your own ports and call reparentPorts() of your base class.",
                         owner != nullptr ? owner->getId().getPrefix().c_str() : "");
    return meta;
}

void TransitionNode::process(NodePortOut*, FrameInfo*) {
    MetaNode* src = getSourceMetaNode();
    // Without a producer there is nothing to move; a run must not go on as if there were.
    if (src == nullptr)
        throw ErrorValue("Node port %s is not connected", "in");
    const bool toGpu = mConsumer != nullptr && mConsumer->isRenderingOnGpu();
    const bool toCpu = mConsumer != nullptr && mConsumer->isRenderingOnCpu();
    if (src->isRenderingOnCpu()) {
        if (toGpu) {
            cpuToGpu();
        } else {
            logDebug("process: CPU -> CPU");
            mImageOut.setImage(mImageIn.getImage());
            mImageOut.setMetaData(mImageIn.getMetaData());
        }
    } else if (src->isRenderingOnGpu()) {
        if (toCpu) {
            gpuToCpu();
        } else {
            logDebug("process: GPU -> GPU: Setting output texture.");
            mTextureOut.setTexture(mTextureIn.getTexture());
            mTextureOut.setMetaData(mTextureIn.getMetaData());
        }
    }
}

void TransitionNode::cpuToGpu() {
    const Orvik::img<Sample>& image = mImageIn.getImage();
    const int32_t imagePlanes = image.numPlanes();
    // A texture has 1, 3 or 4 samples per texel: two planes fit none of them.
    if (imagePlanes == 2) {
        ErrorValue err("Unsupported number of color channels %ld", static_cast<long>(imagePlanes));
        err.prependMsg("Error in transition from CPU to GPU");
        throw err;
    }
    // An image without planes skips the texture setup, since there is no image[0] to take a size
    // from; transitionCpuGpu then reports the error before it touches the texture.
    if (imagePlanes > 0) {
        const int32_t w = image[0].cols();
        const int32_t h = image[0].rows();
        // 1 plane stays 1, while 3 or more become 4: the fourth sample is filled with 65535, and
        // image planes past the third are not uploaded.
        const int32_t planes = imagePlanes < 3 ? imagePlanes : 4;
        // Frames of unchanged size and plane count reuse the texture. Going from 1920x1080x4 to
        // 1280x720x4 replaces the old handle by a new one before create is called.
        if (!mUploadTexture.isValid() || mUploadTexture.getWidth() != w || mUploadTexture.getHeight() != h ||
            mUploadTexture.getPlanes() != planes) {
            if (mUploadTexture.isValid())
                mUploadTexture = kelmo::Texture(mContextSource);
            const ErrorValue err = mUploadTexture.create(w, h, planes, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST,
                                                         GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
            if (err.isError())
                throw err;
        }
    }
    Vexa::HighPerfTimer timer;
    timer.start();
    // The time includes waiting for the transfer lock, which is taken inside the call, so
    // contention with other transfers lowers the logged throughput.
    ErrorValue err = transitionCpuGpu(image, mUploadTexture);
    const double seconds = timer.stop();
    if (err.isError()) {
        err.prependMsg("Error in transition from CPU to GPU");
        throw err;
    }
    logDebug("process: BENCH CPU -> GPU (id:%d %dx%dx%d): %7.3f [ms], throughput = %7.3f [MB/sec]",
             static_cast<int>(mUploadTexture.getId()), static_cast<int>(mUploadTexture.getWidth()),
             static_cast<int>(mUploadTexture.getHeight()), static_cast<int>(mUploadTexture.getPlanes()),
             seconds * 1000.0, throughput(mUploadTexture, seconds));
    // Reached only after a successful transfer, so a failed one does not publish the upload
    // texture.
    mTextureOut.setTexture(mUploadTexture);
    mTextureOut.setMetaData(mImageIn.getMetaData());
}

void TransitionNode::gpuToCpu() {
    kelmo::Texture& texture = mTextureIn.getTexture();
    const int32_t texturePlanes = texture.getPlanes();
    // The arguments are planes, rows, columns, so the height comes before the width. A 4-plane
    // texture gives 3 image planes, a 1-plane texture one. The image is made anew for each
    // read-back, unlike the upload texture, which is kept.
    Orvik::img<Sample> image(texturePlanes < 3 ? texturePlanes : 3, texture.getHeight(), texture.getWidth(),
                             mAlignment, *mAllocator);
    Vexa::HighPerfTimer timer;
    timer.start();
    ErrorValue err = transitionGpuCpu(texture, image);
    const double seconds = timer.stop();
    if (err.isError()) {
        err.prependMsg("Error in transition from GPU to CPU");
        throw err;
    }
    logDebug("transitionGpuCpu: BENCH GPU -> CPU (id:%d %dx%dx%d): %7.3f [ms], throughput = %7.3f [MB/sec]",
             static_cast<int>(texture.getId()), static_cast<int>(texture.getWidth()),
             static_cast<int>(texture.getHeight()), static_cast<int>(texturePlanes), seconds * 1000.0,
             throughput(texture, seconds));
    mImageOut.setImage(image);
    mImageOut.setMetaData(mTextureIn.getMetaData());
}

ErrorValue TransitionNode::transitionCpuGpu(const Orvik::img<Sample>& image, kelmo::Texture& texture) {
    if (image.numPlanes() < 1)
        return ErrorValue("Image has zero color channels");
    // Held until return, thus over the checks, the mapping, the copy and the unmapping; the
    // texture's size and plane count are read under it as well.
    const std::lock_guard<std::mutex> lock(kelmo::getPixelTransferLock(texture.getContext()));
    const int32_t w = texture.getWidth();
    const int32_t h = texture.getHeight();
    const int32_t c = texture.getPlanes();
    // An invalid texture is left to the mapping, which says so.
    if (texture.isValid()) {
        if (c != 1 && c != 3 && c != 4)
            return ErrorValue("Unsupported number of texture channels %d", static_cast<int>(c));
        // Texels of 3 or 4 samples read planes 0 to 2, so an image of 1 or 2 planes is refused
        // here; a 1-plane texture takes plane 0 of any image that has one.
        if (c != 1 && image.numPlanes() < 3)
            return ErrorValue("Unsupported number of color channels %ld", static_cast<long>(image.numPlanes()));
        const ErrorValue covered = checkCovers(image, c == 1 ? 1 : 3, w, h);
        if (covered.isError())
            return covered;
    }
    void* mapped = nullptr;
    const ErrorValue err = kelmoPixelTransfer::map(texture, &mapped, kelmoPixelTransfer::WRITE);
    // A failed map returns before the copy. Nothing may return between a successful map and the
    // unmap, or the texture would stay mapped.
    if (err.isError())
        return err;
    fillTexels(image, w, h, c, static_cast<Sample*>(mapped));
    return kelmoPixelTransfer::unmap(texture, kelmoPixelTransfer::WRITE);
}

ErrorValue TransitionNode::transitionGpuCpu(kelmo::Texture& texture, Orvik::img<Sample>& image) {
    const std::lock_guard<std::mutex> lock(kelmo::getPixelTransferLock(texture.getContext()));
    const int32_t w = texture.getWidth();
    const int32_t h = texture.getHeight();
    const int32_t c = texture.getPlanes();
    const int32_t imagePlanes = image.numPlanes();
    // The combination is checked before the read; an invalid texture is left to the mapping.
    if (texture.isValid()) {
        // For example, a 3-plane image with c = 4 is accepted, a 1-plane image with c = 3 is not;
        // readTexels relies on this because it steps by 1 or 4 samples.
        const bool supported = (imagePlanes == 1 && (c == 1 || c == 4)) || (imagePlanes >= 3 && c == 4);
        if (!supported)
            return ErrorValue("Unsupported number of color channels %ld", static_cast<long>(imagePlanes));
        const ErrorValue covered = checkCovers(image, imagePlanes == 1 ? 1 : 3, w, h);
        if (covered.isError())
            return covered;
    }
    void* mapped = nullptr;
    const ErrorValue err = kelmoPixelTransfer::map(texture, &mapped, kelmoPixelTransfer::READ);
    if (err.isError())
        return err;
    readTexels(static_cast<const Sample*>(mapped), w, h, c, imagePlanes, image);
    // The image is written while the texture is mapped, so a failing unmap is reported after the
    // planes have already changed.
    return kelmoPixelTransfer::unmap(texture, kelmoPixelTransfer::READ);
}
