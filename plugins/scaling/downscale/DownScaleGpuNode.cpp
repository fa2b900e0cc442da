/*
 * Constructs the node, handing the shared GPU base a managed-memory allocator for its settings
 * model.
 */
#include "plugins/scaling/downscale/DownScaleGpuNode.h"

#include "foundation/MemoryManager.h"

DownScaleGpuNode::DownScaleGpuNode(ElementIdHashedString id, GlContextSource* source)
    : DownScaleGpuNodeCommon<DownScaleNodeBase>(id, source, Vexa::Memory::ManagedMemAllocator())
{
}

DownScaleGpuNode::~DownScaleGpuNode() {}
