/*
 * Keeps the tone-map settings that messages change and rebuilds the curve table from either a
 * named preset or the node's own fields. Two flags track the two sources: presetDirty drives the
 * branch for named presets, customDirty the one for "free". generateLut tests the flag together
 * with the preset name, so a change to the source not in use waits until that source is chosen.
 */
#include "plugins/curves/nodes/ToneMapCurveNodeBase.h"

#include "foundation/ErrorValue.h"
#include "plugins/curves/nodes/CurveNodeMessages.h"
#include "plugins/curves/nodes/CurveParameterDefinitions.h"

namespace defs = CurveParameterDefinitions;

ToneMapCurveNodeBase::ToneMapCurveNodeBase(ElementIdHashedString id)
    : generator(), preset("Elvon"), presetDirty(true), gamma(0.0), knee(0.0), roll(0.0), maxValue(65535),
      customDirty(true), nodeId(id) {
    ErrorValue result;
    defs::gamma().getDouble(result, &gamma);
    defs::knee().getDouble(result, &knee);
    defs::roll().getDouble(result, &roll);
}

ToneMapCurveNodeBase::~ToneMapCurveNodeBase() {}

NodeMsgResponse ToneMapCurveNodeBase::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    return CurveNodeMessages::handle(nodeId, reply, msg, [this](CurveNodeMessages::Taker& t) {
        // gamma, knee and roll enter only the "free" set-up, so they name customDirty alone;
        // maxValue enters both set-ups and names both flags.
        return t.take("preset", preset, {&presetDirty}, [](const std::string& p) { CurveNodeMessages::checkPreset(p, {"Elvon", "K30", "K31", "free"}); }) ||
               t.take("gamma", gamma, {&customDirty}) ||
               t.take("knee", knee, {&customDirty}) ||
               t.take("roll", roll, {&customDirty}) ||
               t.take("maxValue", maxValue, {&customDirty, &presetDirty});
    });
}

bool ToneMapCurveNodeBase::generateLut() {
    // With "Elvon" built and then a new gamma, only customDirty is set: neither branch runs and
    // the result is false.
    if (presetDirty && preset != "free") {
        const CevraV1Parameters* record = nullptr;
        if (preset == "Elvon") {
            CurveNodeMessages::logDebug("ToneMapCurveNodeBase::generateLut: Using preset 'Elvon'");
            record = &cevraV1Preset;
        } else if (preset == "K30" || preset == "K31") {
            CurveNodeMessages::logDebug("ToneMapCurveNodeBase::generateLut: Using preset 'K30/K31'");
            record = &cevraV1PresetK30;
        }
        // extra1 and extra2 of the record are its tone-map knee and roll.
        if (record != nullptr) generator.setParameters(1.0, record->extra1, record->extra2, static_cast<unsigned>(maxValue));
        generator.generate();
        presetDirty = false;
        // The generator now holds the preset's table, so a later switch to "free" must rebuild
        // even when no field has changed.
        customDirty = true;
        return true;
    }
    if (customDirty && preset == "free") {
        CurveNodeMessages::logDebug("ToneMapCurveNodeBase::generateLut: Using custom parameters");
        generator.setParameters(gamma, knee, roll, static_cast<unsigned>(maxValue));
        generator.generate();
        customDirty = false;
        return true;
    }
    return false;
}
