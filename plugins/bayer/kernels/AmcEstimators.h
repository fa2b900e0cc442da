#pragma once
// The directional estimators of the AMC debayers as plain functions of the five samples along one
// direction, shared by the virtual estimator operations and the specialised passes, so both give the
// same results bit for bit. All arithmetic is signed 32-bit with arithmetic shifts, except the
// proportional interpolations, which are evaluated in double precision in the order written (quotient,
// times span, plus start, plus 0.5, truncated). Every result is clamped to 0 .. max.
//
// Green estimators take (C-2, G-1, C0, G+1, C+2): C the site's own colour, G green.
// Colour estimators take (C-1, Gd-1, Gd0, Gd+1, C+1): C the colour interpolated, Gd the guide.

#include <algorithm>
#include <cstdint>

namespace BayerKernels {
namespace amc {

inline int clampTo(int v, int max) { return v < 0 ? 0 : (v > max ? max : v); }

// Hamilton-Adams style: the neighbours' mean corrected by the centre's second difference.
inline int ha(int cm, int gm, int c0, int gp, int cp) { return ((c0 + gm + gp) * 2 + 2 - cm - cp) >> 2; }

inline int proportional(int startV, int endV, int startT, int t, int endT) {
    const double v = double(startV) + double(t - startT) / double(endT - startT) * double(endV - startV);
    return int(v + 0.5);
}

inline bool strictlyBetween(int lo, int v, int hi) { return std::min(lo, hi) < v && v < std::max(lo, hi); }

// amc_lowmem: a centre at or beyond both same-colour neighbours (mode 1) takes the plain green mean.
template <int Mode>
struct Lowmem {
    static inline uint16_t green(int cm, int gm, int c0, int gp, int cp, int max) {
        int r;
        if (Mode == 1 && (c0 >= std::max(cm, cp) || c0 <= std::min(cm, cp)))
            r = (gm + gp + 1) >> 1;
        else
            r = ha(cm, gm, c0, gp, cp);
        return uint16_t(clampTo(r, max));
    }
    static inline uint16_t chroma(int cm, int gdm, int gd0, int gdp, int cp, int max) {
        return uint16_t(clampTo(ha(gdm, cm, gd0, cp, gdp), max));
    }
};

// amc_mix_lowmem: proportional inside the neighbour range; outside it mode 0 takes the HA value and
// mode 1 the mean, damped correction or HA value by the brightness of the green mean.
template <int Mode>
struct Mix {
    static inline uint16_t green(int cm, int gm, int c0, int gp, int cp, int max) {
        int r;
        if (strictlyBetween(cm, c0, cp)) {
            r = proportional(gm, gp, cm, c0, cp);
        } else if (Mode == 0) {
            r = ha(cm, gm, c0, gp, cp);
        } else {
            const int a = (gm + gp + 1) >> 1;
            if (a < 511)
                r = a;
            else if (a < 1023)
                r = a + ((c0 - ((cm + cp + 1) >> 1)) >> 2);
            else
                r = ha(cm, gm, c0, gp, cp);
        }
        return uint16_t(clampTo(r, max));
    }
    static inline uint16_t chroma(int cm, int gdm, int gd0, int gdp, int cp, int max) {
        if (strictlyBetween(gdm, gd0, gdp)) return uint16_t(clampTo(proportional(cm, cp, gdm, gd0, gdp), max));
        return uint16_t(clampTo(ha(gdm, cm, gd0, cp, gdp), max));
    }
};

// amc_sharp: proportional inside the range; outside it the neighbour mean scaled by the centre's
// relative deviation from its same-colour mean, limited to +-20 %. Where the tested samples are all 0
// the centre deviates from its mean by nothing: the plain mean, not 0 (which left a dot of 0 on every
// such site of a dark or saturated area, and a flat field with one colour at 0 not flat).
inline uint16_t ratioEstimate(int tm, int vm, int t0, int vp, int tp, int max) {
    double v;
    if (strictlyBetween(tm, t0, tp)) {
        v = double(vm) + double(t0 - tm) / double(tp - tm) * double(vp - vm);
    } else {
        const double m = double(tm + tp) * 0.5;
        double t = (m == 0.0 && t0 == 0) ? 0.0 : (double(t0) - m) / m;
        t = t < -0.2 ? -0.2 : (t > 0.2 ? 0.2 : t);
        v = double(vm + vp) * (t + 1.0) * 0.5;
    }
    if (v < 0.0) return 0;
    return uint16_t(int(std::min(v, double(max)) + 0.5));
}

struct Sharp {
    static inline uint16_t green(int cm, int gm, int c0, int gp, int cp, int max) {
        return ratioEstimate(cm, gm, c0, gp, cp, max);
    }
    static inline uint16_t chroma(int cm, int gdm, int gd0, int gdp, int cp, int max) {
        return ratioEstimate(gdm, cm, gd0, cp, gdp, max);
    }
};

struct Vexa {
    static inline uint16_t green(int cm, int gm, int c0, int gp, int cp, int max) {
        return uint16_t(clampTo(ha(cm, gm, c0, gp, cp), max));
    }
    static inline uint16_t chroma(int cm, int gdm, int gd0, int gdp, int cp, int max) {
        return uint16_t(clampTo(ha(gdm, cm, gd0, cp, gdp), max));
    }
};

// The green decision shared by the streaming passes: 2 both, 0 horizontal, 1 vertical.
inline uint8_t decide(int32_t sh, int32_t sv, uint32_t threshold) {
    const int32_t d = sv - sh;
    const uint32_t ad = d < 0 ? uint32_t(-int64_t(d)) : uint32_t(d);
    if (ad < threshold) return 2;
    return sv >= sh ? 0 : 1;
}

} // namespace amc
} // namespace BayerKernels
