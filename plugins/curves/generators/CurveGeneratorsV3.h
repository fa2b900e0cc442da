#pragma once
// Generators of the version-3 curve tables: Cevra encoding, video gamma, tone map (Cevra code to
// linear video) and camera to video (linear signal to video code). Each owns a one-channel table,
// zero-filled at construction, and the curve objects of its last set-up.

#include <memory>
#include <string>

#include "plugins/curves/generators/CurveMathV3.h"
#include "plugins/curves/generators/LutGenerator.h"
#include "plugins/curves/lut/ELlut.h"

// Linear signal i / scale to its Cevra code times scale.
class Cevrav3Generator : public LutGenerator {
public:
    Cevrav3Generator();
    ~Cevrav3Generator();

    // Throws ErrorValue when the exposure index defines no curve (neither 0 nor at least 1, or 0
    // with a nominal speed below 1); the generator is then left without a curve.
    void setParameters(const CevraV3Parameters& p, unsigned scale, float exposureIndex);
    void generate() override;
    ELlut<unsigned short>* getLut() override { return &lut; }

    const CevraV3Parameters& getParameters() const { return params; }
    unsigned getScale() const { return scale; }
    int getExposureIndex() const { return exposureIndex; }

private:
    std::unique_ptr<CevraV3Curve> curve;
    CevraV3Parameters params;
    unsigned scale;
    int exposureIndex;
    ELlut<unsigned short> lut;
};

// Linear i / scale to video code times scale, for the colour spaces "ITU709" and "P3" or a free
// exponent and offset.
class GammaCurveV3Generator : public LutGenerator {
public:
    GammaCurveV3Generator();
    ~GammaCurveV3Generator();

    // "ITU709": exponent 2.725, offset 0.097; "P3": 3.0, 0.112; any other name leaves the
    // generator without a curve (generate then throws).
    void setColorSpace(std::string name, unsigned scale);
    void setParameters(double power, double offset, unsigned scale);
    void generate() override;
    ELlut<unsigned short>* getLut() override { return &lut; }

    unsigned getScale() const { return scale; }

private:
    std::unique_ptr<GammaV3Curve> curve;
    ELlut<unsigned short> lut;
    unsigned scale;
};

// Cevra code to linear video 0..maxValue: tone-map spline, then the 2.725/0.097 gamma undone,
// normalised so that the code of black lands on 5/4095 and the code of white on 1.0.
class ToneMapCurveV3Generator : public LutGenerator {
public:
    ToneMapCurveV3Generator();
    ~ToneMapCurveV3Generator();

    // Throws ErrorValue when the exposure index defines no Cevra curve (see Cevrav3Generator);
    // the generator is then left without curves.
    void setParameters(double knee, double shoulder, int exposureIndex, const CevraV3Parameters& p,
                       unsigned maxValue);
    void generate() override;
    ELlut<unsigned short>* getLut() override { return &lut; }

    double getGain() const { return gain; }
    double getOffset() const { return offset; }
    int getMaxValue() const { return maxValue; }

private:
    std::unique_ptr<ToneMapV3Curve> toneMap;
    std::unique_ptr<GammaV3Curve> gamma;
    std::unique_ptr<CevraV3Curve> cevra;
    int maxValue;
    double gain;
    double offset;
    ELlut<unsigned short> lut;
};

// Linear signal i / (lutSize - 1) through the Cevra curve and the tone-map spline to a 16-bit
// video code: black at 1024, white at 65535, signals below black at 0.
class Camera2VideoCurveV3Generator : public LutGenerator {
public:
    Camera2VideoCurveV3Generator();
    ~Camera2VideoCurveV3Generator();

    // Re-allocates the table when lutSize differs from its size. Throws ErrorValue when that
    // allocation fails (lutSize 0 or above 65536) or the exposure index defines no Cevra curve; the
    // generator is then left without curves.
    void setParameters(const CevraV3Parameters& p, double exposureIndex, double knee, double shoulder,
                       unsigned maxValue, unsigned lutSize);
    void generate() override;
    ELlut<unsigned short>* getLut() override { return &lut; }

    int getExposureIndex() const { return exposureIndex; }
    int getLutSize() const { return lutSize; }
    unsigned getMaxValue() const { return maxValue; }

private:
    std::unique_ptr<CevraV3Curve> cevra;
    std::unique_ptr<ToneMapV3Curve> toneMap;
    int exposureIndex;
    int lutSize;
    unsigned maxValue;
    ELlut<unsigned short> lut;
};
