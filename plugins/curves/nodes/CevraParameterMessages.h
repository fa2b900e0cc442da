#pragma once

#include "plugins/curves/generators/CurveGeneratorsV1.h"
#include "plugins/curves/generators/CurveGeneratorsV3.h"
#include "plugins/curves/nodes/CurveNodeMessages.h"

// The Cevra curve's own parameters, as the curve node bases that carry them take them from their
// messages. Every one marks the custom set-up dirty.
namespace CurveNodeMessages {

inline bool takeCevraV3Parameters(Taker& t, CevraV3Parameters& params, bool& customDirty) {
    return t.take("nominalSpeed", params.nominalSpeed, {&customDirty}) ||
           t.take("blackSignal", params.blackSignal, {&customDirty}) ||
           t.take("midGraySignal", params.midGraySignal, {&customDirty}) ||
           t.take("encodingOffset", params.encodingOffset, {&customDirty}) ||
           t.take("encodingGain", params.encodingGain, {&customDirty}) ||
           t.take("encodingBlack", params.encodingBlack, {&customDirty}) ||
           t.take("cutPoint", params.cutPoint, {&customDirty});
}

// The version-1 record names its fields after the curve formula (see CurveMathV1.h).
inline bool takeCevraV1Parameters(Taker& t, CevraV1Parameters& params, bool& customDirty) {
    return t.take("blackOffset", params.a, {&customDirty}) ||
           t.take("blackSignal", params.cut, {&customDirty}) ||
           t.take("nominalSpeed", params.baseExposureIndex, {&customDirty}) ||
           t.take("midGraySignal", params.b, {&customDirty}) ||
           t.take("encodingOffset", params.d, {&customDirty}) ||
           t.take("encodingGain", params.c, {&customDirty});
}

}  // namespace CurveNodeMessages
