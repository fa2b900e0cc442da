/*
 * Turns a colour temperature and a tint into white-balance gains or a colour matrix, and derives
 * temperature and tint back from gains. The row tables are wrapped into four constant sets;
 * chooseColorDataSet picks one by camera type and processing version, and a ColorDataTable must be
 * given it before it can calculate. The matrix and gain calculations share one row look-up and one
 * interpolation, while calcCCT walks the gain rows pair by pair. For K30 and K31 the choice also
 * depends on an environment variable whose name is deciphered at each query.
 */
#include "rawformat/ColorScience.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <string>

#include "foundation/crypto/Decrypt.h"
#include "foundation/crypto/Key.h"
#include "foundation/crypto/KeyStore.h"
#include "rawformat/StoredNames.h"

namespace Korvane {

namespace {

#include "rawformat/ColorDataTables.inc"

// Stops at the first row whose key is not above 0, so the closing row is not counted. A table with
// no positive first row gives 0, and makeSet's read of row -1 then fails to compile.
template <size_t W, size_t N>
constexpr int countRows(const double (&rows)[N][W]) {
    int n = 0;
    while (static_cast<size_t>(n) < N && rows[n][0] > 0.0) ++n;
    return n;
}

template <size_t NG, size_t NM>
constexpr ColorDataSet makeSet(const double (&gains)[NG][5], const double (&matrices)[NM][10], int tintMode) {
    return ColorDataSet{gains,    gains[0][0],    gains[countRows(gains) - 1][0],       countRows(gains),
                        matrices, matrices[0][0], matrices[countRows(matrices) - 1][0], countRows(matrices),
                        tintMode};
}

// Row look-up of a key k (not NaN): the first row at or below the first key, the last row at or
// above the last key; in between the lower row is the row whose key equals k or the row before
// the first key above k, and the upper row the first row whose key is at or above k.
template <size_t W>
void bracket(const double (*rows)[W], int count, double first, double last, double k, int& lo, int& hi) {
    // With keys 2000, 2500 and 3000, k = 2200 gives rows 0 and 1, k = 2500 gives row 1 twice and k
    // = 9000 gives row 2 twice. Callers take equal keys in lo and hi as the sign that no
    // interpolation is needed.
    if (k <= first) {
        lo = hi = 0;
        return;
    }
    if (k >= last) {
        lo = hi = count - 1;
        return;
    }
    // As k lies below the last key here, the loop finds a row and returns. This start value would
    // count only for a NaN, which the callers refuse beforehand.
    lo = hi = count - 1;
    for (int i = 1; i < count; ++i) {
        if (rows[i][0] >= k) {
            hi = i;
            lo = rows[i][0] == k ? i : i - 1;
            return;
        }
    }
}

// Weights of the lower and upper row for x between the keys, in reciprocal CCT when asked.
void weights(double x, double kLo, double kHi, bool reciprocal, double& wLo, double& wHi) {
    // The two keys must differ, or both weights divide by zero. For x = 2400 between 2000 and 3000
    // the reciprocal weights are 0.5 and 0.5, where plain linear ones would be 0.6 and 0.4; either
    // way they add up to 1.
    if (reciprocal) {
        x = 1.0 / x;
        kLo = 1.0 / kLo;
        kHi = 1.0 / kHi;
    }
    wLo = (kHi - x) / (kHi - kLo);
    wHi = (x - kLo) / (kHi - kLo);
}

// Chromaticity of the inverse gains.
void chromaticity(double r, double g, double b, double& cr, double& cb) {
    // A common factor on the three gains cancels out, and the green share is 1 - cr - cb. Gains of
    // 2, 1, 2 give s = 2 and shares of 0.25 for red and blue.
    const double s = 1.0 / r + 1.0 / g + 1.0 / b;
    cr = (1.0 / r) / s;
    cb = (1.0 / b) / s;
}

bool positiveFinite(double v) { return std::isfinite(v) && v > 0.0; }

// The key that deciphers the stored names. Its stored form and the names' cipher texts are written
// by the build from the KORVANE_NAME_KEY setting. The key only hides the names from a casual look at
// the library; it protects nothing secret.
const VexaCryptography::KeyStore& nameKeyStore() {
    // Built on the first call and kept until the process ends; concurrent first calls wait for the
    // one construction.
    static const VexaCryptography::IncRot13KeyStore store(StoredNameData::kKeyOffset, StoredNameData::kKeyStep,
                                                          StoredNameData::kKeyStoredText, StoredNameData::kKeyLength);
    return store;
}

using StoredNameData::kDownscaleCheckName;
using StoredNameData::kWideningName;

}  // namespace

// Both ELVON sets share their gain rows and tint mode and differ in the matrices alone, so gains,
// temperature and tint come out the same for either. The two older sets are the reverse: common
// matrices, different gain rows.
constexpr ColorDataSet kColorDataElvonV3 = makeSet(kElvonGainRows, kElvonWideGamutMatrixRows, 1);
constexpr ColorDataSet kColorDataElvonV1 = makeSet(kElvonGainRows, kElvonItu709MatrixRows, 1);
constexpr ColorDataSet kColorDataOlder = makeSet(kOlderGainRows, kOlderMatrixRows, 2);
constexpr ColorDataSet kColorDataOlderWide = makeSet(kOlderWideGainRows, kOlderMatrixRows, 2);

// The name is emptied first, so after a failure it holds nothing from an earlier call.
ErrorValue storedName(StoredName which, std::string& name) {
    name.clear();
    try {
        // Pointer and size must be picked by the same condition. sizeof yields the byte count
        // because both names are arrays and not pointers; any other enum value selects the
        // downscale name.
        const unsigned char* data = which == StoredName::ProcessingVersionWidening ? kWideningName : kDownscaleCheckName;
        const size_t size = which == StoredName::ProcessingVersionWidening ? sizeof kWideningName : sizeof kDownscaleCheckName;
        VexaCryptography::Key key;
        ::ErrorValue err = key.set(nameKeyStore());
        std::string clear;
        if (!err.isError()) err = VexaCryptography::decrypt(clear, std::string(reinterpret_cast<const char*>(data), size), key);
        // Two error types meet here: the global ::ErrorValue of the cryptography code is turned
        // into the one of this namespace, which the callers expect.
        if (err.isError()) return ErrorValue("Failed to decrypt : %s", err.getMsg().c_str());
        while (!clear.empty() && clear.back() == '\0') clear.pop_back();
        name = clear;
        return ErrorValue();
    } catch (const std::exception& e) {
        return ErrorValue("Failed to decrypt : %s", e.what());
    }
}

// A variable that is set but empty still counts as set; the text alone cannot tell it from an
// unset one, so callers have to look at isSet. If the name cannot be deciphered, value is left as
// it was.
ErrorValue isStoredNameSet(StoredName which, bool& isSet, std::string* value) {
    isSet = false;
    std::string name;
    ErrorValue err = storedName(which, name);
    if (err.isError()) return err;
    const char* v = std::getenv(name.c_str());
    isSet = v != nullptr;
    if (value != nullptr) *value = v != nullptr ? v : "";
    return ErrorValue();
}

// Having no set is not an error here: ELVON with version 2.0 returns success and null, and the
// calculation that follows then fails with "No data set".
ErrorValue chooseColorDataSet(const ColorDataSet*& set, CameraType type, double processingVersion) {
    set = nullptr;
    switch (type) {
        case ELVON:
            if (processingVersion == 3.0 || processingVersion == 4.0)
                set = &kColorDataElvonV3;
            else if (processingVersion == 1.0)
                set = &kColorDataElvonV1;
            return ErrorValue();
        case K30:
        case K31: {
            // The variable is queried whatever the version, so a failure to decipher its name also
            // fails version 1.0, which would get the older set in either case.
            bool widened = false;
            ErrorValue err = isStoredNameSet(StoredName::ProcessingVersionWidening, widened);
            if (err.isError()) return err;
            set = widened && processingVersion > 1.0 ? &kColorDataOlderWide : &kColorDataOlder;
            return ErrorValue();
        }
        default:
            return ErrorValue();
    }
}

ErrorValue ColorDataTable::setData(const ColorDataSet* set) {
    mData = set;
    return ErrorValue();
}

// The matrix is written on success only, so a caller's old values survive an error.
ErrorValue ColorDataTable::calcMatrix(double matrix[9], double cct) const {
    if (mData == nullptr) return ErrorValue("calcMatrix: No data set");
    // A NaN would find no bracketing rows.
    if (std::isnan(cct)) return ErrorValue("calcMatrix: invalid color temperature %f", cct);
    const ColorDataSet& d = *mData;
    int lo, hi;
    bracket(d.matrixRows, d.matrixCount, d.matrixFirstCct, d.matrixLastCct, cct, lo, hi);
    const double* a = d.matrixRows[lo];
    const double* b = d.matrixRows[hi];
    // Equal keys mean an exact hit or a temperature outside the table: the row is copied as it is,
    // since the weights would divide by zero.
    if (a[0] == b[0]) {
        for (int i = 0; i < 9; ++i) matrix[i] = a[i + 1];
        return ErrorValue();
    }
    double wLo, wHi;
    weights(cct, a[0], b[0], mInterpolateReciprocal, wLo, wHi);
    for (int i = 0; i < 9; ++i) matrix[i] = wLo * a[i + 1] + wHi * b[i + 1];
    return ErrorValue();
}

ErrorValue ColorDataTable::calcGainFactors2(double& red, double& green, double& blue, double cct, double tint) const {
    if (mData == nullptr) return ErrorValue("calcGainFactors2: No data set");
    if (std::isnan(cct)) return ErrorValue("calcGainFactors2: invalid color temperature %f", cct);
    // The tint is not applied on this path.
    if (cct <= 0.0) {
        red = green = blue = 1.0;
        return ErrorValue();
    }
    const ColorDataSet& d = *mData;
    int lo, hi;
    bracket(d.gainRows, d.gainCount, d.gainFirstCct, d.gainLastCct, cct, lo, hi);
    const double* a = d.gainRows[lo];
    const double* b = d.gainRows[hi];
    // Red, green, blue and the tint slope are worked out in v and handed over after the tint step,
    // so the caller's gains stay unchanged if that step fails.
    double v[4];
    if (a[0] == b[0]) {
        for (int i = 0; i < 4; ++i) v[i] = a[i + 1];
    } else {
        double wLo, wHi;
        weights(cct, a[0], b[0], mInterpolateReciprocal, wLo, wHi);
        for (int i = 0; i < 4; ++i) v[i] = wLo * a[i + 1] + wHi * b[i + 1];
    }
    ErrorValue err = applyTintToGainFactors(v[0], v[1], v[2], tint, v[3]);
    if (err.isError()) return err;
    red = v[0];
    green = v[1];
    blue = v[2];
    return ErrorValue();
}

ErrorValue ColorDataTable::applyTintToGainFactors(double& red, double& green, double& blue, double tint,
                                                  double slope) const {
    if (mData == nullptr) return ErrorValue("applyTintToGainFactors: No data set");
    // A negative slope marks gains that take no tint, and they pass unchanged. This comes before
    // the mode is looked at, so a set without tint support still works with tint 0.
    if (slope < 0.0 || tint == 0.0) return ErrorValue();
    const int mode = mData->tintMode;
    // Mode 1 returns green as it came in and scales red and blue as if it were 1, hence the narrow
    // tolerance.
    if (mode != 2 && !(std::fabs(green - 1.0) < 0.00001))
        return ErrorValue("applyTintToGainFactors: Tint is not implemented for slope == %f, tint == %f, g == %f, as g != 1.0.",
                          slope, tint, green);
    double cr, cb;
    chromaticity(red, green, blue, cr, cb);
    // One unit of tint is a move of 0.005 in the plane of red and blue shares, along the direction
    // (1, slope). The root normalizes that direction: tint 2 with slope 0.75 gives d = 0.01 / 1.25
    // = 0.008 in red and 0.006 in blue, a distance of 0.01.
    const double d = tint * 0.005 / std::sqrt(slope * slope + 1.0);
    const double cr2 = cr + d;
    const double cb2 = cb + d * slope;
    const double cg2 = 1.0 - cr2 - cb2;
    double r, g, b;
    switch (mode) {
        case 0:
            return ErrorValue("applyTintToGainFactors: Color data does not support tint");
        case 1:
            // Gains are inversely proportional to the shares, here scaled to green = 1: red, green
            // and blue shares of 0.25, 0.5, 0.25 give gains of 2, 1, 2.
            r = cg2 / cr2;
            g = green;
            b = cg2 / cb2;
            break;
        case 2: {
            // Dividing the largest share by each one makes the smallest gain exactly 1. Red, green
            // and blue shares of 0.5, 0.3, 0.2 give gains of 1, 1.667 and 2.5.
            double m = cg2;
            if (cr2 > m) m = cr2;
            if (cb2 > m) m = cb2;
            r = m / cr2;
            g = m / cg2;
            b = m / cb2;
            break;
        }
        default:
            return ErrorValue("applyTintToGainFactors: Internal error: invalid tint mode %d", mode);
    }
    // A tint that moves the white point out of the chromaticity triangle gives gains that are
    // zero, negative or not finite: no white balance can come of it.
    if (!positiveFinite(r) || !positiveFinite(g) || !positiveFinite(b))
        return ErrorValue("applyTintToGainFactors: tint %f gives invalid gain factors (%f,%f,%f)", tint, r, g, b);
    red = r;
    green = g;
    blue = b;
    return ErrorValue();
}

// Invalid gains set cct and tint to 0 but leave notFound unwritten, so the returned error has to
// be looked at before that flag.
ErrorValue ColorDataTable::calcCCT(double& cct, double& tint, bool& notFound, double red, double green,
                                   double blue) const {
    ErrorValue inner;
    if (mData == nullptr)
        inner = ErrorValue("calcCCT: No data set");
    else if (red == 0.0 || green == 0.0 || blue == 0.0)
        inner = ErrorValue("calcCCT: Chromaticity calculation impossible. One of the 3 factors is null (%f,%f,%f)", red,
                           green, blue);
    else if (!positiveFinite(red) || !positiveFinite(green) || !positiveFinite(blue))
        inner = ErrorValue(
            "calcCCT: Chromaticity calculation impossible. The 3 factors must be positive and finite (%f,%f,%f)", red,
            green, blue);
    if (inner.isError()) {
        cct = 0.0;
        tint = 0.0;
        return ErrorValue("Could not derive CCT from gain factors (%s)", inner.getMsg());
    }
    const ColorDataSet& d = *mData;
    double cr, cb;
    chromaticity(red, green, blue, cr, cb);
    for (int i = 0; i + 1 < d.gainCount; ++i) {
        const double* a = d.gainRows[i];
        const double* b = d.gainRows[i + 1];
        double cri, cbi, crj, cbj;
        chromaticity(a[1], a[2], a[3], cri, cbi);
        chromaticity(b[1], b[2], b[3], crj, cbj);
        const double si = a[4], sj = b[4];
        const double dr = crj - cri, db = cbj - cbi;
        // ti and tj locate the point where a line through the measured chromaticity, drawn with
        // the tint slope of row i or j, meets the step between the two rows. Each is the negated
        // fraction of the step counted from its own row: a quarter of the way along with equal
        // slopes gives ti = -0.25 and tj = 0.75. Opposite signs therefore mean that the rows
        // bracket the gains.
        const double ti = ((cb - cbi) - (cr - cri) * si) / (si * dr - db);
        const double tj = ((cb - cbj) - (cr - crj) * sj) / (sj * dr - db);
        // A pair whose lines are parallel to the step between its rows brackets nothing.
        if (!std::isfinite(ti) || !std::isfinite(tj)) continue;
        // The two near-zero cases come before the sign test, because rounding can give both values
        // the same sign for gains that lie on a row, and the pair would be skipped.
        double w;
        if (std::fabs(tj) >= std::fabs(ti) && std::fabs(ti) < 1e-8)
            w = 0.0;
        else if (std::fabs(ti) >= std::fabs(tj) && std::fabs(tj) < 1e-8)
            w = 1.0;
        else if ((ti < 0.0 && tj < 0.0) || (ti > 0.0 && tj > 0.0))
            continue;
        else
            w = std::fabs(ti) / (std::fabs(ti) + std::fabs(tj));
        // The mean is taken in 1/CCT, the counterpart of the reciprocal weights: w = 0.5 between
        // 2000 and 3000 gives 2400.
        const double foundCct = 1.0 / ((1.0 - w) / a[0] + w / b[0]);
        const double s = (1.0 - w) * si + w * sj;
        // e is the negated red-share offset from the step between the rows, measured along slope
        // s. The division by -0.005 turns the sign back and undoes the scaling of
        // applyTintToGainFactors: an offset of 0.008 with s = 0.75 gives 1.25 * 0.008 / 0.005 = 2.
        const double e = ((cb - cbi) * dr - (cr - cri) * db) / (db - s * dr);
        const double foundTint = std::sqrt(s * s + 1.0) * e / -0.005;
        // A result that is not finite ends the search and is reported as not found.
        if (!std::isfinite(foundCct) || !std::isfinite(foundTint)) break;
        cct = foundCct;
        tint = foundTint;
        notFound = false;
        return ErrorValue();
    }
    // Gains outside the table are no error: the call succeeds, and notFound is what tells this
    // apart from a real temperature.
    notFound = true;
    cct = 0.0;
    tint = 0.0;
    return ErrorValue();
}

}  // namespace Korvane
