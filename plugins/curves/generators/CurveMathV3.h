#pragma once
// Version-3 curve mathematics: the Cevra logarithmic encoding with its soft clip, the tone-map
// spline, the video gamma curve and the cubic Hermite basis they share. All arithmetic is in
// doubles; code values and linear signals run 0..1.

#include <array>

struct CevraV3Parameters {
    double nominalSpeed;    // exposure index at which the curve is nominal
    double blackSignal;     // linear signal of black
    double midGraySignal;   // signal above black that encodes to encodingOffset at the nominal index
    double encodingGain;    // factor of log10 at the nominal index
    double encodingOffset;  // code of blackSignal + midGraySignal / ratio
    double encodingBlack;   // code of black
    double cutPoint;        // abscissa below which log10 is replaced by its tangent line
};

// Single-precision values widened to double: 16/4095, 0.01, 262.5/1023, 400/1023, 95/1023, 1/9.
inline constexpr CevraV3Parameters cevraV3Preset = {400.0,
                                                    0.0039072041399776936,
                                                    0.009999999776482582,
                                                    0.25659823417663574,
                                                    0.39100685715675354,
                                                    0.09286412596702576,
                                                    0.1111111119389534};
// The tone-map shoulder used with the preset.
inline constexpr double toneMapV3PresetShoulder = 2.0;

// Weights w0..w3 of the cubic Hermite segment on [x0, x1] at x: the value is
// w0*y0 + w1*y1 + w2*m0 + w3*m1 for end values y0, y1 and end slopes m0, m1 (the interval length
// is folded into w2 and w3).
std::array<double, 4> hermiteBasis(double x, double x0, double x1);

class CevraV3Curve {
public:
    // An exposure index E that is neither 0 nor at least 1 (or E = 0 with a nominal speed below 1)
    // defines no curve: the derived fields stay NaN and isValid() is false.
    CevraV3Curve(const CevraV3Parameters& p, double exposureIndex);

    bool isValid() const { return ratio != 0.0; }
    // Code value of a linear signal, never negative; above 0.8 bent onto 0.8..1.0 when the
    // code of white exceeds 1.0.
    double encode(double signal) const;
    // floor(n * encode(i / n) + 0.5), saturated to the int range.
    int lutEntry(int index, int scale) const;
    // log10(x) above the cut point, its tangent line below.
    double logOrLine(double x) const;

    double p0, p1, p2, p3, p4, p5;  // nominalSpeed, blackSignal, midGraySignal, encodingGain,
                                    // encodingOffset, encodingBlack
    double cut;
    double ratio;          // exposure index / nominalSpeed; 0 when no curve is defined
    double scaledMidGray;  // midGraySignal / ratio
    double gain;
    double offset;
    double shift;
    double linSlope;   // 1 / (cut * ln 10)
    double linOffset;  // log10(cut) - linSlope * cut
    double whiteCode;  // code of linear 1.0 before the soft clip
};

class ToneMapV3Curve {
public:
    ToneMapV3Curve(double knee, double shoulder);
    // Y0 below the first knot (and for NaN), Y4 at and above the last, Hermite segments between.
    double evaluate(double x) const;

    double X[5];
    double Y[5];
    double T[5];
};

class GammaV3Curve {
public:
    GammaV3Curve(double g, double a);
    // Video code to linear.
    double linearize(double code) const;
    // Linear i / n to video code: floor(n * y + 0.5), saturated to the int range.
    int lutEntry(int index, int scale) const;

    double g;
    double a;
    double breakCode;  // a / (g - 1)
    double linSlope;
};
