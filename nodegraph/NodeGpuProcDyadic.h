#pragma once

#include "nodegraph/NodeGpuProc.h"

// GPU node with the texture in ports "in0" and "in1" and the texture out port "out" (two-input GPU
// nodes such as an overlay). Knows no message of its own; the concrete class provides process and
// sets its in ports' policies.
class NodeGpuProcDyadic : public NodeGpuProcKadic {
public:
    NodeGpuProcDyadic(ElementIdHashedString id, GlContextSource* source);
    ~NodeGpuProcDyadic() override;

    // [("in0" id, "out" id), ("in1" id, "out" id)]
    PortDependencyList getPortDependencies() override;

    NodePortInTexture& inPort0() { return *mIn0; }
    NodePortInTexture& inPort1() { return *mIn1; }
    NodePortOutTexture& outPort() { return *mOut; }

private:
    NodePortInTexture* mIn0;
    NodePortInTexture* mIn1;
    NodePortOutTexture* mOut;
};
