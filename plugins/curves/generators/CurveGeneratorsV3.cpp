/*
 * Fills 16-bit tables from version-3 curves. As with version 1, setParameters or setColorSpace
 * prepares the curve objects and generate samples them, throwing when a curve is absent. The
 * set-up methods drop the old curves before doing anything that may fail, so a failed set-up
 * cannot be followed by a table made from earlier parameters.
 */
#include "plugins/curves/generators/CurveGeneratorsV3.h"

#include <algorithm>

#include "foundation/ErrorValue.h"
#include "plugins/curves/generators/LutEntry.h"

namespace {

const char* const kNoParameters = "internal error: No parameters supplied";
const unsigned kEntries = 65536;

// Video gamma that the tone-map table undoes.
const double kToneMapGamma = 2.725;
// The same gamma and offset as the "ITU709" case of GammaCurveV3Generator::setColorSpace.
const double kToneMapGammaOffset = 0.097;

// Builds the curve and hands it over only if it is valid. On failure the unique_ptr frees the
// curve, and who puts the calling method's name at the front of the error text.
std::unique_ptr<CevraV3Curve> makeCevra(const char* who, const CevraV3Parameters& p, double exposureIndex) {
    std::unique_ptr<CevraV3Curve> curve(new CevraV3Curve(p, exposureIndex));
    if (!curve->isValid()) {
        throw ErrorValue("%s: exposure index %f with nominal speed %f defines no curve (the index must be 0 or at "
                         "least 1, and the nominal speed at least 1 when the index is 0)",
                         who, exposureIndex, p.nominalSpeed);
    }
    return curve;
}

}  // namespace

// ---- Cevrav3Generator --------------------------------------------------------------------------

Cevrav3Generator::Cevrav3Generator() : params(cevraV3Preset), scale(0), exposureIndex(0), lut(1, kEntries) {}

Cevrav3Generator::~Cevrav3Generator() {}

void Cevrav3Generator::setParameters(const CevraV3Parameters& p, unsigned scaleIn, float exposureIndexIn) {
    // Emptied first because makeCevra may throw. In that case the getters already report the new
    // scale, index and parameters, but generate refuses to run.
    curve.reset();
    scale = scaleIn;
    exposureIndex = lutentry::truncToInt(static_cast<double>(exposureIndexIn));
    params = p;
    curve = makeCevra("Cevrav3Generator::setParameters", p, static_cast<double>(exposureIndexIn));
}

void Cevrav3Generator::generate() {
    if (!curve) throw ErrorValue(kNoParameters);
    for (unsigned i = 0; i < kEntries; ++i) {
        // The curve applies the scale itself, so only the limit to 16 bits is left to do here.
        lut.set(0, i, lutentry::clampToU16(curve->lutEntry(static_cast<int>(i), static_cast<int>(scale))));
    }
}

// ---- GammaCurveV3Generator ---------------------------------------------------------------------

GammaCurveV3Generator::GammaCurveV3Generator() : lut(1, kEntries), scale(0) {}

GammaCurveV3Generator::~GammaCurveV3Generator() {}

// Names are compared exactly. Any other name raises no error here: the scale is stored, the curve
// stays empty, and the next generate throws.
void GammaCurveV3Generator::setColorSpace(std::string name, unsigned scaleIn) {
    curve.reset();
    if (name == "ITU709") {
        curve.reset(new GammaV3Curve(2.725, 0.097));
    } else if (name == "P3") {
        curve.reset(new GammaV3Curve(3.0, 0.112));
    }
    scale = scaleIn;
}

// Takes power and offset directly instead of by name; the latest call of either set-up method
// decides the curve.
void GammaCurveV3Generator::setParameters(double power, double offset, unsigned scaleIn) {
    curve.reset(new GammaV3Curve(power, offset));
    scale = scaleIn;
}

void GammaCurveV3Generator::generate() {
    if (!curve) throw ErrorValue(kNoParameters);
    for (unsigned i = 0; i < kEntries; ++i) {
        lut.set(0, i, lutentry::clampToU16(curve->lutEntry(static_cast<int>(i), static_cast<int>(scale))));
    }
}

// ---- ToneMapCurveV3Generator -------------------------------------------------------------------

ToneMapCurveV3Generator::ToneMapCurveV3Generator() : maxValue(0), gain(0.0), offset(0.0), lut(1, kEntries) {}

ToneMapCurveV3Generator::~ToneMapCurveV3Generator() {}

// Prepares the tone map, the gamma curve and the two numbers that fit the result to the output
// range. The exposure index is a whole number here, widened for makeCevra.
void ToneMapCurveV3Generator::setParameters(double knee, double shoulder, int exposureIndex,
                                            const CevraV3Parameters& p, unsigned maxValueIn) {
    toneMap.reset();
    gamma.reset();
    cevra.reset();
    // The only curve whose validity is checked is built first, so a refused index leaves all three
    // pointers empty.
    std::unique_ptr<CevraV3Curve> newCevra =
        makeCevra("ToneMapCurveV3Generator::setParameters", p, static_cast<double>(exposureIndex));
    cevra = std::move(newCevra);
    gamma.reset(new GammaV3Curve(kToneMapGamma, kToneMapGammaOffset));
    toneMap.reset(new ToneMapV3Curve(knee, shoulder));
    maxValue = static_cast<int>(maxValueIn);

    // Black lands on 5/4095 and white on 1.0.
    const double tBlack = toneMap->evaluate(cevra->p5);
    // The table's input ends at 1.0, so a white code above that is replaced by the last input that
    // generate can sample.
    const double tWhite = toneMap->evaluate(std::min(cevra->whiteCode, 1.0));
    const double lBlack = gamma->linearize(tBlack);
    const double lWhite = gamma->linearize(tWhite);
    // Gain and offset solve two equations: gain * lBlack + offset = 5/4095 and gain * lWhite +
    // offset = 1. They are fixed here, so generate needs only one multiplication and one addition
    // per entry for the fit.
    gain = 0.9987789987789988 / (lWhite - lBlack);   // 4090/4095
    offset = 0.001221001221001221 - gain * lBlack;   // 5/4095
}

void ToneMapCurveV3Generator::generate() {
    if (!toneMap || !gamma || !cevra) throw ErrorValue(kNoParameters);
    const double maxV = static_cast<double>(maxValue);
    for (unsigned i = 0; i < kEntries; ++i) {
        // The index ratio is taken in double precision, unlike the single-precision ratio of the
        // version-1 tone map.
        const double x = static_cast<double>(i) / 65535.0;
        double y = gain * gamma->linearize(toneMap->evaluate(x)) + offset;
        // Inputs darker than black or brighter than white can leave 0 ... 1 after the fit and are
        // held at the ends before scaling.
        if (y < 0.0) y = 0.0;
        if (y > 1.0) y = 1.0;
        // Adding 0.5 rounds to nearest, as y is not negative. With maxValue 4095, black at 5/4095
        // gives about 5.5 and is stored as 5.
        lut.set(0, i, lutentry::clampToU16(lutentry::truncToInt(maxV * y + 0.5)));
    }
}

// ---- Camera2VideoCurveV3Generator --------------------------------------------------------------

Camera2VideoCurveV3Generator::Camera2VideoCurveV3Generator()
    : exposureIndex(0), lutSize(static_cast<int>(kEntries)), maxValue(0), lut(1, kEntries) {}

Camera2VideoCurveV3Generator::~Camera2VideoCurveV3Generator() {}

// Two steps can throw: the allocation and makeCevra. If the second one does, the table already has
// its new size, but with no curves set generate still refuses to run.
void Camera2VideoCurveV3Generator::setParameters(const CevraV3Parameters& p, double exposureIndexIn, double knee,
                                                 double shoulder, unsigned maxValueIn, unsigned lutSizeIn) {
    cevra.reset();
    toneMap.reset();
    // A table left without storage by an earlier failed size is allocated again as well.
    if (lutSizeIn != lut.getDepth() || !lut.hasStorage()) {
        ErrorValue result = lut.resize(1, lutSizeIn);
        // Set even when the allocation failed, so getLutSize gives the size that was asked for.
        lutSize = static_cast<int>(lutSizeIn);
        if (result.isError()) {
            throw result.prependMsg("Camera2VideoCurveV3Generator::setParameters: cannot make a table of %u entries",
                                    lutSizeIn);
        }
    }
    lutSize = static_cast<int>(lutSizeIn);
    std::unique_ptr<CevraV3Curve> newCevra = makeCevra("Camera2VideoCurveV3Generator::setParameters", p, exposureIndexIn);
    cevra = std::move(newCevra);
    toneMap.reset(new ToneMapV3Curve(knee, shoulder));
    maxValue = maxValueIn;
    exposureIndex = lutentry::truncToInt(exposureIndexIn);
}

void Camera2VideoCurveV3Generator::generate() {
    if (!cevra || !toneMap) throw ErrorValue(kNoParameters);
    // The first entry samples 0.0 and the last exactly 1.0. With 65536 entries the step is
    // 1/65535.
    const double n = static_cast<double>(lutSize - 1);
    // Black is always the preset's black signal, whatever parameters were given.
    const double eBlack = cevra->encode(cevraV3Preset.blackSignal);
    // White is the code of signal 1.0, so the last entry comes out at or next to 65535 whatever
    // the knee and shoulder.
    const double eWhite = cevra->encode(1.0);
    const double tBlack = toneMap->evaluate(eBlack);
    const double tWhite = toneMap->evaluate(eWhite);
    // Scales the distance from black so that white ends at 1.0 once the black offset of 1024/65535
    // is added.
    const double q = 0.9843747615777829 / (tWhite - tBlack);  // 1 - 1024/65535
    for (int i = 0; i < lutSize; ++i) {
        const double y = (toneMap->evaluate(cevra->encode(static_cast<double>(i) / n)) - tBlack) * q +
                         0.015625238422217136;  // 1024/65535
        // Stays 0 for signals whose rescaled value is 0 or less, and for a NaN, since both
        // comparisons fail.
        unsigned short entry = 0;
        if (y >= 1.0) {
            entry = 65535;
        } else if (y > 0.0) {
            // Rounded to nearest, where the version-1 generator truncates: y = 0.5 gives 32768
            // here and 32767 there.
            entry = lutentry::clampToU16(lutentry::truncToInt(y * 65535.0 + 0.5));
        }
        lut.set(0, static_cast<unsigned>(i), entry);
    }
}
