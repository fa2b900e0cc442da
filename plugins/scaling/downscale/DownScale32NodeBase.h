#pragma once
// Parameter model of the 3:2 downscale with a nine-tap kernel of its own (node types "DownScale32"
// and "DownScale32Preset"): nine integer coefficients with a fixed-point scale, or a named preset,
// kept as a two-phase filter set that is rebuilt only after a message changed a parameter.

#include <string>
#include <vector>

#include "foundation/ElementIdHashedString.h"
#include "foundation/ErrorValue.h"
#include "nodegraph/Node.h"
#include "nodegraph/PluginConfigured.h"
#include "plugins/scaling/MultiphaseFilterSet.h"

namespace DownScale32Messages {
// "setFilterCoeff0" .. "setFilterCoeff8" (int, defaults -10, 21, -23, -10, 401, 187, -77, 30, -7).
extern const MessageParameter kCoeffParameters[9];
extern const MessageParameter kScaleParameter;   // "setFilterScale", int, "512"
extern const MessageParameter kPresetParameter;  // "setPreset", string, ""
extern const char* const kK31Standard;           // "K31Standard"
extern const char* const kK31Sharp1;             // "K31Sharp1"
extern const char* const kK31Sharp2;             // "K31Sharp2"
// The nine coefficients, then the scale.
std::vector<const MessageParameter*> coefficientParameters();
}  // namespace DownScale32Messages

class DownScale32NodeBase {
public:
    explicit DownScale32NodeBase(ElementIdHashedString id);
    virtual ~DownScale32NodeBase();

    // One message: code 0 (dirty when it changed a value), 1 for a name it does not know, 2 for a
    // value of the wrong type or a scale of 0 (nothing changes). Never throws.
    NodeMsgResponse processMsg(const NodeMessage& msg);
    // Rebuilds the filter set when a parameter changed: a named preset is copied into the
    // coefficients (scale 512) first; an unknown preset name fails with "downsample filter setup
    // failed" in front and the set keeps its previous contents.
    ErrorValue updateFilterSet();

    const int* getFilterCoeffs() const { return mFilterCoeffs; }
    int getFilterScale() const { return mFilterScale; }
    bool isFilterDirty() const { return mFilterDirty; }
    const std::string& getPreset() const { return mPreset; }
    const MultiphaseFilterSet& filterSet() const { return mFilterSet; }

protected:
    void handleMessage(NodeMsgResponse& reply, const NodeMessage& msg);

    int mFilterCoeffs[9];
    int mFilterScale;
    bool mFilterDirty;
    std::string mPreset;
    MultiphaseFilterSet mFilterSet;
    ElementIdHashedString mNodeId;
};
