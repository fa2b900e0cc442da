/*
 * Hands the image and then the metadata of "in" to "out", with the propagate policy set on the
 * port and reported by the node.
 */
#include "plugins/scaling/viewer/ViewerCpuNode.h"

ViewerCpuNode::ViewerCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                             const Vexa::Memory::MemAllocator* allocator)
    : NodeImgProcMonadic(id, alignment, allocator) {
    inPort().setDataAccessPolicy(DataAccessPropagate);
}

ViewerCpuNode::~ViewerCpuNode() {}

DataAccessPolicy ViewerCpuNode::getDataAccessPolicy() {
    return DataAccessPropagate;
}

void ViewerCpuNode::process(NodePortOut*, FrameInfo*) {
    try {
        outPort().setImage(inPort().getImage());
        outPort().setMetaData(inPort().getMetaData());
    } catch (ErrorValue& e) {
        // Logged before the prefix is added, so the log holds the bare message and the rethrown
        // error the prefixed one.
        logError("process failed: %s", e.getMsg().c_str());
        e.prependMsg("Processing failed in node %s", getId().toString().c_str());
        throw;
    }
}
