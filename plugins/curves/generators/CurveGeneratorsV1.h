#pragma once
// Generators of the version-1 curve tables: Cevra encoding, tone map and camera to video. Each
// owns a one-channel table, zero-filled at construction, and the curve records of its last set-up.
// Entries are truncated (no rounding offset); values beyond 0..65535 saturate.

#include <memory>

#include "plugins/curves/generators/CurveMathV1.h"
#include "plugins/curves/generators/LutGenerator.h"
#include "plugins/curves/lut/ELlut.h"

// Entry i = trunc(scale * cevra(i / 65535)), the index ratio taken in single precision.
class CevraGenerator : public LutGenerator {
public:
    CevraGenerator();
    ~CevraGenerator();

    void setParameters(const CevraV1Parameters& params, unsigned scale, float exposureIndex);
    void generate() override;
    ELlut<unsigned short>* getLut() override { return &lut; }

    const CevraV1Parameters& getParameters() const { return params; }
    unsigned getScale() const { return scale; }
    int getExposureIndex() const { return exposureIndex; }

private:
    std::unique_ptr<CevraV1Curve> curve;
    CevraV1Parameters params;
    unsigned scale;
    int exposureIndex;
    ELlut<unsigned short> lut;
};

// Entry i = trunc(maxValue * toneMap(i / 65535)), the index ratio taken in single precision.
class ToneMapCurveGenerator : public LutGenerator {
public:
    ToneMapCurveGenerator();
    ~ToneMapCurveGenerator();

    void setParameters(double gamma, double knee, double roll, unsigned maxValue);
    void generate() override;
    ELlut<unsigned short>* getLut() override { return &lut; }

    unsigned getMaxValue() const { return maxValue; }

private:
    std::unique_ptr<ToneMapV1Curve> curve;
    unsigned maxValue;
    ELlut<unsigned short> lut;
};

// Linear signal i / (lutSize - 1) through the Cevra curve and the tone map to a 16-bit video code:
// black at 1024, white at 65535, signals below black at 0.
class Camera2VideoCurveGenerator : public LutGenerator {
public:
    Camera2VideoCurveGenerator();
    ~Camera2VideoCurveGenerator();

    // Re-allocates the table when lutSize differs from its size; throws ErrorValue when that
    // allocation fails (lutSize 0 or above 65536), leaving the generator without curves.
    void setParameters(const CevraV1Parameters& params, double exposureIndex, double gamma, double knee, double roll,
                       unsigned maxValue, unsigned lutSize);
    void generate() override;
    ELlut<unsigned short>* getLut() override { return &lut; }

    int getExposureIndex() const { return exposureIndex; }
    int getLutSize() const { return lutSize; }
    unsigned getMaxValue() const { return maxValue; }

private:
    std::unique_ptr<CevraV1Curve> cevra;
    std::unique_ptr<ToneMapV1Curve> toneMap;
    int exposureIndex;
    int lutSize;
    unsigned maxValue;
    ELlut<unsigned short> lut;
};
