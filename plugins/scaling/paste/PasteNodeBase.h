#pragma once
// Parameter models of the compositing nodes, shared by their CPU and GPU node. Every message holds
// an int; a changed value is stored and sets the reply's changed flag (the node then marks its
// out port dirty); an equal value changes nothing. A name the model does not know leaves code 1;
// a value that is not an int gives code 2 with the invalid-data text and changes nothing.

#include <cstdint>
#include <map>

#include "foundation/ElementIdHashedString.h"
#include "nodegraph/Node.h"
#include "nodegraph/NodeMessage.h"

namespace PasteMessages {
extern const char* const kSetXSize;
extern const char* const kSetYSize;
extern const char* const kSetXOffset;
extern const char* const kSetYOffset;
extern const char* const kSetBgColorRed;
extern const char* const kSetBgColorGreen;
extern const char* const kSetBgColorBlue;
extern const char* const kSetBlendfactorAsPercent;
}  // namespace PasteMessages

// "Paste": canvas size ("setXSize", "setYSize"; below 1: the input's), offsets ("setXOffset",
// "setYOffset") and the background sample of planes 0 to 2 ("setBgColorRed", ...Green, ...Blue,
// stored truncated to 16 bits).
class PasteNodeBase {
public:
    explicit PasteNodeBase(ElementIdHashedString id);
    virtual ~PasteNodeBase();

    virtual NodeMsgResponse processMsg(NodeMsgResponse& reply, const NodeMessage& msg);

    int getCanvasWidth() const { return canvasWidth; }
    int getCanvasHeight() const { return canvasHeight; }
    int getXOffset() const { return xOffset; }
    int getYOffset() const { return yOffset; }
    // The background sample of a plane; 0 for a plane without one.
    std::uint16_t getBackground(int plane) const;

protected:
    int canvasWidth;
    int canvasHeight;
    int xOffset;
    int yOffset;
    std::map<int, std::uint16_t> background;
    ElementIdHashedString nodeId;
};

// "Overlay": the weight of the second input ("setBlendfactorAsPercent", stored divided by 100.0,
// not clamped) and where its first row and column land in the first input ("setXOffset",
// "setYOffset").
class OverlayNodeBase {
public:
    explicit OverlayNodeBase(ElementIdHashedString id);
    virtual ~OverlayNodeBase();

    virtual NodeMsgResponse processMsg(NodeMsgResponse& reply, const NodeMessage& msg);

    double getBlendFactor() const { return blendFactor; }
    int getXOffset() const { return xOffset; }
    int getYOffset() const { return yOffset; }

protected:
    double blendFactor;
    int yOffset;
    int xOffset;
    ElementIdHashedString nodeId;
};
