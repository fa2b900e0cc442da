#pragma once

#include <string>

#include "gl/CtxThread.h"
#include "gl/Texture.h"
#include "nodegraph/NodePort.h"

// In port of an OpenGL texture.
class NodePortInTexture : public NodePortIn {
public:
    NodePortInTexture(Node* owner, const std::string& name);
    ~NodePortInTexture() override;

    // The connected out port's texture (NodePortIn::getData, typed).
    kelmo::Texture& getTexture();
};

// Out port holding a handle to an OpenGL texture made with the node's context source. The handle
// keeps its GL texture alive until the port is destroyed or given another texture.
class NodePortOutTexture : public NodePortOut {
public:
    NodePortOutTexture(Node* owner, const std::string& name, GlContextSource* source);
    ~NodePortOutTexture() override;

    // The port's texture becomes a handle to the same GL texture (no GPU copy); clears the dirty flag.
    void setTexture(const kelmo::Texture& src);
    kelmo::Texture& getTexture() { return mTexture; }

    // Keeps the texture (it is reused from frame to frame); returns false.
    bool freeData() override;

private:
    kelmo::Texture mTexture;
};
