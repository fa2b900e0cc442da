/*
 * Passes construction on to the shared GPU base, which does the work.
 */
#include "plugins/scaling/downscale/DownScale32GpuNode.h"

DownScale32GpuNode::DownScale32GpuNode(ElementIdHashedString id, GlContextSource* source)
    : DownScaleGpuNodeCommon<DownScale32NodeBase>(id, source)
{
}

DownScale32GpuNode::~DownScale32GpuNode() {}
