#pragma once
// A plain, slow model of the full-size debayers, written formula by formula on int planes, to compare
// the kernels with on small mosaics. Plane 0 red (holding the mosaic while the green step runs),
// plane 1 green, plane 2 blue.

#include <cstdint>
#include <cstdlib>
#include <functional>

#include "MosaicFixture.h"

namespace bayertest {
namespace ref {

inline bool isRedRow(int y) { return y % 2 == 0; }

inline void fillGreenRow(Planes& m, int y) {
    auto G = [&](int x) -> int& { return m.at(1, y, x); };
    const int W = m.W;
    if (isRedRow(y)) {
        for (int x = 1; x < W - 1; x += 2) G(x) = (G(x - 1) + G(x + 1) + 1) >> 1;
    } else {
        G(0) = G(1);
        for (int x = 2; x < W - 1; x += 2) G(x) = (G(x - 1) + G(x + 1) + 1) >> 1;
    }
    // The last column, when it is a colour site, has its green neighbour on the left only.
    if ((y + W - 1) % 2 != 0) G(W - 1) = G(W - 2);
}

inline void sideColumns(Planes& m) {
    for (int y = 2; y <= m.H - 3; ++y) {
        auto fill = [&](int x) { m.at(1, y, x) = (m.at(1, y - 1, x) + m.at(1, y + 1, x) + 1) >> 1; };
        fill(isRedRow(y) ? 1 : 0);
        fill((y + m.W - 1) % 2 != 0 ? m.W - 1 : m.W - 2);  // the last colour column of the row
    }
}

inline void fillGreenBorder(Planes& m) {
    fillGreenRow(m, 0);
    fillGreenRow(m, 1);
    fillGreenRow(m, m.H - 2);
    fillGreenRow(m, m.H - 1);
    sideColumns(m);
}

struct Site {
    int N, S, W, E, Hg, Vg;
    int mean4() const { return (N + S + W + E + 2) >> 2; }
    int vert() const { return (N + S + 1) >> 1; }
    int horz() const { return (W + E + 1) >> 1; }
};

inline Site site(const Planes& m, int y, int x) {
    auto G = [&](int yy, int xx) { return m.at(1, yy, xx); };
    Site s;
    s.N = G(y - 1, x);
    s.S = G(y + 1, x);
    s.W = G(y, x - 1);
    s.E = G(y, x + 1);
    s.Hg = 2 * std::abs(s.W - s.E) + std::abs(G(y - 1, x - 2) - s.N) + std::abs(s.N - G(y - 1, x + 2)) +
           std::abs(G(y + 1, x - 2) - s.S) + std::abs(s.S - G(y + 1, x + 2));
    s.Vg = 2 * std::abs(s.N - s.S) + std::abs(G(y - 2, x - 1) - s.W) + std::abs(s.W - G(y + 2, x - 1)) +
           std::abs(G(y - 2, x + 1) - s.E) + std::abs(s.E - G(y + 2, x + 1));
    return s;
}

// Second differences of plane c at (y, x).
inline int ch(const Planes& m, int c, int y, int x) {
    return std::abs(m.at(c, y, x - 2) - 2 * m.at(c, y, x) + m.at(c, y, x + 2));
}
inline int cv(const Planes& m, int c, int y, int x) {
    return std::abs(m.at(c, y - 2, x) - 2 * m.at(c, y, x) + m.at(c, y + 2, x));
}

inline void greenK30(Planes& m, int threshold) {
    fillGreenRow(m, 0);
    fillGreenRow(m, 1);
    for (int y = 2; y <= m.H - 3; ++y)
        for (int x = 2; x <= m.W - 3; ++x) {
            if ((x + y) % 2 == 0) continue;
            const Site s = site(m, y, x);
            int v;
            if (std::abs(s.Hg - s.Vg) < threshold) v = s.mean4();
            else if (s.Hg >= s.Vg) v = s.vert();
            else v = s.horz();
            m.at(1, y, x) = v;
        }
    fillGreenRow(m, m.H - 2);
    fillGreenRow(m, m.H - 1);
    sideColumns(m);
}

// cPlane: 0 for NearestRel (the mosaic copy), 1 for the fast form (the green plane as it stands).
// limit: 65535 or 4095 for the directional values.
inline void greenNearestRel(Planes& m, int threshold, int cPlane, int limit) {
    fillGreenBorder(m);
    if (m.H - 2 <= 2) return;
    for (int y = 2; y <= m.H - 3; ++y) {
        // Every colour site from column 2 (3 on red rows) to W - 3.
        for (int x = isRedRow(y) ? 3 : 2; x <= m.W - 3; x += 2) {
            const Site s = site(m, y, x);
            const int h = s.Hg + ch(m, cPlane, y, x);
            const int v = s.Vg + cv(m, cPlane, y, x);
            int out;
            if (h < threshold && v < threshold) out = s.mean4();
            else if (h < v) out = std::min(std::max(s.horz(), 0), limit);
            else out = std::min(std::max(s.vert(), 0), limit);
            m.at(1, y, x) = out;
        }
    }
}

using Rule = std::function<int(int cA, int cB, int gA, int gB, int g)>;

inline int k30Rule(int cA, int cB, int gA, int gB, int g) {
    const int gM = (gA + gB + 1) >> 1;
    const int cS = cA + cB;
    const long long prod = static_cast<long long>(g - gM) * (196608 - gA - gB) * cS;
    // Floor division by 2^37, written without a shift.
    const long long div = 137438953472LL;
    long long t = prod / div;
    if (prod % div != 0 && prod < 0) t -= 1;
    const long long r = t + ((cS + 1) >> 1);
    return static_cast<int>(r < 0 ? 0 : (r > 65535 ? 65535 : r));
}

inline int nearestRelRuleLimit(int cA, int cB, int gA, int gB, int g, int limit) {
    const bool first = std::abs(gA - g) < std::abs(gB - g);
    const int c = first ? cA : cB, gn = first ? gA : gB;
    // A neighbour without green gives no ratio: the mean of the two neighbours instead.
    const long long e = gn == 0 ? (cA + cB) / 2 : (static_cast<long long>(g) + 1) * c / (gn + 1);
    const long long r = (((cA + cB) >> 1) + e) >> 1;
    return static_cast<int>(r < 0 ? 0 : (r > limit ? limit : r));
}
inline int nearestRelRule(int cA, int cB, int gA, int gB, int g) { return nearestRelRuleLimit(cA, cB, gA, gB, g, 65535); }
inline int nearestRel12Rule(int cA, int cB, int gA, int gB, int g) { return nearestRelRuleLimit(cA, cB, gA, gB, g, 4095); }

inline void redBlue(Planes& m, const Rule& rule) {
    auto R = [&](int y, int x) -> int& { return m.at(0, y, x); };
    auto G = [&](int y, int x) { return m.at(1, y, x); };
    auto B = [&](int y, int x) -> int& { return m.at(2, y, x); };
    const int H = m.H, W = m.W;
    for (int y = 0; y < H; ++y) {
        if (isRedRow(y)) {
            for (int x = 2; x < W - 1; x += 2)
                R(y, x) = rule(R(y, x - 1), R(y, x + 1), G(y, x - 1), G(y, x + 1), G(y, x));
            R(y, 0) = R(y, 1);
            if (W % 2 != 0) R(y, W - 1) = R(y, W - 2);
        } else {
            for (int x = 1; x < W - 1; x += 2)
                B(y, x) = rule(B(y, x - 1), B(y, x + 1), G(y, x - 1), G(y, x + 1), G(y, x));
            if (W % 2 == 0) B(y, W - 1) = B(y, W - 2);
        }
    }
    for (int x = 0; x < W; ++x) B(0, x) = B(1, x);
    for (int y = 1; y <= H - 2; ++y)
        for (int x = 0; x < W; ++x) {
            if (!isRedRow(y)) R(y, x) = rule(R(y - 1, x), R(y + 1, x), G(y - 1, x), G(y + 1, x), G(y, x));
            else B(y, x) = rule(B(y - 1, x), B(y + 1, x), G(y - 1, x), G(y + 1, x), G(y, x));
        }
    // The last row's missing colour: red on a blue row, blue on a red row.
    const int lastPlane = isRedRow(H - 1) ? 2 : 0;
    for (int x = 0; x < W; ++x) m.at(lastPlane, H - 1, x) = m.at(lastPlane, H - 2, x);
}

inline Planes k30(Planes m, int threshold) {
    greenK30(m, threshold);
    redBlue(m, k30Rule);
    return m;
}
inline Planes nearestRel(Planes m, int threshold) {
    greenNearestRel(m, threshold, 0, 65535);
    redBlue(m, nearestRelRule);
    return m;
}
inline Planes nearestRelFast(Planes m, int threshold) {
    greenNearestRel(m, threshold, 1, 65535);
    redBlue(m, nearestRelRule);
    return m;
}
inline Planes nearestRel12(Planes m, int threshold) {
    greenNearestRel(m, threshold, 0, 4095);
    redBlue(m, nearestRel12Rule);
    return m;
}

} // namespace ref
} // namespace bayertest
