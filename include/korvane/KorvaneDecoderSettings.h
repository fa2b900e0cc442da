#pragma once
// Decoder settings and their validation, with the colour science behind them: white-balance
// gains, colour matrices and the correlated colour temperature of a set of gains.
#include <cstdint>

#include <korvane/KorvaneExport.h>
#include <korvane/KorvaneTypes.h>

namespace Korvane {

// Every enumeration has a fixed 32-bit underlying type, so a host may store any value in it;
// validate() refuses values outside the lists.
enum CameraType : std::int32_t { K30 = 0, K31 = 1, ELVON = 2 };
enum ColorEncoding : std::int32_t { Cevra = 0, Video = 1 };
enum ColorEncodingRange : std::int32_t { fullRange = 0, extendedRange = 1, legalRange = 2 };
enum ColorSpace : std::int32_t { ITU709 = 0, CameraNative = 1, P3 = 2, ACES = 3, Film = 4, WideGamut = 5 };
// Printed as "Camera" and "AMC-1".
enum DeBayeringMode : std::int32_t { Camera = 0, AMC1 = 1 };
enum Illumination : std::int32_t { planck = 0 };

// A 3x3 colour matrix, row-major: out[row] = sum over k of m[3 * row + k] * in[k].
struct ColorMatrix {
    double m[9];
};

class KORVANE_API KorvaneDecoderSettings {
public:
    KorvaneDecoderSettings();
    KorvaneDecoderSettings(const KorvaneDecoderSettings& other);
    KorvaneDecoderSettings& operator=(const KorvaneDecoderSettings& other);
    virtual ~KorvaneDecoderSettings();

    // Every field equal (a NaN is never equal).
    bool operator==(const KorvaneDecoderSettings& other) const;
    bool operator!=(const KorvaneDecoderSettings& other) const;

    ColorEncoding getColorEncoding() const { return mColorEncoding; }
    ColorEncodingRange getColorEncodingRange() const { return mColorEncodingRange; }
    ColorSpace getColorSpace() const { return mColorSpace; }
    Illumination getIllumination() const { return mIllumination; }
    CameraType getCameraType() const { return mCameraType; }
    DeBayeringMode getDeBayeringMode() const { return mDeBayeringMode; }
    int getISO() const { return mISO; }
    int getProxyFactor() const { return mProxyFactor; }
    bool getProxyMode() const { return mProxyMode; }
    double getColorBlending() const { return mColorBlending; }
    double getGreenMagentaTint() const { return mTint; }
    double getCorrelatedColorTemperature() const { return mCCT; }
    double getProcessingSettingsVersion() const { return mProcessingVersion; }
    void getBurntInWhiteBalance(double& red, double& green, double& blue) const;
    // The desired white balance.
    void getWhiteBalance(double& red, double& green, double& blue) const;

    // Plain setters: no check here, validate() is the gate before decoding.
    ErrorValue setColorEncoding(ColorEncoding encoding);
    ErrorValue setColorEncodingRange(ColorEncodingRange range);
    ErrorValue setColorSpace(ColorSpace space);
    ErrorValue setCameraType(CameraType type);
    ErrorValue setDeBayeringMode(DeBayeringMode mode);
    ErrorValue setISO(int iso);
    ErrorValue setColorBlending(double blending);
    ErrorValue setBurntInWhiteBalance(double red, double green, double blue);
    void setProxyMode(bool proxyMode);

    // 2 or 3; any other value is refused and the factor kept.
    ErrorValue setProxyFactor(int factor);

    // Downscale factor, pixel aspect and crispness times 100, copied as they are.
    ErrorValue getDownsamplingSetting(double& factor, double& pixelAspect, int& crispness100) const;
    ErrorValue setDownsamplingSetting(double factor, double pixelAspect, int crispness100);
    // The same with crispness as a plain number (stored times 100, truncated toward zero; a value
    // that does not fit an int is stored as the nearest int limit, NaN as the lowest, so that
    // validate() refuses it).
    ErrorValue getDownscaleSetting(double& factor, double& pixelAspect, double& crispness) const;
    ErrorValue setDownscaleSetting(double factor, double pixelAspect, double crispness);

    // 1.0, 3.0 or 4.0; other finite versions only while the widening environment variable is set.
    // A version that is not taken is refused with an error and the stored version kept.
    ErrorValue setProcessingSettingsVersion(double version);

    // Accepted exposure-index and colour-temperature ranges of a camera (and processing version).
    static ErrorValue getIsoRange(CameraType type, int& minimum, int& maximum, double processingVersion);
    static ErrorValue getColorTemperatureRange(CameraType type, double& minimum, double& maximum);
    // Resampling ratio (output : input) of a downscale factor.
    static ErrorValue downsamplingFactorToRatio(double factor, int& numerator, int& denominator);

    // The single gate before decoding; the first failing test decides.
    ErrorValue validate() const;
    // Takes over the processing and colour fields of a frame's header.
    ErrorValue setFromFileHeader(const RawImageMetadata& metadata);
    // Writes the settings to standard output, one line per field.
    void printSettings() const;

    // Colour science on the colour-data set that camera type and processing version choose.
    ErrorValue calcWhiteBalanceGainFactors(double& red, double& green, double& blue, double cct,
                                           double tint) const;
    ErrorValue calcCCT(double& cct, double& tint, bool& notFound, double red, double green,
                       double blue) const;
    // The camera-type argument has no effect: the settings' own camera type decides.
    ErrorValue calcColorMatrixV1(ColorMatrix& matrix, double cct, CameraType type, ColorSpace space) const;
    // Camera RGB to the camera's wide gamut, current processing, whatever the camera type.
    ErrorValue calcCevraMatrixV3(ColorMatrix& matrix, double cct) const;
    // Wide gamut to ITU709, P3 or Film; any other colour space leaves the matrix untouched.
    static ErrorValue getColorSpaceMatrixV3(ColorMatrix& matrix, ColorSpace space);
    // Stores illumination, CCT and tint; when asked, derives the desired white balance from them.
    ErrorValue setAdoptedWhite(Illumination illumination, double cct, double tint, bool computeGains);
    // Stores the desired white balance; when asked, derives CCT and tint from it.
    ErrorValue setWhiteBalance(double red, double green, double blue, bool computeCct);

private:
    ColorEncoding mColorEncoding;
    ColorEncodingRange mColorEncodingRange;
    ColorSpace mColorSpace;
    Illumination mIllumination;
    CameraType mCameraType;
    DeBayeringMode mDeBayeringMode;
    std::int32_t mISO;
    std::int32_t mProxyFactor;
    std::int32_t mCrispness100;
    double mDownscaleFactor;
    double mPixelAspect;
    double mColorBlending;
    double mBurntInWhiteBalance[3];
    double mDesiredWhiteBalance[3];
    double mCCT;
    double mTint;
    double mProcessingVersion;
    bool mProxyMode;
};

}  // namespace Korvane
