/*
 * Holds the settings of the 3:2 filter and turns them into a filter set on demand. Messages only
 * store values and raise mFilterDirty; updateFilterSet does the rebuild, so several changes in a
 * row cost one rebuild. A node calls processMsg for incoming messages and updateFilterSet before
 * it uses mFilterSet.
 */
#include "plugins/scaling/downscale/DownScale32NodeBase.h"

#include <cstring>

#include "nodegraph/NodeMessage.h"
#include "nodegraph/NodeMsgHandlers.h"

namespace DownScale32Messages {
// The defaults sum to 512, the default scale, so the weights sum to 1: the largest is 401 / 512,
// about 0.78.
const MessageParameter kCoeffParameters[9] = {
    {"setFilterCoeff0", MsgValueInt, "-10"}, {"setFilterCoeff1", MsgValueInt, "21"},
    {"setFilterCoeff2", MsgValueInt, "-23"}, {"setFilterCoeff3", MsgValueInt, "-10"},
    {"setFilterCoeff4", MsgValueInt, "401"}, {"setFilterCoeff5", MsgValueInt, "187"},
    {"setFilterCoeff6", MsgValueInt, "-77"}, {"setFilterCoeff7", MsgValueInt, "30"},
    {"setFilterCoeff8", MsgValueInt, "-7"}};
const MessageParameter kScaleParameter("setFilterScale", MsgValueInt, "512");
const MessageParameter kPresetParameter("setPreset", MsgValueString, "");
const char* const kK31Standard = "K31Standard";
const char* const kK31Sharp1 = "K31Sharp1";
const char* const kK31Sharp2 = "K31Sharp2";

// The pointers refer to the constants above, so callers must not free them.
std::vector<const MessageParameter*> coefficientParameters()
{
    std::vector<const MessageParameter*> list;
    for (const MessageParameter& p : kCoeffParameters) list.push_back(&p);
    list.push_back(&kScaleParameter);
    return list;
}
}  // namespace DownScale32Messages

namespace {

struct Preset {
    const char* name;
    int coeffs[9];
};

// Each row sums to 512.
const Preset kPresets[] = {
    {DownScale32Messages::kK31Standard, {4, 11, -71, 49, 364, 228, -61, -26, 14}},
    {DownScale32Messages::kK31Sharp1, {8, 6, -83, 29, 395, 273, -90, -52, 26}},
    {DownScale32Messages::kK31Sharp2, {-2, -26, -66, 66, 378, 275, -47, -59, -7}},
};

constexpr int kPresetScale = 512;

}  // namespace

DownScale32NodeBase::DownScale32NodeBase(ElementIdHashedString id)
    : mFilterScale(512), mFilterDirty(true), mNodeId(id)
{
    // Zeroed first so that a coefficient has a defined value even if getInt stores none.
    for (int i = 0; i < 9; ++i) {
        ErrorValue ignored;
        mFilterCoeffs[i] = 0;
        DownScale32Messages::kCoeffParameters[i].getInt(ignored, &mFilterCoeffs[i]);
    }
    ErrorValue ignored;
    DownScale32Messages::kScaleParameter.getInt(ignored, &mFilterScale);
}

DownScale32NodeBase::~DownScale32NodeBase() {}

void DownScale32NodeBase::handleMessage(NodeMsgResponse& reply, const NodeMessage& msg)
{
    const std::string& name = msg.first;
    for (int i = 0; i < 9; ++i) {
        if (name != DownScale32Messages::kCoeffParameters[i].name) continue;
        const int value = boost::any_cast<int>(msg.second);
        // An unchanged value leaves the filter clean and the reply without a data change, which
        // spares a rebuild.
        if (value != mFilterCoeffs[i]) {
            mFilterCoeffs[i] = value;
            mFilterDirty = true;
            reply.setDataChanged(true);
        }
        return;
    }
    if (name == DownScale32Messages::kScaleParameter.name) {
        const int value = boost::any_cast<int>(msg.second);
        // The weights are the coefficients divided by it.
        if (value == 0) throw ErrorValue("invalid filter scale 0");
        if (value != mFilterScale) {
            mFilterScale = value;
            mFilterDirty = true;
            reply.setDataChanged(true);
        }
    } else if (name == DownScale32Messages::kPresetParameter.name) {
        const std::string value = boost::any_cast<std::string>(msg.second);
        if (value != mPreset) {
            mPreset = value;
            mFilterDirty = true;
            reply.setDataChanged(true);
        }
    } else {
        // Callers test for this result to offer the message to another handler.
        reply.set(Node::MsgUnknown, "%s: unknown message type '%s'", mNodeId.toString().c_str(), name.c_str());
    }
}

NodeMsgResponse DownScale32NodeBase::processMsg(const NodeMessage& msg)
{
    NodeMsgResponse reply;
    reply.set(Node::MsgHandled);
    NodeMsgHandlers::guardMessage(reply, mNodeId, msg, [&]() { handleMessage(reply, msg); });
    return reply;
}

ErrorValue DownScale32NodeBase::updateFilterSet()
{
    if (!mFilterDirty) return ErrorValue();
    try {
        // A named preset overwrites the stored coefficients and scale at each rebuild, so single
        // values sent by message count only while the preset is empty or "custom". Switching from
        // a preset to "custom" keeps that preset's numbers as the starting point.
        if (!mPreset.empty() && mPreset != "custom") {
            const Preset* preset = nullptr;
            for (const Preset& p : kPresets)
                if (mPreset == p.name) preset = &p;
            if (!preset) throw ErrorValue("invalid filter preset '%s'", mPreset.c_str());
            std::memcpy(mFilterCoeffs, preset->coeffs, sizeof(mFilterCoeffs));
            mFilterScale = kPresetScale;
        }
        // Tried on a scratch set first: if the setup rejects these values, mFilterSet still holds
        // the last good filter.
        MultiphaseFilterSet rebuilt;
        ErrorValue err = rebuilt.setup3to2(9, mFilterCoeffs, mFilterScale);
        if (err.isError()) throw err;
        err = mFilterSet.setup3to2(9, mFilterCoeffs, mFilterScale);
        if (err.isError()) throw err;
        // Cleared only after success, so after a failure the next call tries again and reports the
        // error again until the settings change.
        mFilterDirty = false;
    } catch (ErrorValue& e) {
        return e.prependMsg("downsample filter setup failed");
    }
    return ErrorValue();
}
