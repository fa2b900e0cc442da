#pragma once
// Names of the version-1 curve records as the curve generators and node bases use them. The curve
// mathematics and the preset records are those of the raw-format colour science.
//
// CevraV1Parameters field order: baseExposureIndex = nominalSpeed, cut = blackSignal,
// a = blackOffset, b = midGraySignal, c = encodingGain, d = encodingOffset; extra1 and extra2 are
// the preset's tone-map knee and roll (1.0), which the Cevra functions do not read.

#include <array>

#include "rawformat/CameraCurves.h"

using CevraV1Parameters = Korvane::CevraBaseParameters;

// Preset "Elvon" (nominal speed 400) and preset "K30"/"K31" (nominal speed 200).
inline const CevraV1Parameters& cevraV1Preset = Korvane::kCevraBaseSet1;
inline const CevraV1Parameters& cevraV1PresetK30 = Korvane::kCevraBaseSet2;

// Curve records filled by Korvane::calcCevraCurveParameters and Korvane::calcToneMapCurveParameters.
using CevraV1Curve = std::array<double, 8>;
using ToneMapV1Curve = std::array<double, 16>;
