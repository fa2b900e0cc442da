// Decoder settings: defaults, setters, validation, taking over a header, printing, and the colour
// methods that work on the colour-data set chosen by camera type and processing version.
#include <korvane/KorvaneDecoderSettings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <string>

#include "rawformat/ColorScience.h"

namespace Korvane {

namespace {

// The SDK's own version: the newest processing settings it develops unless widened.
constexpr double kSdkVersion = 3.1;

bool inRange(double v, double lo, double hi) { return v >= lo && v <= hi; }  // false for NaN

// Crispness as stored: times 100, truncated toward zero. Out-of-range values saturate (NaN to
// the lowest int) instead of overflowing the conversion; validate() refuses them either way.
int32_t crispnessTimes100(double crispness) {
    // A crispness of 1.255 is stored as 125.
    const double v = crispness * 100.0;
    // NaN has to be caught first: it compares false with both limits and would reach the cast,
    // whose result is undefined for values an int cannot hold.
    if (std::isnan(v)) return std::numeric_limits<int32_t>::min();
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// The header stores the pixel aspect in single precision, so 1.3 arrives as 1.2999999523. A value
// that is exactly the single-precision form of an accepted ratio stands for that ratio; any other
// value is kept as it is for validate() to judge.
double headerPixelAspect(float v) {
    // 1.0 and 2.0 are exact in both precisions, so 1.3 is the one ratio that this changes.
    for (double accepted : {1.0, 1.3, 2.0})
        if (v == static_cast<float>(accepted)) return accepted;
    return v;
}

// A header's unsigned field as a signed setting; values above the int range saturate.
int32_t headerInt(uint32_t v) {
    // 3000000000 becomes 2147483647, which the crispness check of validate() still refuses as too
    // large.
    return v > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                            : static_cast<int32_t>(v);
}

// The downscale factor 0.0 is admitted when the enciphered-name variable reads "off"; read once
// per process, the answer (or the failure to decipher the name) kept.
ErrorValue downscaleZeroAllowed(bool& allowed) {
    struct Answer {
        ErrorValue err;
        bool allowed = false;
    };
    // A change of the variable after the first query has no effect on this process. If the lambda
    // throws, nothing is stored and the next call tries again. The comparison is exact, so "OFF"
    // does not count.
    static const Answer answer = [] {
        Answer a;
        bool isSet = false;
        std::string value;
        a.err = isStoredNameSet(StoredName::DownscaleCheck, isSet, &value);
        a.allowed = !a.err.isError() && isSet && value == "off";
        return a;
    }();
    allowed = answer.allowed;
    return answer.err;
}

// Unset or exactly "0" gives 3.1, and any other text, "00" included, gives 4.0. The variable is
// read at each call, unlike the downscale answer.
double newestProcessingVersion() {
    const char* v = std::getenv("KORVANE_SDK_ENABLE_PROCV4");
    return v != nullptr && std::strcmp(v, "0") != 0 ? 4.0 : kSdkVersion;
}

// The set may be null without an error when the type and version have none; the table's
// calculation methods then report it. On a failure the table also holds null, because
// chooseColorDataSet clears the pointer first.
ErrorValue tableFor(ColorDataTable& table, CameraType type, double version) {
    const ColorDataSet* set = nullptr;
    ErrorValue err = chooseColorDataSet(set, type, version);
    table.setData(set);
    return err;
}

// The checks of validate(), in the order in which it runs them; the first failure decides.

// Colour: encoding range, colour space, the encoding that goes with it, illumination.
ErrorValue checkColour(ColorEncodingRange range, ColorSpace cs, ColorEncoding encoding, Illumination illumination) {
    if (range > 2 || range < 0) return ErrorValue("KORVANE Decoder Settings: no legal color encoding range set");
    // Splits the colour spaces into the three that go with Cevra and the two that go with Video.
    // ACES has a name in printSettings but belongs to neither group, so it is refused.
    const bool logSpace = cs == CameraNative || cs == WideGamut || cs == Film;
    if (!(cs == ITU709 || cs == P3 || logSpace))
        return ErrorValue(
            "KORVANE Decoder Settings: color space not yet supported. Please use ITU709 or P3 or CameraNative or "
            "WideGamut or Film");
    if (encoding != Cevra && encoding != Video)
        return ErrorValue(
            "KORVANE Decoder Settings: color encoding not supported. Please use Cevra or Video. Color Encoding: %d",
            static_cast<int>(encoding));
    if (encoding == Video && logSpace)
        return ErrorValue(
            "KORVANE Decoder Settings: color encoding not supported for this color space. Please use encoding "
            "Cevra for color spaces CameraNative, WideGamut or Film.");
    // With this test passed, five pairs are left: Cevra with CameraNative, WideGamut or Film, and
    // Video with ITU709 or P3.
    if (encoding == Cevra && !logSpace)
        return ErrorValue(
            "KORVANE Decoder Settings: color encoding not supported for this color space. Please use color space "
            "CameraNative, WideGamut or Film for encoding Cevra.");
    // Only an illumination whose numeric value is 0 passes.
    if (illumination > 0 || illumination < 0)
        return ErrorValue("KORVANE Decoder Settings: illegal data for illumination");
    return ErrorValue();
}

// The downscale factor: one of the table's, or 0 where the environment allows it.
ErrorValue checkDownscale(double f) {
    // The exact comparison works for factors given as double literals; a 1.4 widened from single
    // precision does not match. Apart from 0.0, the list has to agree with the ratios in
    // downsamplingFactorToRatio.
    if (f == 1.0 || f == 1.25 || f == 1.4 || f == 1.5 || f == 2.0 || f == 3.0 || f == 3.75) return ErrorValue();
    bool zeroAllowed = false;
    // The environment is consulted for 0.0 alone, so a name that cannot be deciphered does not
    // disturb the other factors.
    if (f == 0.0) {
        ErrorValue err = downscaleZeroAllowed(zeroAllowed);
        if (err.isError()) return err;
    }
    if (!zeroAllowed)
        return ErrorValue(
            "KORVANE Decoder Settings: illegal downscaling factor. Please use 1.0 1.25 1.4 1.5 2.0 3.0 or 3.75");
    return ErrorValue();
}

// Exposure index, colour temperature and processing version by camera type.
ErrorValue checkCamera(CameraType type, int iso, double cct, double v) {
    // As version 1.0 is the one allowed here, the version check later on leaves these cameras
    // CameraNative, ITU709 and P3.
    if (type == K30 || type == K31) {
        if (iso < 50 || iso > 500)
            return ErrorValue("KORVANE Decoder Settings: exposure index %d out of range [50 .. 500]", iso);
        if (!inRange(cct, 3200.0, 7000.0))
            return ErrorValue(
                "KORVANE Decoder Settings: color temperature out of range [3200 .. 7000] for camera K30/K31");
        if (v != 1.0)
            return ErrorValue(
                "KORVANE Decoder Settings: processing version not available for camera K30/K31. Use 1.0.");
    } else if (type == ELVON) {
        // The wider exposure range comes with version 3.0: an index of 3200 is refused for version
        // 1.0 and accepted for 3.0. A NaN version matches neither branch and is caught by
        // checkRanges.
        if (v < 3.0) {
            if (iso < 50 || iso > 1600)
                return ErrorValue("KORVANE Decoder Settings: exposure index %d out of range [50 .. 1600]", iso);
        } else if (v == 3.0 || v == 4.0) {
            if (iso < 50 || iso > 3200)
                return ErrorValue("KORVANE Decoder Settings: exposure index %d out of range [50 .. 3200]", iso);
        }
        if (!inRange(cct, 2000.0, 11000.0))
            return ErrorValue(
                "KORVANE Decoder Settings: color temperature out of range [2000 .. 11000] for camera ELVON");
    } else {
        // An unknown camera type gets the narrow exposure range of the older models together with
        // the wide temperature range of ELVON.
        if (iso < 50 || iso > 500)
            return ErrorValue("KORVANE Decoder Settings: exposure index %d out of range [50 .. 500]", iso);
        if (!inRange(cct, 2000.0, 11000.0))
            return ErrorValue(
                "KORVANE Decoder Settings: color temperature out of range [2000 .. 11000] for unknown camera "
                "model");
    }
    return ErrorValue();
}

// The picture settings' ranges, and numbers without a range of their own that still have to be numbers.
ErrorValue checkRanges(double pixelAspect, int32_t crispness100, double colorBlending, const double desired[3],
                       double tint, const double burntIn[3], double v) {
    // A NaN equals none of the three ratios and is refused as well.
    if (!(pixelAspect == 1.0 || pixelAspect == 1.3 || pixelAspect == 2.0))
        return ErrorValue("KORVANE Decoder Settings: illegal value %1.0f for pixel aspect. Please use 1.0 1.3 or 2.0",
                          pixelAspect);
    // Works on the stored hundredths, so 300 stands for 3.0. The saturated values from
    // crispnessTimes100 and headerInt end here.
    if (crispness100 < 0 || crispness100 > 300)
        return ErrorValue("KORVANE Decoder Settings: crispness value out of range [0 ... 300] i.e. [0.0 ... 3.0]");
    if (!inRange(colorBlending, 0.0, 1.0))
        return ErrorValue("KORVANE Decoder Settings: colour saturation value out of range [0.0 1.0]");
    if (!inRange(desired[0], 0.0, 4.0))
        return ErrorValue("KORVANE Decoder Settings: whitebalance red factor out of range [0.0 4.0]");
    if (!inRange(desired[1], 0.0, 4.0))
        return ErrorValue("KORVANE Decoder Settings: whitebalance green factor out of range [0.0 4.0]");
    if (!inRange(desired[2], 0.0, 4.0))
        return ErrorValue("KORVANE Decoder Settings: whitebalance blue factor out of range [0.0 4.0]");
    // The tint has no limits of its own, but NaN or infinity would spread into every gain
    // calculated with it.
    if (!std::isfinite(tint))
        return ErrorValue("KORVANE Decoder Settings: green/magenta tint %f is not a finite number", tint);
    if (!std::isfinite(burntIn[0]) || !std::isfinite(burntIn[1]) || !std::isfinite(burntIn[2]))
        return ErrorValue("KORVANE Decoder Settings: burnt in whitebalance factors (%f, %f, %f) are not finite numbers",
                          burntIn[0], burntIn[1], burntIn[2]);
    // The graph divides the desired gains by the burnt-in ones.
    if (burntIn[0] == 0.0 || burntIn[1] == 0.0 || burntIn[2] == 0.0)
        return ErrorValue("KORVANE Decoder Settings: burnt in whitebalance factors (%f, %f, %f) must not be 0",
                          burntIn[0], burntIn[1], burntIn[2]);
    // Has to run before checkVersion: NaN and minus infinity both pass its "too new" comparison.
    if (!std::isfinite(v))
        return ErrorValue("KORVANE Decoder Settings: processing settings version %f is not a finite number", v);
    return ErrorValue();
}

// The processing version against the newest this library develops and the colour spaces of older
// versions; the proxy factor.
ErrorValue checkVersion(double v, ColorSpace cs, bool proxyMode, int proxyFactor) {
    // Without the environment variable the limit is 3.1, so 3.0 passes and 4.0 is refused,
    // although setProcessingSettingsVersion stores 4.0 without complaint.
    const double newest = newestProcessingVersion();
    if (v > newest)
        return ErrorValue(
            "KORVANE Decoder Settings: processing settings (%f) are too new for this version of the KORVANE SDK "
            "(%f). Please update your Software!",
            v, newest);
    if (v < 3.0 && (cs == WideGamut || cs == Film))
        return ErrorValue(
            "KORVANE Decoder Settings: color space not available in this processing version. Please choose "
            "CameraNative, ITU709 or P3");
    // Outside proxy mode the factor is not looked at.
    if (proxyMode && proxyFactor != 2 && proxyFactor != 3)
        return ErrorValue("KORVANE Decoder Settings: illegal proxy factor. Must be 2 or 3!");
    return ErrorValue();
}

// Stands in for the text of a caught exception, so callers of the methods with a try block get an
// ErrorValue that names the method.
ErrorValue unexpected(const char* where) { return ErrorValue("%s: unexpected internal failure", where); }

}  // namespace

// The defaults fit together: Video goes with ITU709, the exposure index and temperature lie in
// ELVON's ranges for version 3.0, and the burnt-in gains are 1 because 0 is refused as a divisor.
KorvaneDecoderSettings::KorvaneDecoderSettings()
    : mColorEncoding(Video),
      mColorEncodingRange(fullRange),
      mColorSpace(ITU709),
      mIllumination(planck),
      mCameraType(ELVON),
      mDeBayeringMode(AMC1),
      mISO(200),
      mProxyFactor(2),
      mCrispness100(100),
      mDownscaleFactor(1.4),
      mPixelAspect(1.0),
      mColorBlending(1.0),
      mBurntInWhiteBalance{1.0, 1.0, 1.0},
      mDesiredWhiteBalance{0.0, 0.0, 0.0},
      mCCT(5600.0),
      mTint(0.0),
      mProcessingVersion(3.0),
      mProxyMode(false) {}

KorvaneDecoderSettings::KorvaneDecoderSettings(const KorvaneDecoderSettings& other) = default;
KorvaneDecoderSettings& KorvaneDecoderSettings::operator=(const KorvaneDecoderSettings& other) = default;
KorvaneDecoderSettings::~KorvaneDecoderSettings() = default;

// Compares the stored values exactly, without tolerance, so settings that hold a NaN are unequal
// even to themselves. A new member has to be added here, or two differing objects will pass as
// equal.
bool KorvaneDecoderSettings::operator==(const KorvaneDecoderSettings& o) const {
    for (int i = 0; i < 3; ++i)
        if (mBurntInWhiteBalance[i] != o.mBurntInWhiteBalance[i] || mDesiredWhiteBalance[i] != o.mDesiredWhiteBalance[i])
            return false;
    return mColorEncoding == o.mColorEncoding && mColorEncodingRange == o.mColorEncodingRange &&
           mColorSpace == o.mColorSpace && mIllumination == o.mIllumination && mCameraType == o.mCameraType &&
           mDeBayeringMode == o.mDeBayeringMode && mISO == o.mISO && mProxyFactor == o.mProxyFactor &&
           mCrispness100 == o.mCrispness100 && mDownscaleFactor == o.mDownscaleFactor &&
           mPixelAspect == o.mPixelAspect && mColorBlending == o.mColorBlending && mCCT == o.mCCT &&
           mTint == o.mTint && mProcessingVersion == o.mProcessingVersion && mProxyMode == o.mProxyMode;
}

bool KorvaneDecoderSettings::operator!=(const KorvaneDecoderSettings& o) const { return !(*this == o); }

void KorvaneDecoderSettings::getBurntInWhiteBalance(double& red, double& green, double& blue) const {
    red = mBurntInWhiteBalance[0];
    green = mBurntInWhiteBalance[1];
    blue = mBurntInWhiteBalance[2];
}

// Hands out the desired gains; the gains already burnt into the image have their own getter.
void KorvaneDecoderSettings::getWhiteBalance(double& red, double& green, double& blue) const {
    red = mDesiredWhiteBalance[0];
    green = mDesiredWhiteBalance[1];
    blue = mDesiredWhiteBalance[2];
}

// This setter and the plain ones after it store the value unchecked. What is legal often depends
// on several settings, such as encoding and colour space, so they can be set in any order and
// validate() judges the result.
ErrorValue KorvaneDecoderSettings::setColorEncoding(ColorEncoding v) { mColorEncoding = v; return ErrorValue(); }
ErrorValue KorvaneDecoderSettings::setColorEncodingRange(ColorEncodingRange v) { mColorEncodingRange = v; return ErrorValue(); }
ErrorValue KorvaneDecoderSettings::setColorSpace(ColorSpace v) { mColorSpace = v; return ErrorValue(); }
ErrorValue KorvaneDecoderSettings::setCameraType(CameraType v) { mCameraType = v; return ErrorValue(); }
ErrorValue KorvaneDecoderSettings::setDeBayeringMode(DeBayeringMode v) { mDeBayeringMode = v; return ErrorValue(); }
ErrorValue KorvaneDecoderSettings::setISO(int v) { mISO = v; return ErrorValue(); }
ErrorValue KorvaneDecoderSettings::setColorBlending(double v) { mColorBlending = v; return ErrorValue(); }
void KorvaneDecoderSettings::setProxyMode(bool v) { mProxyMode = v; }

ErrorValue KorvaneDecoderSettings::setBurntInWhiteBalance(double red, double green, double blue) {
    mBurntInWhiteBalance[0] = red;
    mBurntInWhiteBalance[1] = green;
    mBurntInWhiteBalance[2] = blue;
    return ErrorValue();
}

// Checks at once, unlike the plain setters; a refused factor leaves the former one in place.
ErrorValue KorvaneDecoderSettings::setProxyFactor(int factor) {
    if (factor != 2 && factor != 3) return ErrorValue("Proxy factor of %d not supported. Use value 3 or 2", factor);
    mProxyFactor = factor;
    return ErrorValue();
}

ErrorValue KorvaneDecoderSettings::getDownsamplingSetting(double& factor, double& pixelAspect, int& crispness100) const {
    factor = mDownscaleFactor;
    pixelAspect = mPixelAspect;
    crispness100 = mCrispness100;
    return ErrorValue();
}

// Takes the crispness already multiplied by 100, while setDownscaleSetting takes the plain number:
// 150 here equals 1.5 there.
ErrorValue KorvaneDecoderSettings::setDownsamplingSetting(double factor, double pixelAspect, int crispness100) {
    mDownscaleFactor = factor;
    mPixelAspect = pixelAspect;
    mCrispness100 = crispness100;
    return ErrorValue();
}

ErrorValue KorvaneDecoderSettings::getDownscaleSetting(double& factor, double& pixelAspect, double& crispness) const {
    factor = mDownscaleFactor;
    pixelAspect = mPixelAspect;
    // What comes back is the stored precision: a crispness set as 1.255 reads as 1.25.
    crispness = mCrispness100 / 100.0;
    return ErrorValue();
}

ErrorValue KorvaneDecoderSettings::setDownscaleSetting(double factor, double pixelAspect, double crispness) {
    mDownscaleFactor = factor;
    mPixelAspect = pixelAspect;
    mCrispness100 = crispnessTimes100(crispness);
    return ErrorValue();
}

ErrorValue KorvaneDecoderSettings::setProcessingSettingsVersion(double version) {
    // Accepted for any camera type. Whether the version suits the camera, or is too new, is left
    // to validate().
    if (version == 1.0 || version == 3.0 || version == 4.0) {
        mProcessingVersion = version;
        return ErrorValue();
    }
    try {
        // Any other finite version is stored only while the widening variable is set. What the
        // variable contains does not matter, and if its name cannot be deciphered, that error is
        // returned in place of the "not supported" one.
        bool widened = false;
        ErrorValue err = isStoredNameSet(StoredName::ProcessingVersionWidening, widened);
        if (err.isError()) return err;
        if (widened && std::isfinite(version)) {
            mProcessingVersion = version;
            return ErrorValue();
        }
    } catch (const std::exception&) {
        return unexpected("setProcessingSettingsVersion");
    }
    return ErrorValue("Processing settings version %f not supported. Use value 1.0, 3.0 or 4.0", version);
}

ErrorValue KorvaneDecoderSettings::getIsoRange(CameraType type, int& minimum, int& maximum, double version) {
    // Zeroed first, so both failure paths leave 0 and 0 instead of old values.
    minimum = maximum = 0;
    switch (type) {
        // The version has no influence for the older models.
        case K30:
        case K31:
            minimum = 50;
            maximum = 500;
            return ErrorValue();
        case ELVON:
            // Every finite version up to the widest limit that validate() can accept.
            if (std::isfinite(version) && version < 3.0) {
                minimum = 50;
                maximum = 1600;
                return ErrorValue();
            }
            // Versions in between, such as 3.5, get the same range as 3.0 and 4.0. A NaN or a
            // version above 4.0 ends in the error below.
            if (inRange(version, 3.0, 4.0)) {
                minimum = 50;
                maximum = 3200;
                return ErrorValue();
            }
            return ErrorValue("KorvaneDecoderSettings::getIsoRange: unknown processing version!");
        default:
            return ErrorValue("KorvaneDecoderSettings::getIsoRange: unknown camera type!");
    }
}

// The limits are also written out in checkCamera and setAdoptedWhite, so a change has to be made
// in all three places.
ErrorValue KorvaneDecoderSettings::getColorTemperatureRange(CameraType type, double& minimum, double& maximum) {
    switch (type) {
        case K30:
        case K31:
            minimum = 3200.0;
            maximum = 7000.0;
            return ErrorValue();
        case ELVON:
            minimum = 2000.0;
            maximum = 11000.0;
            return ErrorValue();
        default:
            minimum = maximum = 0.0;
            return ErrorValue("KorvaneDecoderSettings::getColorTemperatureRange: unknown camera type!");
    }
}

ErrorValue KorvaneDecoderSettings::downsamplingFactorToRatio(double factor, int& numerator, int& denominator) {
    struct Ratio {
        double factor;
        int num, den;
    };
    // The ratio is the output size over the input size. The one for 1.4 is really 1 / 1.40625,
    // which takes a width of 2880 to exactly 2048. The factor 0.0 keeps the full size, like 1.0.
    static const Ratio kRatios[] = {{1.0, 1, 1}, {0.0, 1, 1}, {1.25, 4, 5}, {1.4, 32, 45},
                                    {1.5, 2, 3}, {2.0, 1, 2}, {3.0, 1, 3},  {3.75, 4, 15}};
    for (const Ratio& r : kRatios) {
        if (factor == r.factor) {
            numerator = r.num;
            denominator = r.den;
            return ErrorValue();
        }
    }
    // Numerator and denominator are left untouched on this path.
    return ErrorValue("invalid downsampling factor %f", factor);
}

ErrorValue KorvaneDecoderSettings::validate() const {
    try {
        // Each check runs only if those before it passed, and one error is reported. An ELVON with
        // version 4.0 and exposure index 5000 therefore gets the message about the index, even if
        // the version is too new as well.
        ErrorValue err = checkColour(mColorEncodingRange, mColorSpace, mColorEncoding, mIllumination);
        if (!err.isError()) err = checkDownscale(mDownscaleFactor);
        if (!err.isError()) err = checkCamera(mCameraType, mISO, mCCT, mProcessingVersion);
        if (!err.isError())
            err = checkRanges(mPixelAspect, mCrispness100, mColorBlending, mDesiredWhiteBalance, mTint,
                              mBurntInWhiteBalance, mProcessingVersion);
        if (!err.isError()) err = checkVersion(mProcessingVersion, mColorSpace, mProxyMode, mProxyFactor);
        return err;
    } catch (const std::exception&) {
        return unexpected("validate");
    }
}

ErrorValue KorvaneDecoderSettings::setFromFileHeader(const RawImageMetadata& metadata) {
    try {
        const KorvaneMeta::VexaFileHeaderV3& h = metadata.vexaFileHeader();
        // These four are not taken from the header and go back to their defaults. The debayering
        // mode, the proxy mode and the proxy factor keep what the caller has set.
        mColorEncodingRange = fullRange;
        mIllumination = planck;
        mDownscaleFactor = 1.4;
        mColorBlending = 1.0;

        const uint32_t pv = h.processingVersion();
        // Any other number in the header, 2 for example, is treated as version 1.0.
        mProcessingVersion = pv == 1 || pv == 3 || pv == 4 ? static_cast<double>(pv) : 1.0;

        // Space and encoding are set together, so each known mode gives a pair that checkColour
        // accepts. An unknown mode leaves both as they were before the call.
        switch (h.colorMode()) {
            case 0: mColorSpace = ITU709; mColorEncoding = Video; break;
            case 1: mColorSpace = P3; mColorEncoding = Video; break;
            case 2: mColorSpace = WideGamut; mColorEncoding = Cevra; break;
            case 3:
            case 5: mColorSpace = CameraNative; mColorEncoding = Cevra; break;
            case 4: mColorSpace = Film; mColorEncoding = Cevra; break;
            default: break;
        }

        mISO = headerInt(h.exposureIndex());
        mPixelAspect = headerPixelAspect(h.pixelAspectRatio());
        mCrispness100 = headerInt(h.crispness());
        // K30 does not come out of a header: flag 1 means K31 and any other value ELVON.
        mCameraType = h.cameraFlag() == 1 ? K31 : ELVON;
        mCCT = static_cast<double>(h.colorTemperature());
        mTint = h.tint();

        const double gr = h.wbGainRed(), gg = h.wbGainGreen(), gb = h.wbGainBlue();
        ErrorValue result;
        // Without valid gains the burnt-in ones become 1, which leaves the desired gains unchanged
        // when they are divided by them.
        if (h.wbGainsValid() != 1) {
            setBurntInWhiteBalance(1.0, 1.0, 1.0);
        } else {
            setBurntInWhiteBalance(gr, gg, gb);
            // Gains marked valid but all zero are worked out from the colour temperature with no
            // tint. This relies on camera type, version and temperature having been taken over
            // above.
            if (gr == 0.0 && gg == 0.0 && gb == 0.0) {
                ColorDataTable table;
                result = tableFor(table, mCameraType, mProcessingVersion);
                if (!result.isError())
                    result = table.calcGainFactors2(mBurntInWhiteBalance[0], mBurntInWhiteBalance[1],
                                                    mBurntInWhiteBalance[2], mCCT, 0.0);
                // If the calculation failed, the three gains are still 0, since it writes on
                // success only. They become 1 because validate() refuses 0, and the error is
                // returned all the same.
                if (mBurntInWhiteBalance[0] == 0.0 && mBurntInWhiteBalance[1] == 0.0 && mBurntInWhiteBalance[2] == 0.0)
                    setBurntInWhiteBalance(1.0, 1.0, 1.0);
            }
        }
        // The desired gains take the header's numbers as they stand, whatever the valid flag says
        // and even after a failed calculation.
        mDesiredWhiteBalance[0] = gr;
        mDesiredWhiteBalance[1] = gg;
        mDesiredWhiteBalance[2] = gb;
        return result;
    } catch (const std::exception&) {
        return unexpected("setFromFileHeader");
    }
}

// A value without a name in one of these switches prints no line at all, so a missing line points
// to an unknown setting.
void KorvaneDecoderSettings::printSettings() const {
    switch (mCameraType) {
        case K30: std::printf("Cameratype:\t\t\t\t\t K30\n"); break;
        case K31: std::printf("Cameratype:\t\t\t\t\t K31\n"); break;
        case ELVON: std::printf("Cameratype:\t\t\t\t\t ELVON\n"); break;
        default: break;
    }
    switch (mColorEncoding) {
        case Cevra: std::printf("Colorencoding:\t\t\t\t\t Cevra\n"); break;
        case Video: std::printf("Colorencoding:\t\t\t\t\t Video\n"); break;
        default: break;
    }
    switch (mColorEncodingRange) {
        case fullRange: std::printf("Colorrange:\t\t\t\t\t fullRange\n"); break;
        case extendedRange: std::printf("Colorrange:\t\t\t\t\t extendedRange\n"); break;
        case legalRange: std::printf("Colorrange:\t\t\t\t\t legalRange\n"); break;
        default: break;
    }
    switch (mColorSpace) {
        case ITU709: std::printf("Colorspace:\t\t\t\t\t ITU709\n"); break;
        case CameraNative: std::printf("Colorspace:\t\t\t\t\t CameraNative\n"); break;
        case P3: std::printf("Colorspace:\t\t\t\t\t P3\n"); break;
        case ACES: std::printf("Colorspace:\t\t\t\t\t ACES\n"); break;
        case Film: std::printf("Colorspace:\t\t\t\t\t Film\n"); break;
        case WideGamut: std::printf("Colorspace:\t\t\t\t\t WideGamut\n"); break;
        default: break;
    }
    if (mIllumination == planck) std::printf("Illumination:\t\t\t\t\t planck\n");
    switch (mDeBayeringMode) {
        case Camera: std::printf("DebayeringMode:\t\t\t\t\t Camera\n"); break;
        case AMC1: std::printf("DebayeringMode:\t\t\t\t\t AMC-1\n"); break;
        default: break;
    }
    std::printf("ISO:\t\t\t\t\t\t %d\n", mISO);
    std::printf("Proxy factor:\t\t\t\t\t %d\n", mProxyFactor);
    std::printf("Downscale factor:\t\t\t\t %f\n", mDownscaleFactor);
    std::printf("Anamorph:\t\t\t\t\t %f\n", mPixelAspect);
    // Shows the stored hundredths: a crispness of 1.0 appears as 100.
    std::printf("Crispness:\t\t\t\t\t %d\n", mCrispness100);
    std::printf("Color blending:\t\t\t\t\t %f\n", mColorBlending);
    std::printf("Burnt in whitebalance:\t\t\t\t red: %f, green: %f, blue: %f\n", mBurntInWhiteBalance[0],
                mBurntInWhiteBalance[1], mBurntInWhiteBalance[2]);
    std::printf("Desired whitebalance:\t\t\t\t red: %f, green: %f, blue: %f\n", mDesiredWhiteBalance[0],
                mDesiredWhiteBalance[1], mDesiredWhiteBalance[2]);
    std::printf("Color temperature:\t\t\t\t %f\n", mCCT);
    std::printf("Processing version:\t\t\t\t %f\n", mProcessingVersion);
    std::printf("Green/magenta tint:\t\t\t\t %f\n", mTint);
    std::printf(mProxyMode ? "Running in proxy mode\n" : "Running in high quality mode\n");
}

// Changes no setting. The temperature is not held to the camera's range as in setAdoptedWhite;
// beyond the table the end row applies, and at or below 0 all three gains are 1.
ErrorValue KorvaneDecoderSettings::calcWhiteBalanceGainFactors(double& red, double& green, double& blue, double cct,
                                                               double tint) const {
    try {
        ColorDataTable table;
        ErrorValue err = tableFor(table, mCameraType, mProcessingVersion);
        if (err.isError()) return err;
        return table.calcGainFactors2(red, green, blue, cct, tint);
    } catch (const std::exception&) {
        return unexpected("calcWhiteBalanceGainFactors");
    }
}

// If no table could be chosen, none of the outputs is written. If the gains lie outside the table,
// the call succeeds with notFound set and cct and tint at 0.
ErrorValue KorvaneDecoderSettings::calcCCT(double& cct, double& tint, bool& notFound, double red, double green,
                                           double blue) const {
    try {
        ColorDataTable table;
        ErrorValue err = tableFor(table, mCameraType, mProcessingVersion);
        if (err.isError()) return err;
        return table.calcCCT(cct, tint, notFound, red, green, blue);
    } catch (const std::exception&) {
        return unexpected("calcCCT");
    }
}

// The camera type passed in is ignored; the table follows the camera type and version stored in
// this object.
ErrorValue KorvaneDecoderSettings::calcColorMatrixV1(ColorMatrix& matrix, double cct, CameraType, ColorSpace space) const {
    try {
        ColorDataTable table;
        ErrorValue err = tableFor(table, mCameraType, mProcessingVersion);
        if (err.isError()) return err;
        double m[9];
        err = table.calcMatrix(m, cct);
        if (err.isError()) return err;
        // Any space other than P3 gets the table's matrix unchanged.
        if (space == P3) {
            // Applied on the right: out[r][c] = sum over k of M[r][k] * T[k][c]. Each row of T sums
            // to 1, so the row sums of M are kept.
            static const double T[9] = {0.875905, 0.12207, 0.002025, 0.035332, 0.964542,
                                        0.000126, 0.016382, 0.063767, 0.919851};
            // The product needs its own array, because each row of m is read for three results and
            // must not be overwritten meanwhile.
            double p[9];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) {
                    double s = 0.0;
                    for (int k = 0; k < 3; ++k) s += m[3 * r + k] * T[3 * k + c];
                    p[3 * r + c] = s;
                }
            std::memcpy(m, p, sizeof m);
        }
        // Reached on success only, so the caller's matrix keeps its old content after an error.
        std::memcpy(matrix.m, m, sizeof m);
        return ErrorValue();
    } catch (const std::exception&) {
        return unexpected("calcColorMatrixV1");
    }
}

// Uses the version 3 set of ELVON whatever camera type and version this object holds, so the
// result depends on cct alone.
ErrorValue KorvaneDecoderSettings::calcCevraMatrixV3(ColorMatrix& matrix, double cct) const {
    ColorDataTable table;
    table.setData(&kColorDataElvonV3);
    double m[9];
    ErrorValue err = table.calcMatrix(m, cct);
    if (!err.isError()) std::memcpy(matrix.m, m, sizeof m);
    return err;
}

ErrorValue KorvaneDecoderSettings::getColorSpaceMatrixV3(ColorMatrix& matrix, ColorSpace space) {
    static const double kItu709[9] = {1.485007,  -0.401216, -0.083791, -0.033732, 1.282887,
                                      -0.249155, -0.010776, -0.122018, 1.111242};
    static const double kP3[9] = {1.296541, -0.194182, -0.102359, 0.019844, 1.224098,
                                  -0.243942, 0.031999, -0.036114, 1.004115};
    static const double kFilm[9] = {1.27110325,  -0.28427909, 0.01317584,  -0.12716519, 1.43642876,
                                    -0.30926357, -0.12992721, -0.51028635, 1.64021356};
    // For a space other than these three the matrix is left as it came in and the call still
    // succeeds, so the caller has to fill it beforehand.
    const double* src = space == ITU709 ? kItu709 : space == P3 ? kP3 : space == Film ? kFilm : nullptr;
    if (src != nullptr) std::memcpy(matrix.m, src, sizeof matrix.m);
    return ErrorValue();
}

ErrorValue KorvaneDecoderSettings::setAdoptedWhite(Illumination illumination, double cct, double tint, bool computeGains) {
    // Stored before any check: after an error illumination, temperature and tint hold the new
    // values while the desired gains are still the old ones.
    mIllumination = illumination;
    mCCT = cct;
    mTint = tint;
    if (!computeGains) return ErrorValue();
    try {
        // The range is tested here because the table would not object: it answers a temperature
        // outside its rows with the end row. An unknown camera type skips both tests and fails in
        // the calculation, as it has no set.
        if (mCameraType == ELVON && !inRange(mCCT, 2000.0, 11000.0))
            return ErrorValue(
                "Calculation of whitebalance for ELVON failed due to illegal color temperature %f. Must be within [%f  %f]",
                mCCT, 2000.0, 11000.0);
        // Both older models use the same table and the same range.
        if ((mCameraType == K31 || mCameraType == K30) && !inRange(mCCT, 3200.0, 7000.0))
            return ErrorValue(
                "Calculation of whitebalance for %s failed due to illegal color temperature %f. Must be within [%f  %f]",
                mCameraType == K31 ? "K31" : "K30", mCCT, 3200.0, 7000.0);
        ColorDataTable table;
        ErrorValue err = tableFor(table, mCameraType, mProcessingVersion);
        if (err.isError()) return err;
        // Writes straight into the members, which works because calcGainFactors2 leaves its
        // outputs alone when it fails.
        return table.calcGainFactors2(mDesiredWhiteBalance[0], mDesiredWhiteBalance[1], mDesiredWhiteBalance[2], mCCT,
                                      mTint);
    } catch (const std::exception&) {
        return unexpected("setAdoptedWhite");
    }
}

ErrorValue KorvaneDecoderSettings::setWhiteBalance(double red, double green, double blue, bool computeCct) {
    // The gains are kept even if no temperature can be found for them.
    mDesiredWhiteBalance[0] = red;
    mDesiredWhiteBalance[1] = green;
    mDesiredWhiteBalance[2] = blue;
    if (!computeCct) return ErrorValue();
    try {
        ColorDataTable table;
        ErrorValue err = tableFor(table, mCameraType, mProcessingVersion);
        if (err.isError()) return err;
        // Local results keep mCCT and mTint intact: calcCCT sets its outputs to 0 for invalid
        // gains and for gains that no pair of rows brackets.
        double cct = 0.0, tint = 0.0;
        bool notFound = true;
        err = table.calcCCT(cct, tint, notFound, red, green, blue);
        if (err.isError()) return ErrorValue("%s", err.getMsg());
        // The code 1 lets a caller tell gains outside the table from the other errors, which are
        // built from a message alone.
        if (notFound) return ErrorValue(1, "RGB gains out of range");
        // The temperature is not compared with the camera's range here; validate() does that
        // later.
        mCCT = cct;
        mTint = tint;
        return ErrorValue();
    } catch (const std::exception&) {
        return unexpected("setWhiteBalance");
    }
}

}  // namespace Korvane
