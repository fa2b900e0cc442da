#pragma once
// GPU node of the type "DownScale32": two shader passes of the node's nine-tap 3:2 filter set.

#include "plugins/scaling/downscale/DownScale32NodeBase.h"
#include "plugins/scaling/downscale/DownScaleGpuNodeCommon.h"

extern template class DownScaleGpuNodeCommon<DownScale32NodeBase>;

class DownScale32GpuNode : public DownScaleGpuNodeCommon<DownScale32NodeBase> {
public:
    DownScale32GpuNode(ElementIdHashedString id, GlContextSource* source);
    ~DownScale32GpuNode() override;

private:
    ErrorValue rebuildFilterSet() override { return updateFilterSet(); }
    const MultiphaseFilterSet& passFilterSet() const override { return mFilterSet; }
};
