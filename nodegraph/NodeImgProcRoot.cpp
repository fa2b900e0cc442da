#include "nodegraph/NodeImgProcRoot.h"

#include <boost/shared_ptr.hpp>

#include "foundation/ImageMetaData.h"
#include "nodegraph/NodeMsgHandlers.h"

NodeImgProcRoot::NodeImgProcRoot(int m, ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                 const Vexa::Memory::MemAllocator* allocator)
    : NodeImgProcKadic(0, m, id, alignment, allocator), RootNode() {}

NodeImgProcRoot::~NodeImgProcRoot() {}

PortDependencyList NodeImgProcRoot::getPortDependencies() {
    return PortDependencyList();
}

void NodeImgProcRoot::init() {
    Node::init();
    RootInputSource* inputs = getInputManager();
    const ElementIdHashedString id = getId();
    if (inputs == nullptr || !inputs->hasInput(id))
        return;
    for (const std::string& item : inputs->getInput(id)) {
        const std::string portName = inputs->getPortData(id, item);
        NodePortOut* port = getOutPort(portName);
        boost::shared_ptr<ImageMetaData> metaData(
            new ImageMetaData(id.getPrefix(), id.getName(), port->getName(), item));
        port->getMetaData().setMetaDatum(new MetaDatum("ImageMetaData", metaData));
    }
}

NodePortIn* NodeImgProcRoot::getInPort(const std::string&) {
    throw ErrorValue("root nodes do not have input ports");
}

NodeMsgResponse NodeImgProcRoot::receiveMsg(const NodeMessage& msg) {
    if (msg.first == "mode") {
        NodeMsgResponse reply;
        return receiveModeMsg(reply, msg);
    }
    return NodeImgProcKadic::receiveMsg(msg);
}

NodeImgProcRootMonadic::NodeImgProcRootMonadic(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                               const Vexa::Memory::MemAllocator* allocator)
    : NodeImgProcRoot(1, id, alignment, allocator) {}

NodeImgProcRootMonadic::~NodeImgProcRootMonadic() {}
