#include "nodegraph/NodePortImg.h"

NodePortInImg::NodePortInImg(Node* owner, const std::string& name) : NodePortIn(owner, name, DataType(DataType::Image)) {}

NodePortInImg::~NodePortInImg() {}

Orvik::img<unsigned short>& NodePortInImg::getImage() {
    return *static_cast<Orvik::img<unsigned short>*>(getData());
}

NodePortOutImg::NodePortOutImg(Node* owner, const std::string& name)
    : NodePortOut(owner, name, DataType(DataType::Image)), mImage() {
    setDataAddress(&mImage);
}

NodePortOutImg::~NodePortOutImg() {}

void NodePortOutImg::setImage(const Orvik::img<unsigned short>& src) {
    mImage.map(src);
    setDirty(false);
}

bool NodePortOutImg::freeData() {
    // An empty image of the engine's usual alignment and plain heap memory: the planes held so far
    // go back to their allocator with their last view.
    mImage = Orvik::img<unsigned short>(0, 0, 0, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
    return true;
}
