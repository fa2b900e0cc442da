/*
 * Fills 16-bit tables from version-1 curves in two steps: setParameters computes the curve
 * records, then generate samples them into the table. New parameters therefore do not show in the
 * entries until generate has run again, and generate throws while no parameters have been set.
 */
#include "plugins/curves/generators/CurveGeneratorsV1.h"

#include "foundation/ErrorValue.h"
#include "plugins/curves/generators/LutEntry.h"

namespace {

const char* const kNoParameters = "internal error: No parameters supplied";
const unsigned kEntries = 65536;

// i / 65535 in single precision, widened.
inline double unitIndex(unsigned i) { return static_cast<double>(static_cast<float>(i) / 65535.0f); }

}  // namespace

// ---- CevraGenerator ----------------------------------------------------------------------------

CevraGenerator::CevraGenerator() : params(cevraV1Preset), scale(0), exposureIndex(0), lut(1, kEntries) {}

CevraGenerator::~CevraGenerator() {}

// The curve is computed from the full exposure index; the member keeps only its whole part for the
// getter, so 800.5 is reported as 800.
void CevraGenerator::setParameters(const CevraV1Parameters& paramsIn, unsigned scaleIn, float exposureIndexIn) {
    curve.reset(new CevraV1Curve());
    Korvane::calcCevraCurveParameters(curve->data(), paramsIn, static_cast<double>(exposureIndexIn));
    scale = scaleIn;
    exposureIndex = lutentry::truncToInt(static_cast<double>(exposureIndexIn));
    params = paramsIn;
}

void CevraGenerator::generate() {
    if (!curve) throw ErrorValue(kNoParameters);
    const double s = static_cast<double>(scale);
    for (unsigned i = 0; i < kEntries; ++i) {
        const double v = Korvane::evalCevraCurve(curve->data(), unitIndex(i));
        // Truncates first, then saturates to 16 bits. Example: scale 4095 and a curve value of 0.5
        // give 2047.5, stored as 2047.
        lut.set(0, i, lutentry::clampToU16(lutentry::truncToInt(v * s)));
    }
}

// ---- ToneMapCurveGenerator ---------------------------------------------------------------------

ToneMapCurveGenerator::ToneMapCurveGenerator() : maxValue(0), lut(1, kEntries) {}

ToneMapCurveGenerator::~ToneMapCurveGenerator() {}

// Each call builds a fresh curve record; the output scale is only stored here and applied by
// generate.
void ToneMapCurveGenerator::setParameters(double gamma, double knee, double roll, unsigned maxValueIn) {
    curve.reset(new ToneMapV1Curve());
    Korvane::calcToneMapCurveParameters(curve->data(), gamma, knee, roll);
    maxValue = maxValueIn;
}

void ToneMapCurveGenerator::generate() {
    if (!curve) throw ErrorValue(kNoParameters);
    const double s = static_cast<double>(maxValue);
    for (unsigned i = 0; i < kEntries; ++i) {
        const double v = Korvane::evalToneMapCurve(curve->data(), unitIndex(i));
        // maxValue is the entry for a curve value of 1.0; larger products saturate at 65535.
        lut.set(0, i, lutentry::clampToU16(lutentry::truncToInt(v * s)));
    }
}

// ---- Camera2VideoCurveGenerator ----------------------------------------------------------------

Camera2VideoCurveGenerator::Camera2VideoCurveGenerator()
    : exposureIndex(0), lutSize(static_cast<int>(kEntries)), maxValue(0), lut(1, kEntries) {}

Camera2VideoCurveGenerator::~Camera2VideoCurveGenerator() {}

void Camera2VideoCurveGenerator::setParameters(const CevraV1Parameters& paramsIn, double exposureIndexIn,
                                               double gamma, double knee, double roll, unsigned maxValueIn,
                                               unsigned lutSizeIn) {
    // Both old curves are dropped before anything can fail, so after an error generate refuses to
    // run instead of filling the table from outdated curves.
    cevra.reset();
    toneMap.reset();
    // A table left without storage by an earlier failed size is allocated again as well.
    if (lutSizeIn != lut.getDepth() || !lut.hasStorage()) {
        ErrorValue result = lut.resize(1, lutSizeIn);
        // Stored before the error test, so getLutSize reports the requested size even when the
        // allocation failed.
        lutSize = static_cast<int>(lutSizeIn);
        if (result.isError()) {
            throw result.prependMsg("Camera2VideoCurveGenerator::setParameters: cannot make a table of %u entries",
                                    lutSizeIn);
        }
    }
    lutSize = static_cast<int>(lutSizeIn);
    cevra.reset(new CevraV1Curve());
    Korvane::calcCevraCurveParameters(cevra->data(), paramsIn, exposureIndexIn);
    toneMap.reset(new ToneMapV1Curve());
    Korvane::calcToneMapCurveParameters(toneMap->data(), gamma, knee, roll);
    maxValue = maxValueIn;
    exposureIndex = lutentry::truncToInt(exposureIndexIn);
}

// Sends each linear signal through the Cevra curve and then the tone map, and rescales the result
// so that black and white land on fixed codes.
void Camera2VideoCurveGenerator::generate() {
    if (!cevra || !toneMap) throw ErrorValue(kNoParameters);
    // Dividing by lutSize - 1 makes the last entry sample exactly 1.0, the same signal that
    // defines white below.
    const double n = static_cast<double>(lutSize - 1);
    // Black is always the preset's black signal, whatever parameters were given.
    const double eBlack = Korvane::evalCevraCurve(cevra->data(), cevraV1Preset.cut);
    const double eWhite = Korvane::evalCevraCurve(cevra->data(), 1.0);
    const double tBlack = Korvane::evalToneMapCurve(toneMap->data(), eBlack);
    const double tWhite = Korvane::evalToneMapCurve(toneMap->data(), eWhite);
    // Stretches the span from tBlack to tWhite over 1 - 1024/65535; adding 1024/65535 afterwards
    // puts black at that offset and white at 1.0.
    const double q = 0.9843747615777829 / (tWhite - tBlack);  // 1 - 1024/65535
    for (int i = 0; i < lutSize; ++i) {
        const double e = Korvane::evalCevraCurve(cevra->data(), static_cast<double>(i) / n);
        const double y = (Korvane::evalToneMapCurve(toneMap->data(), e) - tBlack) * q + 0.015625238422217136;
        // Values of 0 or less keep this zero, and so does a NaN, which fails both comparisons.
        unsigned short entry = 0;
        if (y >= 1.0) {
            entry = 65535;
        } else if (y > 0.0) {
            // Truncated without rounding: y = 0.5 gives 32767.5, stored as 32767.
            entry = lutentry::clampToU16(lutentry::truncToInt(y * 65535.0));
        }
        lut.set(0, static_cast<unsigned>(i), entry);
    }
}
