/*
 * Passes the texture and then the metadata of "in" on to "out", without any rendering of its own.
 */
#include "plugins/scaling/viewer/ViewerGpuNode.h"

ViewerGpuNode::ViewerGpuNode(ElementIdHashedString id, GlContextSource* source) : NodeGpuProcMonadic(id, source) {
    inPort().setDataAccessPolicy(DataAccessPropagate);
}

ViewerGpuNode::~ViewerGpuNode() {}

DataAccessPolicy ViewerGpuNode::getDataAccessPolicy() {
    return DataAccessPropagate;
}

void ViewerGpuNode::process(NodePortOut*, FrameInfo*) {
    try {
        outPort().setTexture(inPort().getTexture());
        outPort().setMetaData(inPort().getMetaData());
    } catch (ErrorValue& e) {
        logError("process failed: %s", e.getMsg().c_str());
        e.prependMsg("Processing failed in node %s", getId().toString().c_str());
        // Rethrows the same object, caught by reference, so the caller sees the node name added
        // above.
        throw;
    }
}
