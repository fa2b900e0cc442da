#pragma once

#include "nodegraph/NodeImgProcKadic.h"
#include "nodegraph/RootNode.h"

// CPU root node: m image out ports and no in port. The concrete class provides process and the two
// RootNode operations onInputManagerSet and hasNewInput.
class NodeImgProcRoot : public NodeImgProcKadic, public RootNode {
public:
    NodeImgProcRoot(int m, ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                    const Vexa::Memory::MemAllocator* allocator);
    ~NodeImgProcRoot() override;

    // Empty: a root has no in port to depend on.
    PortDependencyList getPortDependencies() override;
    // Node::init, then, when the input manager has input registered for this node, stores under
    // "ImageMetaData" in the metadata of the out port that serves each input item a datum holding a
    // boost::shared_ptr<ImageMetaData>(node type, node name, out port name, item name). An item
    // naming an unknown out port fails (the port lookup's error is thrown).
    void init() override;
    // Always throws "root nodes do not have input ports", without logging.
    NodePortIn* getInPort(const std::string& name) override;
    // "mode" goes to RootNode::receiveModeMsg, everything else is unknown (code 1).
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
};

// CPU root node with the single out port "out".
class NodeImgProcRootMonadic : public NodeImgProcRoot {
public:
    NodeImgProcRootMonadic(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                           const Vexa::Memory::MemAllocator* allocator);
    ~NodeImgProcRootMonadic() override;
};
