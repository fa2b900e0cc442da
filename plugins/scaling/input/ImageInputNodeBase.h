#pragma once

#include "foundation/ElementIdHashedString.h"
#include "nodegraph/Node.h"

// Parameters of the node through which a frame enters the graph: the address of the caller's buffer
// of 16-bit samples and the frame's columns, rows and plane count. The node keeps only the pointer;
// the buffer belongs to the sender and must outlive the run that reads it. It is not const: nodes
// downstream may work in place on the planes published from it.
class ImageInputNodeBase {
public:
    // Message names, one constant per unit that uses them.
    static const char* const kMsgSetInputImage;
    static const char* const kMsgSetWidth;
    static const char* const kMsgSetHeight;
    static const char* const kMsgSetColorPlanes;

    // No buffer, 0 x 0, one plane.
    explicit ImageInputNodeBase(ElementIdHashedString id);
    virtual ~ImageInputNodeBase();

    // "setInputImage" (unsigned short*; a null pointer is ignored),
    // "setWidth", "setHeight", "setColorPlanes" (int, stored unchecked). A stored value sets the
    // reply's data-changed flag, also when it equals the old one. Any other name: code 1, no text.
    // A value of the wrong type: code 2, nothing stored. Never throws.
    virtual NodeMsgResponse receiveMsg(const NodeMessage& msg);

    unsigned short* getImageData() const { return mImageData; }
    int getWidth() const { return mWidth; }
    int getHeight() const { return mHeight; }
    int getColorPlanes() const { return mColorPlanes; }

private:
    unsigned short* mImageData;
    int mWidth;
    int mHeight;
    int mColorPlanes;
    ElementIdHashedString mId;
};
