#pragma once

#include "plugins/colour/colormatrix/ColorMatrixNodeBase.h"

// Message names of the adaptive colour matrix nodes, shared with the plug-in's descriptor table.
namespace AdaptiveColorMatrixMessages {
extern const char* const kSetSaturationLowThreshold;   // double
extern const char* const kSetSaturationHighThreshold;  // double
extern const char* const kSetNegativeValueGain;        // double
extern const char* const kSetGain;                     // double, gain-and-offset type
extern const char* const kSetOffs;                     // double, gain-and-offset type
extern const char* const kSetAlgorithm;                // int, gain-and-offset type: 0 fixed, 1 floating point
} // namespace AdaptiveColorMatrixMessages

// Parameters of "ColorMatrixAdaptive": the matrix and offset of ColorMatrixNodeBase plus the two
// saturation thresholds of the blend (0.5, 0.75) and the gain of negative results (1.0, CPU only).
class AdaptiveColorMatrixNodeBase : public ColorMatrixNodeBase {
public:
    explicit AdaptiveColorMatrixNodeBase(ElementIdHashedString id);
    ~AdaptiveColorMatrixNodeBase() override;

    // Its three messages (double), then those of ColorMatrixNodeBase; a changed value sets the
    // reply's dirty flag. Unknown names: code 1 with an empty text; wrong types: code 2.
    void processMsg(NodeMsgResponse& reply, const NodeMessage& msg) override;

    double getSaturationLowThreshold() const { return mLowThreshold; }
    double getSaturationHighThreshold() const { return mHighThreshold; }
    double getNegativeValueGain() const { return mNegativeValueGain; }

protected:
    double mLowThreshold;
    double mHighThreshold;
    double mNegativeValueGain;
};

// Parameters of "ColorMatrixAdaptiveGainOffs": the matrix and offset plus a gain (2.0) and an offs
// (512.0) from which the blend thresholds follow, and the CPU algorithm (0 fixed point, 1 floating
// point; any value is stored, the CPU node refuses others when it processes).
class AdaptiveColorMatrixGainOffsNodeBase : public ColorMatrixNodeBase {
public:
    explicit AdaptiveColorMatrixGainOffsNodeBase(ElementIdHashedString id);
    ~AdaptiveColorMatrixGainOffsNodeBase() override;

    // "setGain" and "setOffs" (double; the thresholds are derived again at once), "setAlgorithm"
    // (int), then those of ColorMatrixNodeBase.
    void processMsg(NodeMsgResponse& reply, const NodeMessage& msg) override;

    double getGain() const { return mGain; }
    double getOffs() const { return mOffs; }
    int getAlgorithm() const { return mAlgorithm; }
    double getLowThreshold() const { return mLowThreshold; }
    double getHighThreshold() const { return mHighThreshold; }

protected:
    // With k = 1.526624237246948e-5: low = offs k / gain, high = (offs + 4095) k / gain; a gain of 0
    // sets low to 1.0 and keeps high.
    void deriveThresholds();

    double mGain;
    double mOffs;
    int mAlgorithm;
    double mLowThreshold;
    double mHighThreshold;
};
