/*
 * Keeps the settings of a Cevra encoding curve and rebuilds the generator's table from them when
 * they have changed. Messages enter through processMsg, which stores the value and passes the
 * flags that concern it; generateLut then picks a fixed record or the node's own parameters,
 * depending on the preset name. Its result tells the caller whether the table was rebuilt.
 */
#include "plugins/curves/nodes/CevraNodeBase.h"
#include "plugins/curves/nodes/CevraParameterMessages.h"

#include "foundation/ErrorValue.h"
#include "plugins/curves/nodes/CurveNodeMessages.h"
#include "plugins/curves/nodes/CurveParameterDefinitions.h"

namespace defs = CurveParameterDefinitions;

CevraNodeBase::CevraNodeBase(ElementIdHashedString id)
    : generator(), params(cevraV1Preset), exposureIndex(0.0), preset("Elvon"), presetDirty(true), maxValue(65535),
      customDirty(true), nodeId(id) {
    ErrorValue result;
    // Replaces the 0.0 of the initialiser list, so the starting exposure index comes from the
    // shared definition.
    defs::asa().getDouble(result, &exposureIndex);
}

CevraNodeBase::~CevraNodeBase() {}

NodeMsgResponse CevraNodeBase::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    return CurveNodeMessages::handle(nodeId, reply, msg, [this](CurveNodeMessages::Taker& t) {
        // Exposure index and maximum are used with a preset record as well as with the node's own
        // parameters, hence both flags; the curve parameters matter to "free" alone.
        return t.take("preset", preset, {&presetDirty}, [](const std::string& p) { CurveNodeMessages::checkPreset(p, {"Elvon", "K30", "K31", "free"}); }) ||
               CurveNodeMessages::takeCevraV1Parameters(t, params, customDirty) ||
               t.take("Asa", exposureIndex, {&customDirty, &presetDirty}, CurveNodeMessages::checkExposureIndex) ||
               t.take("maxValue", maxValue, {&customDirty, &presetDirty});
    });
}

bool CevraNodeBase::generateLut() {
    // Example from a new node: the first call builds "Elvon", clears presetDirty and returns true.
    // The second finds customDirty raised but the preset not "free", and returns false. After a
    // change to "free" the next call takes the lower branch.
    if (presetDirty && preset != "free") {
        const CevraV1Parameters* record = nullptr;
        if (preset == "Elvon") {
            CurveNodeMessages::logDebug("CevraNodeBase::generateLut: Using preset 'Elvon'");
            record = &cevraV1Preset;
        } else if (preset == "K30" || preset == "K31") {
            CurveNodeMessages::logDebug("CevraNodeBase::generateLut: Using preset 'K30/K31'");
            record = &cevraV1PresetK30;
        }
        if (record != nullptr)
            generator.setParameters(*record, static_cast<unsigned>(maxValue), static_cast<float>(exposureIndex));
        // Any other preset name selects nothing new: the table is rebuilt from the last set-up. The
        // flag is cleared only once the table is built.
        generator.generate();
        presetDirty = false;
        customDirty = true;
        return true;
    }
    if (customDirty && preset == "free") {
        CurveNodeMessages::logDebug("CevraNodeBase::generateLut: Using custom parameters");
        generator.setParameters(params, static_cast<unsigned>(maxValue), static_cast<float>(exposureIndex));
        generator.generate();
        customDirty = false;
        return true;
    }
    return false;
}
