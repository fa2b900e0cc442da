#pragma once

#include <string>

#include "imagelib/Img.h"
#include "nodegraph/NodePort.h"

// In port of a 16-bit CPU image.
class NodePortInImg : public NodePortIn {
public:
    NodePortInImg(Node* owner, const std::string& name);
    ~NodePortInImg() override;

    // The connected out port's image (NodePortIn::getData, typed).
    Orvik::img<unsigned short>& getImage();
};

// Out port holding a 16-bit CPU image; empty at construction.
class NodePortOutImg : public NodePortOut {
public:
    NodePortOutImg(Node* owner, const std::string& name);
    ~NodePortOutImg() override;

    // The port's image shares src's planes (no pixels are copied); clears the dirty flag.
    void setImage(const Orvik::img<unsigned short>& src);
    Orvik::img<unsigned short>& getImage() { return mImage; }

    // Replaces the image by an empty one, which gives its memory back; returns true.
    bool freeData() override;

private:
    Orvik::img<unsigned short> mImage;
};
