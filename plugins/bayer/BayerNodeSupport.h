#pragma once
// Pieces the Bayer plug-in's nodes share: raising an error value, the reply order of a node whose
// parameter model answers first, the GPU nodes' process order, 2 x 2 parameter textures and program
// build.

#include <string>

#include "foundation/ErrorValue.h"
#include "gl/Shader.h"
#include "gl/Texture.h"
#include "nodegraph/Node.h"
#include "nodegraph/NodeGpuProc.h"

namespace bayernode {

inline void throwIfError(const ErrorValue& err) {
    if (err.isError())
        throw err;
}

// The parameter model's reply (model(reply) fills it); a message it does not know (code 1) goes to
// the node's base (base() returns that reply). A dirty reply marks the node dirty.
template <typename Model, typename Base>
NodeMsgResponse modelFirst(Node& node, Model model, Base base) {
    NodeMsgResponse reply;
    model(reply);
    if (reply.getResult() == Node::MsgUnknown)
        reply = base();
    if (reply.isDataChanged())
        node.setDirty();
    return reply;
}

// Runs a CPU node's processing: an ErrorValue is logged ("process failed: ...") and thrown again with
// "Processing failed in node <id>" in front.
template <typename Work>
void cpuProcess(Node& node, Work work) {
    try {
        work();
    } catch (ErrorValue& e) {
        node.logError("process failed: %s", e.getMsg().c_str());
        throw e.prependMsg("Processing failed in node %s", node.getId().toString().c_str());
    }
}

// The same for a GPU node: "Process failed: ..." and "Processing failed in node <id>." in front.
template <typename Work>
void gpuProcess(Node& node, Work work) {
    try {
        work();
    } catch (ErrorValue& e) {
        node.logError("Process failed: %s", e.getMsg().c_str());
        throw e.prependMsg("Processing failed in node %s.", node.getId().toString().c_str());
    }
}

// A monadic GPU node's process: the disabled pass-through while disabled; else, under gpuProcess, the
// base process, then render(in) on the in port's texture, whose returned texture goes to the out
// port with the input's metadata.
template <typename Render>
void monadicGpuProcess(NodeGpuProcMonadic& node, NodePortOut* port, FrameInfo* frameInfo, Render render) {
    if (node.isDisabled()) {
        node.processIfDisabled();
        return;
    }
    gpuProcess(node, [&] {
        node.NodeGpuProcMonadic::process(port, frameInfo);
        kelmo::Texture& out = render(node.inPort().getTexture());
        node.outPort().setTexture(out);
        node.outPort().setMetaData(node.inPort().getMetaData());
    });
}

// A 2 x 2 texture of four 32-bit float channels, nearest filtering, repeated in both directions: one
// texel per position of the Bayer quad.
ErrorValue createQuadTexture(kelmo::Texture& texture);

// Builds a program from a fragment source alone (fixed vertex stage); a failure is thrown with
// "Internal shader error." in front. The program is left unbound.
void buildFragmentProgram(kelmo::Shader& shader, const std::string& fragment);

} // namespace bayernode
