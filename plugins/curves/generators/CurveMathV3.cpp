/*
 * Evaluates the curves in doubles and rounds them to integer table entries. The constructors
 * derive the constants once, and the evaluating methods only read them. The Cevra encoding and the
 * tone-map spline both take their cubic weights from hermiteBasis, one to bend highlights, the
 * other between its knots. Both lutEntry methods divide the index by the scale, evaluate, multiply
 * back and round.
 */
#include "plugins/curves/generators/CurveMathV3.h"

#include <cmath>
#include <limits>

#include "plugins/curves/generators/LutEntry.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
// The double nearest to 0.89 - 1: the gain falls by 0.11/3 of encodingGain per doubling.
const double kGainPerDoubling = -0.10999999999999999;
const double kSoftClipStart = 0.8;

}  // namespace

// The end points must differ, since t divides by their distance. Halfway along, the weights are
// 1/2, 1/2, h/8 and -h/8.
std::array<double, 4> hermiteBasis(double x, double x0, double x1) {
    const double h = x1 - x0;
    const double t = (x - x0) / h;
    const double u = 1.0 - t;
    return {(1.0 + 2.0 * t) * u * u, (3.0 - 2.0 * t) * t * t, h * t * u * u, -h * t * t * u};
}

CevraV3Curve::CevraV3Curve(const CevraV3Parameters& p, double E)
    : p0(p.nominalSpeed),
      p1(p.blackSignal),
      p2(p.midGraySignal),
      p3(p.encodingGain),
      p4(p.encodingOffset),
      p5(p.encodingBlack),
      cut(p.cutPoint),
      ratio(0.0),
      scaledMidGray(kNaN),
      gain(kNaN),
      offset(kNaN),
      shift(kNaN),
      linSlope(1.0 / (p.cutPoint * std::log(10.0))),
      linOffset(0.0),
      whiteCode(kNaN) {
    linOffset = std::log10(cut) - linSlope * cut;
    double r = 0.0;
    if (E != 0.0) {
        if (E < 1.0) return;
        r = E / p0;
    } else {
        if (p0 < 1.0) return;
        r = p0 / p0;
    }
    ratio = r;
    scaledMidGray = p2 / r;
    // At index 800 with nominal speed 400, r is 2 and the factor is 1 - 0.11/3, about 0.963.
    gain = (1.0 + (std::log(r) / std::log(2.0)) * kGainPerDoubling / 3.0) * p3;
    offset = p4;
    // Black (signal blackSignal, i.e. x = shift) must land on encodingBlack, and
    // blackSignal + scaledMidGray (x = shift + 1) on encodingOffset: a fixed three-step iteration.
    for (int k = 0; k < 3; ++k) {
        // Inverts the straight branch of logOrLine, so black has to lie at or below cut. Shift and
        // offset depend on each other; updating the offset last keeps the encodingOffset condition
        // exact and leaves any remainder at black.
        shift = ((p5 - offset) / gain - linOffset) / linSlope;
        offset = p4 - gain * std::log10(shift + 1.0);
    }
    const double x = (1.0 - p1) / scaledMidGray + shift;
    whiteCode = gain * logOrLine(x) + offset;
}

double CevraV3Curve::logOrLine(double x) const { return x > cut ? std::log10(x) : linSlope * x + linOffset; }

double CevraV3Curve::encode(double v) const {
    const double x = (v - p1) / scaledMidGray + shift;
    const double y = gain * logOrLine(x) + offset;
    if (y < 0.0) return 0.0;
    if (y <= kSoftClipStart || whiteCode <= 1.0) return y;
    // Bend kSoftClipStart..whiteCode onto kSoftClipStart..1.0: slope 1 at the start, q^2 at white.
    const std::array<double, 4> w = hermiteBasis(y, kSoftClipStart, whiteCode);
    // With a white code of 1.2, q is 0.5 and the bend reaches 1.0 with slope 0.25.
    const double q = 0.2 / (whiteCode - kSoftClipStart);
    return kSoftClipStart * w[0] + 1.0 * w[1] + 1.0 * w[2] + q * q * w[3];
}

int CevraV3Curve::lutEntry(int index, int scale) const {
    const double n = static_cast<double>(scale);
    // A curve left undefined by the constructor encodes to NaN, which becomes entry 0 here.
    return lutentry::roundHalfUpToInt(n * encode(static_cast<double>(index) / n));
}

ToneMapV3Curve::ToneMapV3Curve(double a, double b)
    : X{0.0, 0.256, 0.391, 0.606, 1.0},
      Y{0.0, 0.03 * a + 0.14, 0.4, 0.86 - 0.03 * b, 1.0},
      T{0.1 * a + 0.266, 1.208 - 0.052 * a, 2.3986 - (a + b) * 0.15725, 0.2331 * b + 1.2591, b * 0.05 + 0.055} {}

double ToneMapV3Curve::evaluate(double x) const {
    // NaN needs its own test: it fails every comparison, so the loop would fall through to Y[4].
    if (std::isnan(x) || x < X[0]) return Y[0];
    for (int j = 0; j < 4; ++j) {
        if (x < X[j + 1]) {
            const std::array<double, 4> w = hermiteBasis(x, X[j], X[j + 1]);
            return w[0] * Y[j] + w[1] * Y[j + 1] + w[2] * T[j] + w[3] * T[j + 1];
        }
    }
    return Y[4];
}

// At breakCode a line through the origin touches the power curve, so value and slope both agree
// there. Exponent 2.725 with offset 0.097 gives a breakCode of about 0.0562 and a linSlope of
// about 12.0.
GammaV3Curve::GammaV3Curve(double gIn, double aIn)
    : g(gIn),
      a(aIn),
      breakCode(aIn / (gIn - 1.0)),
      linSlope((std::pow(aIn + 1.0, gIn) * std::pow(gIn - 1.0, gIn - 1.0)) /
               (std::pow(aIn, gIn - 1.0) * std::pow(gIn, gIn))) {}

double GammaV3Curve::linearize(double V) const {
    if (V > breakCode) return std::pow((V + a) / (a + 1.0), g);
    return V / linSlope;
}

int GammaV3Curve::lutEntry(int index, int scale) const {
    const double n = static_cast<double>(scale);
    const double L = static_cast<double>(index) / n;
    double y;
    // Dividing by linSlope turns the break into a linear signal, about 0.0047 for 2.725 and 0.097;
    // at scale 4095, index 19 takes the line and 20 the power.
    if (L > breakCode / linSlope) {
        y = (1.0 + a) * std::pow(L, 1.0 / g) - a;
    } else {
        y = L * linSlope;
    }
    return lutentry::roundHalfUpToInt(n * y);
}
