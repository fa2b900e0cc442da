/*
 * Holds the settings of a camera-to-video curve and turns them into a 65536-entry table on demand.
 * processMsg stores values and hands over the flags to raise; generateLut reads the flags later
 * and does the building, so several messages can share one rebuild. presetDirty drives the named
 * presets, customDirty drives "free". Both start raised, so the first generateLut call builds a
 * table without any message before it.
 */
#include "plugins/curves/nodes/Camera2VideoCurveNodeBase.h"
#include "plugins/curves/nodes/CevraParameterMessages.h"

#include "foundation/ErrorValue.h"
#include "plugins/curves/nodes/CurveNodeMessages.h"
#include "plugins/curves/nodes/CurveParameterDefinitions.h"

namespace defs = CurveParameterDefinitions;

namespace {
constexpr unsigned kTableSize = 65536;
}

Camera2VideoCurveNodeBase::Camera2VideoCurveNodeBase(ElementIdHashedString id)
    : generator(), preset("Elvon"), presetDirty(true), params(cevraV1Preset), exposureIndex(400.0), gamma(1.0),
      knee(1.0), roll(1.0), maxValue(65535), lutBitDepth(0), customDirty(true), nodeId(id) {
    ErrorValue result;
    defs::lutBitDepth().getInt(result, &lutBitDepth);
}

Camera2VideoCurveNodeBase::~Camera2VideoCurveNodeBase() {}

NodeMsgResponse Camera2VideoCurveNodeBase::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    // The chain stops at the first take that returns true. The flags follow what the table reads:
    // "Asa" and "maxValue" enter both kinds of set-up and carry both flags, gamma, knee and roll
    // enter only the "free" one, and lutBitDepth enters neither.
    return CurveNodeMessages::handle(nodeId, reply, msg, [this](CurveNodeMessages::Taker& t) {
        return t.take("preset", preset, {&presetDirty}, [](const std::string& p) { CurveNodeMessages::checkPreset(p, {"Elvon", "K30", "K31", "free"}); }) ||
               CurveNodeMessages::takeCevraV1Parameters(t, params, customDirty) ||
               t.take("Asa", exposureIndex, {&customDirty, &presetDirty}, CurveNodeMessages::checkExposureIndex) ||
               t.take("gamma", gamma, {&customDirty}) ||
               t.take("knee", knee, {&customDirty}) ||
               t.take("roll", roll, {&customDirty}) ||
               t.take("maxValue", maxValue, {&customDirty, &presetDirty}) ||
               t.take("lutBitDepth", lutBitDepth, {}, CurveNodeMessages::checkLutBitDepth);
    });
}

bool Camera2VideoCurveNodeBase::generateLut() {
    if (presetDirty && preset != "free") {
        const CevraV1Parameters* record = nullptr;
        if (preset == "Elvon") {
            CurveNodeMessages::logDebug("Camera2VideoCurveNodeBase::generateLut: Using preset 'Elvon'");
            record = &cevraV1Preset;
        } else if (preset == "K30" || preset == "K31") {
            CurveNodeMessages::logDebug("Camera2VideoCurveNodeBase::generateLut: Using preset 'K30/K31'");
            record = &cevraV1PresetK30;
        }
        // extra1 and extra2 of the record are its tone-map knee and roll.
        if (record != nullptr)
            generator.setParameters(*record, exposureIndex, 1.0, record->extra1, record->extra2,
                                    static_cast<unsigned>(maxValue), kTableSize);
        generator.generate();
        presetDirty = false;
        // The generator now holds the preset's curve, so a later switch to "free" has to rebuild
        // even if no custom field changed in between.
        customDirty = true;
        return true;
    }
    // presetDirty is not cleared on this path: if it was raised while the preset is "free", it
    // still forces a rebuild once a named preset returns.
    if (customDirty && preset == "free") {
        CurveNodeMessages::logDebug("Camera2VideoCurveNodeBase::generateLut: Using custom parameters");
        generator.setParameters(params, exposureIndex, gamma, knee, roll, static_cast<unsigned>(maxValue), kTableSize);
        generator.generate();
        customDirty = false;
        return true;
    }
    return false;
}
