#pragma once

#include "gl/Texture.h"
#include "nodegraph/NodeGpuProc.h"
#include "plugins/scaling/paste/PasteNodeBase.h"

// "Paste" on the GPU: the input texture drawn at its offsets into a texture of the canvas size,
// cleared to the background colour first (the background values taken as 8-bit intensities,
// value / 255). A canvas size below 1 is replaced by the input's, and the replacement is kept until
// "setXSize" or "setYSize" sets it again. Zero offsets on a canvas of the input's size hand the
// input texture itself on.
class PasteGpuNode : public NodeGpuProcMonadic, public PasteNodeBase {
public:
    PasteGpuNode(ElementIdHashedString id, GlContextSource* source);
    ~PasteGpuNode() override;

    // Every ErrorValue is logged ("Process failed: ...") and thrown again with "Processing failed in
    // node <id>." in front.
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
    NodeMsgResponse processMsg(NodeMsgResponse& reply, const NodeMessage& msg) override;
    DataAccessPolicy getDataAccessPolicy() override;

private:
    kelmo::Texture mOutput;
};
