#pragma once
// GPU node of the type "DownScale": two shader passes of the filter set of the chosen ratio; with
// the downscale off at the first ratio it hands on its input texture.

#include "plugins/scaling/MultiphaseFilterSet.h"
#include "plugins/scaling/downscale/DownScaleGpuNodeCommon.h"
#include "plugins/scaling/downscale/DownScaleNodeBase.h"

extern template class DownScaleGpuNodeCommon<DownScaleNodeBase>;

class DownScaleGpuNode : public DownScaleGpuNodeCommon<DownScaleNodeBase> {
public:
    DownScaleGpuNode(ElementIdHashedString id, GlContextSource* source);
    ~DownScaleGpuNode() override;

    const MultiphaseFilterSet& filterSet() const { return mFilterSet; }

private:
    bool passesThrough() const override { return isPassThrough(); }
    ErrorValue rebuildFilterSet() override { return setupFilterSet(&mFilterSet); }
    const MultiphaseFilterSet& passFilterSet() const override { return mFilterSet; }

    MultiphaseFilterSet mFilterSet;
};
