#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/MemoryManager.h"
#include "gl/CtxThread.h"
#include "gl/Texture.h"
#include "imagelib/Img.h"
#include "imagelib/ImgAlignment.h"
#include "nodegraph/Node.h"
#include "nodegraph/NodePortImg.h"
#include "nodegraph/NodePortTexture.h"

class MetaNode;

// Sits on a connection between two meta nodes and moves the data across the CPU/GPU border. To the
// graph it is one in port "in" and one out port "out", but each exists as an image and as a texture
// port under the same id: the in side follows the render mode of the producing meta node, the out
// side that of the consuming one, so a render-mode change needs no rebuilding of the graph.
//
// process passes an image on unchanged (CPU to CPU), uploads it into a texture (CPU to GPU), reads a
// texture back into a new image (GPU to CPU), or passes a texture on unchanged (GPU to GPU). The
// texture it uploads into is its own and is reused while the image keeps its size and the plane
// count the texture would get. Both transfers hold the process-wide pixel-transfer lock.
class TransitionNode : public Node {
public:
    // The meta nodes are not owned; the alignment is copied (and validated) and the allocator cloned
    // (a null allocator throws ErrorValue).
    TransitionNode(ElementIdHashedString id, GlContextSource* source, MetaNode* consumer, MetaNode* producer,
                   const Orvik::ImgAlignment& alignment, const Vexa::Memory::MemAllocator* allocator);
    ~TransitionNode() override;

    // [("in" id, "out" id)]
    PortDependencyList getPortDependencies() override;
    // Runs the transfer that the two sides' render modes ask for; the arguments are not used.
    // Failures are thrown as ErrorValue.
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    // "out": the image port when the consuming meta node renders on the CPU, else the texture port.
    // Any other name is logged and thrown ("Out port with ID '%s' not found in node %s").
    NodePortOut* getOutPort(const std::string& name) override;
    // "in": the image port when the producing meta node renders on the CPU, else the texture port.
    // Any other name is logged and thrown ("In port with ID '%s' not found").
    NodePortIn* getInPort(const std::string& name) override;
    // Both out ports.
    void setDirty() override;
    // Code 0 with no flag for every message; nothing changes.
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
    // Does nothing: the ports stay with this node.
    void reparentPorts(Node* newOwner) override;

    // The image port for render mode 1, the texture port otherwise.
    NodePortIn* getInPortFor(int32_t renderMode);
    NodePortOut* getOutPortFor(int32_t renderMode);

    // The owner of the out port linked to the image in port, else of the one linked to the texture
    // in port; null when neither is linked. An owner that is no MetaNode is thrown as an internal
    // error naming its node type.
    MetaNode* getSourceMetaNode() const;

    // Fills the texture from the image, samples packed per texel: 1 plane from plane 0, 3 planes from
    // planes 0 to 2, 4 planes from planes 0 to 2 and 65535. The image must cover the texture (plane 0
    // at least as wide and high; three such planes for a texture of more than one plane).
    static ErrorValue transitionCpuGpu(const Orvik::img<unsigned short>& image, kelmo::Texture& texture);
    // Fills an allocated image from the texture: a 1-plane image from a 1-plane texture or from the
    // first sample of a 4-plane one, an image of 3 or more planes from samples 0 to 2 of a 4-plane
    // texture. Other combinations fail with "Unsupported number of color channels %ld". The image
    // planes it fills must be at least as large as the texture.
    static ErrorValue transitionGpuCpu(kelmo::Texture& texture, Orvik::img<unsigned short>& image);

    NodePortInTexture& textureInPort() { return mTextureIn; }
    NodePortOutTexture& textureOutPort() { return mTextureOut; }
    NodePortInImg& imageInPort() { return mImageIn; }
    NodePortOutImg& imageOutPort() { return mImageOut; }

private:
    void cpuToGpu();
    void gpuToCpu();

    GlContextSource* mContextSource;
    NodePortInTexture mTextureIn;
    NodePortOutTexture mTextureOut;
    NodePortInImg mImageIn;
    NodePortOutImg mImageOut;
    MetaNode* mProducer;
    MetaNode* mConsumer;
    Orvik::ImgAlignment mAlignment;
    std::unique_ptr<Vexa::Memory::MemAllocator> mAllocator;
    // The texture this node uploads into, kept apart from the out port's handle: after a GPU to GPU
    // pass the port holds the producer's texture, which an upload must never write into.
    kelmo::Texture mUploadTexture;
};
