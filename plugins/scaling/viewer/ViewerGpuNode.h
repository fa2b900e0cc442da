#pragma once

#include "nodegraph/NodeGpuProc.h"

// GPU twin of the image viewer: "out" becomes a handle to the texture of "in" (no GPU copy) and
// takes its metadata.
class ViewerGpuNode : public NodeGpuProcMonadic {
public:
    ViewerGpuNode(ElementIdHashedString id, GlContextSource* source);
    ~ViewerGpuNode() override;

    // Failures (an unconnected "in") are logged and thrown with "Processing failed in node <id>" in
    // front.
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    // DataAccessPropagate: the input texture itself is handed on.
    DataAccessPolicy getDataAccessPolicy() override;
};
