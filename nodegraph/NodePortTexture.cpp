/*
 * Passes OpenGL textures between nodes as handles, the in port reading the one held by the
 * connected out port.
 */
#include "nodegraph/NodePortTexture.h"

NodePortInTexture::NodePortInTexture(Node* owner, const std::string& name)
    : NodePortIn(owner, name, DataType(DataType::Texture)) {}

NodePortInTexture::~NodePortInTexture() {}

kelmo::Texture& NodePortInTexture::getTexture() {
    // The cast holds because connect accepts only out ports of this DataType.
    return *static_cast<kelmo::Texture*>(getData());
}

NodePortOutTexture::NodePortOutTexture(Node* owner, const std::string& name, GlContextSource* source)
    : NodePortOut(owner, name, DataType(DataType::Texture)), mTexture(source) {
    // setTexture assigns into this same member, so the address stays valid.
    setDataAddress(&mTexture);
}

NodePortOutTexture::~NodePortOutTexture() {}

void NodePortOutTexture::setTexture(const kelmo::Texture& src) {
    mTexture = src;
    setDirty(false);
}

bool NodePortOutTexture::freeData() {
    return false;
}
