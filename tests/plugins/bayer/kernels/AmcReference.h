#pragma once
// Slow whole-image models of the AMC debayers, written stage by stage on int planes with explicit
// coordinate mirroring, to compare the streaming and specialised kernels with. Planes: 0 red, 1 green,
// 2 blue. The mosaic is green at (even, even) and (odd, odd), red at (even, odd), blue at (odd, even).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "MosaicFixture.h"

namespace bayertest {
namespace amcref {

inline int clampTo(int v, int max) { return v < 0 ? 0 : (v > max ? max : v); }

// Mirror of coordinate c + off (off -2 .. +2) on an axis of n samples, as the index lists give it: the
// list of the even base e = c & ~1 is (2, 1, 0, 1, 2, 3) at 0, (n-4, n-3, n-2, n-1, n-4, n-3) at n-2 and
// (e-2 .. e+3) elsewhere; an odd c reads it from its second entry. With mirrorEnd the list at n-2 is the
// mirror about n-1, as the one at 0 is about 0: (n-4, n-3, n-2, n-1, n-2, n-3).
inline int listed(int n, int c, int off, bool mirrorEnd = false) {
    const int e = c & ~1;
    const int i = (c & 1) + 2 + off; // entry 0 .. 5
    if (e == 0) {
        const int first[6] = {2, 1, 0, 1, 2, 3};
        return first[i];
    }
    if (e == n - 2) {
        const int last[6] = {n - 4, n - 3, n - 2, n - 1, mirrorEnd ? n - 2 : n - 4, n - 3};
        return last[i];
    }
    return e - 2 + i;
}

struct Tables {
    std::vector<int> toInternal, toLinear;
    int maxV = 65535;
};

// The log tables written straight from their formulas (offset 100, knee 255, 16 bits).
inline Tables buildLogTables() {
    Tables t;
    t.toInternal.assign(65536, 0);
    t.toLinear.assign(65536, 0);
    const double lnO = std::log(100.0), span = std::log(65380.0) - lnO;
    for (int i = 0; i < 255; ++i) t.toInternal[i] = i;
    for (int v = 100; v <= 65380; ++v)
        t.toInternal[v - 100 + 255] = int(std::floor((std::log(double(v)) - lnO) / span * 65280.0 + 255.0 + 0.5));
    for (int k = 0; k <= 255; ++k) t.toLinear[k] = k;
    for (int j = 0; j <= 65280; ++j)
        t.toLinear[255 + j] = int(std::floor(std::exp(double(j) / 65280.0 * span + lnO) + 255.0 - 100.0 + 0.5));
    return t;
}
// Built once per test run.
inline const Tables& logTables() {
    static const Tables t = buildLogTables();
    return t;
}
inline Tables identityTables(int bits) {
    Tables t;
    t.maxV = (1 << bits) - 1;
    for (int i = 0; i <= t.maxV; ++i) {
        t.toInternal.push_back(i);
        t.toLinear.push_back(i);
    }
    return t;
}

inline int ha(int cm, int gm, int c0, int gp, int cp) { return ((c0 + gm + gp) * 2 + 2 - cm - cp) >> 2; }

// Estimator rules: kind 0 amc_lowmem, 1 amc_mix_lowmem.
struct Rules {
    int kind = 1, mode = 1, maxV = 65535;

    int green(int cm, int gm, int c0, int gp, int cp) const {
        int r;
        const int lo = std::min(cm, cp), hi = std::max(cm, cp);
        if (kind == 0) {
            r = (mode == 1 && (c0 >= hi || c0 <= lo)) ? (gm + gp + 1) >> 1 : ha(cm, gm, c0, gp, cp);
        } else if (lo < c0 && c0 < hi) {
            r = int(double(gm) + double(c0 - cm) / double(cp - cm) * double(gp - gm) + 0.5);
        } else if (mode == 0) {
            r = ha(cm, gm, c0, gp, cp);
        } else {
            const int a = (gm + gp + 1) >> 1;
            r = a < 511 ? a : (a < 1023 ? a + ((c0 - ((cm + cp + 1) >> 1)) >> 2) : ha(cm, gm, c0, gp, cp));
        }
        return clampTo(r, maxV);
    }
    int chroma(int cm, int gdm, int gd0, int gdp, int cp) const {
        const int lo = std::min(gdm, gdp), hi = std::max(gdm, gdp);
        if (kind == 1 && lo < gd0 && gd0 < hi)
            return clampTo(int(double(cm) + double(gd0 - gdm) / double(gdp - gdm) * double(cp - cm) + 0.5), maxV);
        return clampTo(((gd0 + cm + cp) * 2 + 2 - gdm - gdp) >> 2, maxV);
    }
};

inline bool isRed(int y, int x) { return y % 2 == 0 && x % 2 == 1; }
inline bool isBlue(int y, int x) { return y % 2 == 1 && x % 2 == 0; }

// The mosaic through toInternal into its own plane, zero elsewhere.
inline Planes toPlanes(const Planes& mosaic, const Tables& t) {
    Planes p(mosaic.H, mosaic.W);
    for (int y = 0; y < p.H; ++y)
        for (int x = 0; x < p.W; ++x) {
            const int c = isRed(y, x) ? 0 : (isBlue(y, x) ? 2 : 1);
            p.at(c, y, x) = t.toInternal[std::min<int>(mosaic.at(0, y, x), int(t.toInternal.size()) - 1)];
        }
    return p;
}

inline void toLinear(Planes& p, const Tables& t) {
    for (int c = 0; c < 3; ++c)
        for (int& v : p.p[c]) v = t.toLinear[std::min<int>(v, int(t.toLinear.size()) - 1)];
}

// Gradient sums of the 13 sites of the 5 x 5 square around site (y, x); rows outside the image count 0.
inline void siteSums(const std::vector<int>& gh, const std::vector<int>& gv, int H, int W, int y, int x, int& sh,
                     int& sv, bool mirrorEnd = false) {
    sh = sv = 0;
    auto add = [&](int r, int c) {
        if (r < 0 || r >= H) return;
        sh += gh[size_t(r * W + c)];
        sv += gv[size_t(r * W + c)];
    };
    const bool red = isRed(y, x);
    for (int dr = -2; dr <= 2; dr += 2)
        for (int dc = -2; dc <= 2; dc += 2) {
            int c = dc == 0 ? x : listed(W, x, dc, mirrorEnd);
            // Blue site at column 0: the two upper rows take column -2 from column 0.
            if (!red && x == 0 && dc == -2 && dr <= 0) c = 0;
            add(y + dr, c);
        }
    // Opposite-colour sites: the rows above and below, at the columns either side.
    for (int r : {y - 1, y + 1})
        for (int dc : {-1, 1}) add(r, listed(W, x, dc, mirrorEnd));
}

// The whole-image model of amc_lowmem / amc_mix_lowmem; returns the three planes in the linear domain.
inline Planes lowmem(const Planes& mosaic, const Tables& t, const Rules& rules, uint32_t threshold) {
    const int H = mosaic.H, W = mosaic.W;
    Planes p = toPlanes(mosaic, t);
    auto R = [&](int y, int x) -> int& { return p.at(0, y, x); };
    auto G = [&](int y, int x) -> int& { return p.at(1, y, x); };
    auto B = [&](int y, int x) -> int& { return p.at(2, y, x); };
    auto rr = [&](int y, int off) { return listed(H, y, off); };
    auto cc = [&](int x, int off) { return listed(W, x, off); };
    auto plane = [&](int y, int x) -> int& { return p.at(isRed(y, x) ? 0 : 2, y, x); };
    std::vector<int> hg(size_t(H * W)), vg(size_t(H * W)), dh(size_t(H * W)), dv(size_t(H * W));
    std::vector<int> gh(size_t(H * W)), gv(size_t(H * W)), dir(size_t(H * W));
    // Stage A: estimates and colour differences of every site.
    for (int y = 0; y < H; ++y)
        for (int x = (y % 2 == 0) ? 1 : 0; x < W; x += 2) {
            const int c0 = plane(y, x);
            const size_t i = size_t(y * W + x);
            hg[i] = rules.green(plane(y, cc(x, -2)), G(y, cc(x, -1)), c0, G(y, cc(x, 1)), plane(y, cc(x, 2)));
            vg[i] = rules.green(plane(rr(y, -2), x), G(rr(y, -1), x), c0, G(rr(y, 1), x), plane(rr(y, 2), x));
            dh[i] = c0 - hg[i];
            dv[i] = c0 - vg[i];
        }
    // Gradients: along each row against the previous same-colour site, along each column likewise.
    for (int y = 0; y < H; ++y) {
        int prev = 0;
        for (int x = (y % 2 == 0) ? 1 : 0; x < W; x += 2) {
            const size_t i = size_t(y * W + x);
            gh[i] = std::abs(dh[i] - prev);
            prev = dh[i];
        }
    }
    for (int x = 0; x < W; ++x) {
        int prev = 0;
        for (int y = (x % 2 == 1) ? 0 : 1; y < H; y += 2) {
            const size_t i = size_t(y * W + x);
            gv[i] = std::abs(dv[i] - prev);
            prev = dv[i];
        }
    }
    // Stage B: green decision.
    for (int y = 0; y < H; ++y)
        for (int x = (y % 2 == 0) ? 1 : 0; x < W; x += 2) {
            int sh, sv;
            siteSums(gh, gv, H, W, y, x, sh, sv);
            const size_t i = size_t(y * W + x);
            int d;
            if (uint32_t(std::abs(sv - sh)) < threshold)
                d = 2;
            else
                d = sv >= sh ? 0 : 1;
            dir[i] = d;
            G(y, x) = d == 2 ? (hg[i] + vg[i] + 1) >> 1 : (d == 0 ? hg[i] : vg[i]);
        }
    // Stage C: red and blue at the green sites, guided by green.
    for (int y = 0; y < H; y += 2)
        for (int x = 0; x < W; x += 2) {
            R(y, x) = rules.chroma(R(y, cc(x, -1)), G(y, cc(x, -1)), G(y, x), G(y, cc(x, 1)), R(y, cc(x, 1)));
            B(y, x) = rules.chroma(B(rr(y, -1), x), G(rr(y, -1), x), G(y, x), G(rr(y, 1), x), B(rr(y, 1), x));
            const int y1 = y + 1, x1 = x + 1;
            R(y1, x1) = rules.chroma(R(rr(y1, -1), x1), G(rr(y1, -1), x1), G(y1, x1), G(rr(y1, 1), x1),
                                     R(rr(y1, 1), x1));
            B(y1, x1) = rules.chroma(B(y1, cc(x1, -1)), G(y1, cc(x1, -1)), G(y1, x1), G(y1, cc(x1, 1)),
                                     B(y1, cc(x1, 1)));
        }
    // Stage D: the missing colour at the sites along the stored direction, guided by the site's colour.
    for (int y = 0; y < H; ++y)
        for (int x = (y % 2 == 0) ? 1 : 0; x < W; x += 2) {
            const bool red = isRed(y, x);
            auto C = [&](int r, int c) -> int& { return p.at(red ? 2 : 0, r, c); };
            auto Gd = [&](int r, int c) -> int& { return p.at(red ? 0 : 2, r, c); };
            const int h = rules.chroma(C(y, cc(x, -1)), Gd(y, cc(x, -1)), Gd(y, x), Gd(y, cc(x, 1)), C(y, cc(x, 1)));
            const int v = rules.chroma(C(rr(y, -1), x), Gd(rr(y, -1), x), Gd(y, x), Gd(rr(y, 1), x), C(rr(y, 1), x));
            const int d = dir[size_t(y * W + x)];
            C(y, x) = d == 0 ? h : (d == 1 ? v : (h + v + 1) >> 1);
        }
    toLinear(p, t);
    return p;
}

// The whole-image model of amc_hw: every estimate from the internal mosaic M with one formula; the
// context beyond the last row and column is mirrored as the one before the first is.
inline Planes hw(const Planes& mosaic, const Tables& t, uint32_t threshold) {
    const int H = mosaic.H, W = mosaic.W;
    const int maxV = int(t.toInternal.size()) - 1;
    Planes p(H, W);
    auto M = [&](int y, int x) { return t.toInternal[std::min<int>(mosaic.at(0, y, x), maxV)]; };
    auto R = [&](int y, int x) -> int& { return p.at(0, y, x); };
    auto G = [&](int y, int x) -> int& { return p.at(1, y, x); };
    auto B = [&](int y, int x) -> int& { return p.at(2, y, x); };
    auto rr = [&](int y, int off) { return listed(H, y, off, true); };
    auto cc = [&](int x, int off) { return listed(W, x, off, true); };
    auto hor = [&](int y, int x) { return clampTo(ha(M(y, cc(x, -2)), M(y, cc(x, -1)), M(y, x), M(y, cc(x, 1)), M(y, cc(x, 2))), maxV); };
    auto ver = [&](int y, int x) { return clampTo(ha(M(rr(y, -2), x), M(rr(y, -1), x), M(y, x), M(rr(y, 1), x), M(rr(y, 2), x)), maxV); };
    Rules rules;
    rules.kind = 0;
    rules.mode = 0;
    rules.maxV = maxV;
    std::vector<int> hg(size_t(H * W)), vg(size_t(H * W)), gh(size_t(H * W)), gv(size_t(H * W));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const size_t i = size_t(y * W + x);
            if (isRed(y, x) || isBlue(y, x)) {
                hg[i] = hor(y, x);
                vg[i] = ver(y, x);
                p.at(isRed(y, x) ? 0 : 2, y, x) = M(y, x);
            } else {
                G(y, x) = M(y, x);
                // Red and blue of a green site from its horizontal and vertical neighbours.
                const bool redRow = y % 2 == 0;
                R(y, x) = redRow ? hor(y, x) : ver(y, x);
                B(y, x) = redRow ? ver(y, x) : hor(y, x);
            }
        }
    for (int y = 0; y < H; ++y) {
        int prev = 0;
        for (int x = (y % 2 == 0) ? 1 : 0; x < W; x += 2) {
            const size_t i = size_t(y * W + x);
            gh[i] = std::abs(M(y, x) - hg[i] - prev);
            prev = M(y, x) - hg[i];
        }
    }
    for (int x = 0; x < W; ++x) {
        int prev = 0;
        for (int y = (x % 2 == 1) ? 0 : 1; y < H; y += 2) {
            const size_t i = size_t(y * W + x);
            gv[i] = std::abs(M(y, x) - vg[i] - prev);
            prev = M(y, x) - vg[i];
        }
    }
    Planes q = p; // the decision reads the colours of stage A only
    for (int y = 0; y < H; ++y)
        for (int x = (y % 2 == 0) ? 1 : 0; x < W; x += 2) {
            int sh, sv;
            siteSums(gh, gv, H, W, y, x, sh, sv, true);
            const size_t i = size_t(y * W + x);
            const int d = uint32_t(std::abs(sv - sh)) < threshold ? 2 : (sv >= sh ? 0 : 1);
            const bool red = isRed(y, x);
            auto C = [&](int r, int c) { return q.at(red ? 2 : 0, r, c); };
            auto Gd = [&](int r, int c) { return q.at(red ? 0 : 2, r, c); };
            const int h = rules.chroma(C(y, cc(x, -1)), Gd(y, cc(x, -1)), Gd(y, x), Gd(y, cc(x, 1)), C(y, cc(x, 1)));
            const int v = rules.chroma(C(rr(y, -1), x), Gd(rr(y, -1), x), Gd(y, x), Gd(rr(y, 1), x), C(rr(y, 1), x));
            G(y, x) = d == 2 ? (hg[i] + vg[i] + 1) >> 1 : (d == 0 ? hg[i] : vg[i]);
            p.at(red ? 2 : 0, y, x) = d == 0 ? h : (d == 1 ? v : (h + v + 1) >> 1);
        }
    toLinear(p, t);
    return p;
}

// The whole-image model of amc_vexa (sharp false) and amc_sharp (sharp true).
inline int sharpRatio(int tm, int vm, int t0, int vp, int tp, int maxV) {
    double v;
    if (std::min(tm, tp) < t0 && t0 < std::max(tm, tp)) {
        v = vm + double(t0 - tm) / double(tp - tm) * double(vp - vm);
    } else {
        const double m = (tm + tp) * 0.5;
        // All tested samples 0: no deviation from their mean.
        const double t = (m == 0.0 && t0 == 0) ? 0.0 : std::max(-0.2, std::min(0.2, (t0 - m) / m));
        v = (vm + vp) * (t + 1.0) * 0.5;
    }
    return v < 0 ? 0 : int(std::min(v, double(maxV)) + 0.5);
}

inline Planes vexa(const Planes& mosaic, const Tables& t, uint32_t threshold, bool sharp,
                   std::vector<int>* directions = nullptr) {
    const int H = mosaic.H, W = mosaic.W;
    const int maxV = int(t.toInternal.size()) - 1;
    Planes p(H, W);
    std::vector<int> M(size_t(H * W));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            M[size_t(y * W + x)] = t.toInternal[std::min<int>(mosaic.at(0, y, x), maxV)];
            p.at(isRed(y, x) ? 0 : (isBlue(y, x) ? 2 : 1), y, x) = M[size_t(y * W + x)];
        }
    // Outside coordinates, one at a time.
    auto mv = [&](int r, int off, int n, bool sharpRule) {
        if (off == -1) return sharpRule ? (r == 0 ? r + 1 : r - 1) : (r - 1 < 0 ? 1 - r : r - 1);
        if (off == -2) return sharpRule ? (r <= 1 ? r + 2 : r - 2) : (r - 2 < 0 ? 2 - r : r - 2);
        if (off == 1) return r == n - 1 ? r - 1 : r + 1;
        if (off == 2) return r >= n - 2 ? r - 2 : r + 2;
        return r;
    };
    auto green = [&](int cm, int gm, int c0, int gp, int cp) {
        return sharp ? sharpRatio(cm, gm, c0, gp, cp, maxV) : clampTo(ha(cm, gm, c0, gp, cp), maxV);
    };
    auto chroma = [&](int cm, int gdm, int gd0, int gdp, int cp) {
        return sharp ? sharpRatio(gdm, cm, gd0, cp, gdp, maxV) : clampTo(ha(gdm, cm, gd0, cp, gdp), maxV);
    };
    auto m = [&](int y, int x) { return M[size_t(y * W + x)]; };
    std::vector<int> hg(size_t(H * W)), vg(size_t(H * W)), gh(size_t(H * W)), gv(size_t(H * W)), dir(size_t(H * W), -1);
    auto site = [](int y, int x) { return isRed(y, x) || isBlue(y, x); };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (!site(y, x)) continue;
            const size_t i = size_t(y * W + x);
            hg[i] = green(m(y, mv(x, -2, W, sharp)), m(y, mv(x, -1, W, sharp)), m(y, x), m(y, mv(x, 1, W, sharp)),
                          m(y, mv(x, 2, W, sharp)));
            vg[i] = green(m(mv(y, -2, H, sharp), x), m(mv(y, -1, H, sharp), x), m(y, x), m(mv(y, 1, H, sharp), x),
                          m(mv(y, 2, H, sharp), x));
        }
    for (int y = 0; y < H; ++y) {
        int prev = 0, last = -1;
        for (int x = 0; x < W; ++x) {
            if (!site(y, x)) continue;
            const size_t i = size_t(y * W + x);
            const int d = m(y, x) - hg[i];
            gh[i] = std::abs(d - prev);
            prev = d;
            last = x;
        }
        gh[size_t(y * W + last)] = 0; // the last site of every row
    }
    for (int x = 0; x < W; ++x) {
        int prev = 0;
        for (int y = 0; y < H; ++y) {
            if (!site(y, x)) continue;
            const size_t i = size_t(y * W + x);
            const int d = m(y, x) - vg[i];
            gv[i] = std::abs(d - prev);
            prev = d;
        }
    }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (!site(y, x)) continue;
            int sh = 0, sv = 0;
            auto add = [&](int r, int c) {
                sh += gh[size_t(r * W + c)];
                sv += gv[size_t(r * W + c)];
            };
            for (int dr : {-2, 0, 2})
                for (int dc : {-2, 0, 2}) add(mv(y, dr, H, false), mv(x, dc, W, false));
            for (int dr : {-1, 1})
                for (int dc : {-1, 1}) add(mv(y, dr, H, false), mv(x, dc, W, false));
            const size_t i = size_t(y * W + x);
            const int d = uint32_t(std::abs(sv - sh)) >= threshold ? (sv < sh ? 1 : 0) : 2;
            dir[i] = d;
            p.at(1, y, x) = d == 0 ? hg[i] : (d == 1 ? vg[i] : (hg[i] + vg[i] + 1) >> 1);
        }
    auto chromaAt = [&](int y, int x, int c, int gd, bool horizontal) {
        const int a = horizontal ? mv(x, -1, W, sharp) : mv(y, -1, H, sharp);
        const int b = horizontal ? mv(x, 1, W, sharp) : mv(y, 1, H, sharp);
        auto C = [&](int k) { return horizontal ? p.at(c, y, k) : p.at(c, k, x); };
        auto Gd = [&](int k) { return horizontal ? p.at(gd, y, k) : p.at(gd, k, x); };
        return chroma(C(a), Gd(a), horizontal ? Gd(x) : Gd(y), Gd(b), C(b));
    };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (site(y, x)) continue;
            const bool redRow = y % 2 == 0;
            p.at(0, y, x) = chromaAt(y, x, 0, 1, redRow);
            p.at(2, y, x) = chromaAt(y, x, 2, 1, !redRow);
        }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (!site(y, x)) continue;
            const int c = isRed(y, x) ? 2 : 0, gd = isRed(y, x) ? 0 : 2;
            const int h = chromaAt(y, x, c, gd, true), v = chromaAt(y, x, c, gd, false);
            const int d = dir[size_t(y * W + x)];
            p.at(c, y, x) = d == 0 ? h : (d == 1 ? v : (v + h + 1) >> 1);
        }
    if (directions) *directions = dir;
    toLinear(p, t);
    return p;
}

} // namespace amcref
} // namespace bayertest
