/*
 * Copies a Bayer plane and repairs the marked photosites directly in the copy. Every correction
 * starts with prepare, which checks the pattern, records the geometry in the object and makes the
 * copy; only then is the normalised pattern turned into a GreenTable. The static modes share one
 * scan and differ only in the estimator they hand to it, while the dynamic mode and K31 have loops
 * of their own. Since the scans read the plane they write, the order of rows and columns is part
 * of the result. The geometry fields are rewritten by each run, so one object serves one run at a
 * time.
 */
#include "plugins/bayer/kernels/DeadPixelCorrection.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "plugins/bayer/pattern/BayerPattern.h"

using Plane16 = Orvik::matrix<unsigned short>;

namespace {

constexpr int kMarked = 65535;
// Must be at least the farthest reach of an estimate. Rings reach 2 photosites; K31 reaches 3, a
// grid step of 2 plus a quartet step of 1. With 10 or fewer rows or columns the loops do not run
// and the output is a plain copy.
constexpr int kBorder = 5;

struct Offset {
    int dy, dx;
};

// Both rings list their neighbours in the same order, from the top down to the bottom one. That
// order settles ties in closestToMean and decides which neighbour isExtremum compares the others
// with.
const Offset kGreenRing[8] = {{-2, 0}, {-1, -1}, {-1, 1}, {0, -2}, {0, 2}, {1, -1}, {1, 1}, {2, 0}};
const Offset kColourRing[8] = {{-2, 0}, {-2, -2}, {-2, 2}, {0, -2}, {0, 2}, {2, -2}, {2, 2}, {2, 0}};
// For a green photosite these four are green too. For a red one they are all blue, and for a blue
// one all red, which is what the K31 colour differences rely on.
const Offset kQuartet[4] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
const Offset kColourGrid[9] = {{-2, 0}, {-2, -2}, {-2, 2}, {0, -2}, {0, 0}, {0, 2}, {2, -2}, {2, 2}, {2, 0}};

// The stride counts samples, not bytes.
inline int valueAt(const uint16_t* p, ptrdiff_t stride, Offset o) {
    return p[static_cast<ptrdiff_t>(o.dy) * stride + o.dx];
}

inline const Offset* ringOf(bool green) { return green ? kGreenRing : kColourRing; }

// Truncated mean of the unmarked photosites at the given offsets; `none` when all are marked.
inline int unmarkedMean(const uint16_t* p, ptrdiff_t stride, const Offset* offsets, int count, int none) {
    int sum = 0, n = 0;
    for (int i = 0; i < count; ++i) {
        const int v = valueAt(p, stride, offsets[i]);
        if (v != kMarked) {
            sum += v;
            ++n;
        }
    }
    // Eight or nine 16-bit values fit easily in the int sum. The caller picks `none` to suit its
    // use: 0 as a harmless number, or kMarked to tell that there was no source.
    return n ? sum / n : none;
}

// The unmarked ring photosite closest to the ring mean, the first in ring order on a tie; 65535 when
// the whole ring is marked.
inline int closestToMean(const uint16_t* p, ptrdiff_t stride, bool green) {
    const Offset* ring = ringOf(green);
    // The 0 for a fully marked ring never matters, as the loop then skips all eight and the marker
    // is returned.
    const int m = unmarkedMean(p, stride, ring, 8, 0);
    int best = kMarked;
    int bestDistance = INT_MAX;
    for (int i = 0; i < 8; ++i) {
        const int v = valueAt(p, stride, ring[i]);
        if (v == kMarked)
            continue;
        const int d = std::abs(v - m);
        // The strict comparison keeps the earlier neighbour: with only 10 and 20 unmarked the mean
        // is 15, both are 5 away, and the first in ring order wins.
        if (d < bestDistance) {
            bestDistance = d;
            best = v;
        }
    }
    return best;
}

// The eight named neighbours with marked ones filled in from their unmarked sources, and the four
// directional means.
struct Neighbours {
    int N, S, W, E, NW, NE, SW, SE;
    int h, v, d1, d2;
};

// Changes the target only if it is marked and both sources are not; otherwise it keeps its value,
// marker included. Sources 100 and 103 give 101.
inline void fillFrom(int& target, int a, int b) {
    if (target == kMarked && a != kMarked && b != kMarked)
        target = (a + b) / 2;
}

inline Neighbours readNeighbours(const uint16_t* p, ptrdiff_t stride, bool green) {
    const int d = green ? 1 : 2;
    Neighbours n;
    n.N = valueAt(p, stride, {-2, 0});
    n.S = valueAt(p, stride, {2, 0});
    n.W = valueAt(p, stride, {0, -2});
    n.E = valueAt(p, stride, {0, 2});
    n.NW = valueAt(p, stride, {-d, -d});
    n.NE = valueAt(p, stride, {-d, d});
    n.SW = valueAt(p, stride, {d, -d});
    n.SE = valueAt(p, stride, {d, d});
    // Each diagonal is filled from the two axis neighbours beside it, and each axis neighbour from
    // the two diagonals beside it. A marked source blocks the fill, so a filled value is never the
    // source of another fill.
    fillFrom(n.NW, n.W, n.N);
    fillFrom(n.NE, n.E, n.N);
    fillFrom(n.SW, n.S, n.W);
    fillFrom(n.SE, n.S, n.E);
    fillFrom(n.N, n.NE, n.NW);
    fillFrom(n.W, n.SW, n.NW);
    fillFrom(n.E, n.SE, n.NE);
    fillFrom(n.S, n.SE, n.SW);
    n.h = (n.W + n.E) / 2;
    n.v = (n.N + n.S) / 2;
    n.d1 = (n.NW + n.SE) / 2;
    n.d2 = (n.NE + n.SW) / 2;
    return n;
}

struct ClosestToMean {
    int operator()(const uint16_t* p, ptrdiff_t stride, bool green) const { return closestToMean(p, stride, green); }
};

// Compares each pair of opposite neighbours with the mean of the crossing pair and takes the
// crossing mean where the deviation is larger. With W 100, E 300, N and S 210, h is 200 and v is
// 210, so A is 200, B is 20 and v wins. Equal measures fall to h, then d1, and between the two
// winners to the diagonal one.
struct DeviationMeasure {
    int operator()(const uint16_t* p, ptrdiff_t stride, bool green) const {
        const Neighbours n = readNeighbours(p, stride, green);
        const int A = std::abs(n.E - n.v) + std::abs(n.W - n.v);
        const int B = std::abs(n.S - n.h) + std::abs(n.N - n.h);
        const int C = std::abs(n.SW - n.d1) + std::abs(n.NE - n.d1);
        const int D = std::abs(n.SE - n.d2) + std::abs(n.NW - n.d2);
        const std::pair<int, int> first = A > B ? std::make_pair(A, n.v) : std::make_pair(B, n.h);
        const std::pair<int, int> second = D > C ? std::make_pair(D, n.d2) : std::make_pair(C, n.d1);
        return first.first > second.first ? first.second : second.second;
    }
};

struct GradientRatio {
    // Scales a gradient by 1.25, truncated. One direction counts as clearly smoother only if its
    // scaled gradient is still below the other one.
    static int k(int g) { return (10 * g) / 8; }
    int operator()(const uint16_t* p, ptrdiff_t stride, bool green) const {
        const Neighbours n = readNeighbours(p, stride, green);
        // Each gradient is the larger of two differences: between the three neighbours on either
        // side, and between the two opposite neighbours alone.
        const int gH = std::max(std::abs((n.NW + n.W + n.SW) - (n.NE + n.E + n.SE)), std::abs(n.W - n.E));
        const int gV = std::max(std::abs((n.NW + n.N + n.NE) - (n.SW + n.S + n.SE)), std::abs(n.N - n.S));
        const int gD1 = std::max(std::abs((n.NW + n.N + n.W) - (n.S + n.SE + n.E)), std::abs(n.NW - n.SE));
        const int gD2 = std::max(std::abs((n.NE + n.N + n.E) - (n.S + n.SW + n.W)), std::abs(n.NE - n.SW));
        int e1 = n.h, g1 = gH;
        // With gH 100 and gV 126, k(gH) is 125, so h stands alone. With gH 100 and gV 110 neither
        // is clearly smaller, so the two means are averaged and the pair goes on with gradient
        // 105. The diagonals and the final choice follow the same rule.
        if (k(gH) >= gV) {
            if (k(gV) >= gH) {
                e1 = (n.v + n.h) / 2;
                g1 = (gV + gH) / 2;
            } else {
                e1 = n.v;
                g1 = gV;
            }
        }
        int e2 = n.d1, g2 = gD1;
        if (k(gD1) >= gD2) {
            if (k(gD2) >= gD1) {
                e2 = (n.d2 + n.d1) / 2;
                g2 = (gD2 + gD1) / 2;
            } else {
                e2 = n.d2;
                g2 = gD2;
            }
        }
        if (k(g1) < g2)
            return e1;
        if (k(g2) < g1)
            return e2;
        return (e2 + e1) / 2;
    }
};

struct FarthestFromMean {
    int operator()(const uint16_t* p, ptrdiff_t stride, bool green) const {
        // The reference mean uses only unmarked ring photosites, whereas the directional means
        // below may include filled-in neighbours. With m 100, h 110, v 95, d1 102 and d2 101, the
        // largest distance is 10 and the result is 110. Ties go to v, to d2, and finally to the
        // diagonal winner.
        const int m = unmarkedMean(p, stride, ringOf(green), 8, 0);
        const Neighbours n = readNeighbours(p, stride, green);
        const int dh = std::abs(n.h - m), dv = std::abs(n.v - m);
        const int dd1 = std::abs(n.d1 - m), dd2 = std::abs(n.d2 - m);
        const std::pair<int, int> first = dh > dv ? std::make_pair(dh, n.h) : std::make_pair(dv, n.v);
        const std::pair<int, int> second = dd1 > dd2 ? std::make_pair(dd1, n.d1) : std::make_pair(dd2, n.d2);
        return first.first > second.first ? first.second : second.second;
    }
};

// Which of the four quad positions are green, from a pattern normalised and checked by the caller.
struct GreenTable {
    bool green[4];
    explicit GreenTable(const std::string& pattern) {
        for (int i = 0; i < 4; ++i) green[i] = pattern[static_cast<size_t>(i)] == 'G';
    }
    // The pattern text runs row by row over the 2 x 2 quad. For GRBG, row 5 and column 6 give
    // index 2, the B, so the photosite is not green.
    bool at(int y, int x) const { return green[(x & 1) + 2 * (y & 1)]; }
};

// Normalises and checks the pattern, copies in into out and reports the geometry. The kernels index the
// pattern by quad position, so a text that is not one of the four patterns is refused before any copy.
ErrorValue prepare(Plane16& out, const Plane16& in, const std::string& pattern, std::string& normalised,
                   int& columns, int& rows, int& rowStride) {
    // A refused pattern returns here with the geometry of the previous run still in the object and
    // the output plane untouched.
    ErrorValue err = setBayerPattern(normalised, pattern);
    if (err.isError())
        return err;
    if (in.bps() % static_cast<int>(sizeof(uint16_t)) != 0)
        return ErrorValue("dead pixel correction: row stride of %d bytes is not a whole number of samples", in.bps());
    columns = in.cols();
    rows = in.rows();
    rowStride = in.bps() / static_cast<int>(sizeof(uint16_t));
    try {
        // matcopy reports failure by throwing, and the catch turns that into a returned error. The
        // geometry has already been updated by then.
        Orvik::matcopy(out, in);
    } catch (const ErrorValue& e) {
        return e;
    }
    return ErrorValue();
}

template <typename Estimator>
void staticScan(Plane16& out, const GreenTable& greens, Estimator estimate) {
    const int rows = out.rows(), cols = out.cols();
    // The step comes from the output plane, since its row stride need not equal the one recorded
    // from the input.
    const ptrdiff_t stride = out.bps() / static_cast<ptrdiff_t>(sizeof(uint16_t));
    for (int y = kBorder; y < rows - kBorder; ++y) {
        uint16_t* row = out.row(y);
        for (int x = kBorder; x < cols - kBorder; ++x) {
            if (row[x] == kMarked)
                row[x] = static_cast<uint16_t>(estimate(row + x, stride, greens.at(y, x)));
        }
    }
}

// True when every ring neighbour differs from p on the same side of zero as the first one (a zero
// difference counts as the non-negative side).
inline bool isExtremum(const uint16_t* p, ptrdiff_t stride, const Offset* ring) {
    // A centre of 50 passes with a ring of 50s and 60s but fails with one of 50s and 40s: a
    // minimum may equal its neighbours, a maximum must exceed them all.
    const int centre = *p;
    const bool firstNegative = valueAt(p, stride, ring[0]) - centre < 0;
    for (int i = 1; i < 8; ++i)
        if ((valueAt(p, stride, ring[i]) - centre < 0) != firstNegative)
            return false;
    return true;
}

} // namespace

int PixelMedian::median(int* v, int n) {
    if (n > 9)
        n = 9;
    // An even count drops the last value: 5, 1, 9, 7 gives the median of 5, 1, 9, which is 5. A
    // count of 0 becomes -1 and reaches the default case.
    const int used = (n % 2 == 1) ? n : n - 1;
    auto sort = [v](int a, int b) {
        if (v[a] > v[b])
            std::swap(v[a], v[b]);
    };
    switch (used) {
    case 1:
        return v[0];
    case 3:
        sort(0, 1); sort(1, 2); sort(0, 1);
        return v[1];
    case 5:
        sort(0, 1); sort(3, 4); sort(0, 3); sort(1, 4); sort(1, 2); sort(2, 3); sort(1, 2);
        return v[2];
    case 7:
        sort(0, 5); sort(0, 3); sort(1, 6); sort(2, 4); sort(0, 1); sort(3, 5); sort(2, 6);
        sort(2, 3); sort(3, 6); sort(4, 5); sort(1, 4); sort(1, 3); sort(3, 4);
        return v[3];
    case 9:
        sort(1, 2); sort(4, 5); sort(7, 8); sort(0, 1); sort(3, 4); sort(6, 7); sort(1, 2);
        sort(4, 5); sort(7, 8); sort(0, 3); sort(5, 8); sort(4, 7); sort(3, 6); sort(1, 4);
        // The pairs (4, 2) and (6, 4) deliberately put the smaller value at the higher index.
        // Swapping their arguments would change which value ends up in the middle. Only v[4] is
        // meaningful afterwards; the array is not fully sorted.
        sort(2, 5); sort(4, 7); sort(4, 2); sort(6, 4); sort(4, 2);
        return v[4];
    default:
        return 0;
    }
}

ErrorValue BayerDeadPixelK31Cpu::correct(Plane16& out, const Plane16& in, const std::string& pattern) {
    std::string normalised;
    ErrorValue err = prepare(out, in, pattern, normalised, mK31Columns, mK31Rows, mK31RowStride);
    if (err.isError())
        return err;
    const GreenTable greens(normalised);
    const int rows = out.rows(), cols = out.cols();
    const ptrdiff_t stride = out.bps() / static_cast<ptrdiff_t>(sizeof(uint16_t));

    // A green photosite whose quartet is entirely marked stays marked. This pass touches only
    // green and the next reads only red and blue, so neither depends on the other.
    for (int y = kBorder; y < rows - kBorder; ++y) {
        uint16_t* row = out.row(y);
        for (int x = kBorder; x < cols - kBorder; ++x)
            if (row[x] == kMarked && greens.at(y, x))
                row[x] = static_cast<uint16_t>(unmarkedMean(row + x, stride, kQuartet, 4, kMarked));
    }

    for (int y = kBorder; y < rows - kBorder; ++y) {
        uint16_t* row = out.row(y);
        for (int x = kBorder; x < cols - kBorder; ++x) {
            if (row[x] != kMarked || greens.at(y, x))
                continue;
            // The photosite first gets a provisional ring mean, because the grid below includes
            // the centre and would skip it while it is still marked.
            uint16_t* p = row + x;
            *p = static_cast<uint16_t>(unmarkedMean(p, stride, kColourRing, 8, 0));
            int deviations[9];
            int n = 0;
            for (const Offset& o : kColourGrid) {
                const uint16_t* q = p + static_cast<ptrdiff_t>(o.dy) * stride + o.dx;
                // The difference is between a photosite and the mean of the opposite colour around
                // it, red against blue or the reverse. Grid photosites that are marked or lack an
                // unmarked quartet add nothing, so n may be below 9.
                const int dmean = unmarkedMean(q, stride, kQuartet, 4, kMarked);
                if (*q != kMarked && dmean != kMarked)
                    deviations[n++] = *q - dmean;
            }
            const int med = PixelMedian::median(deviations, n);
            const int dmeanP = unmarkedMean(p, stride, kQuartet, 4, kMarked);
            // A median difference of -120 and a quartet mean of 400 give 280. The clamp stops a
            // negative sum from wrapping round to a large sample.
            const int result = med + dmeanP;
            *p = static_cast<uint16_t>(result < 0 ? 0 : (result > 65535 ? 65535 : result));
        }
    }
    return ErrorValue();
}

ErrorValue BayerDeadPixelCorrection::correctElvonStatic(Plane16& out, const Plane16& in, const std::string& pattern) {
    std::string normalised;
    ErrorValue err = prepare(out, in, pattern, normalised, mColumns, mRows, mRowStride);
    if (err.isError())
        return err;
    staticScan(out, GreenTable(normalised), ClosestToMean());
    return ErrorValue();
}

ErrorValue BayerDeadPixelCorrection::correctElvonDynamic(Plane16& out, const Plane16& in, const std::string& pattern) {
    std::string normalised;
    ErrorValue err = prepare(out, in, pattern, normalised, mColumns, mRows, mRowStride);
    if (err.isError())
        return err;
    const GreenTable greens(normalised);
    const int rows = out.rows(), cols = out.cols();
    const ptrdiff_t stride = out.bps() / static_cast<ptrdiff_t>(sizeof(uint16_t));
    // Starting from the odd border in steps of 2 visits only odd rows and columns, which all have
    // one colour. Neighbours above and to the left at distance 2 may already have been rewritten
    // by this loop.
    for (int y = kBorder; y < rows - kBorder; y += 2) {
        uint16_t* row = out.row(y);
        for (int x = kBorder; x < cols - kBorder; x += 2) {
            uint16_t* p = row + x;
            if (*p == kMarked) {
                *p = static_cast<uint16_t>(closestToMean(p, stride, greens.at(y, x)));
                continue;
            }
            if (isExtremum(p, stride, kGreenRing))
                *p = 32768;
            // If the first test has hit, this one compares the ring with 32768 instead of the
            // original sample; the stored value is 32768 either way.
            if (isExtremum(p, stride, kColourRing))
                *p = 32768;
        }
    }
    return ErrorValue();
}

ErrorValue BayerDeadPixelCorrection::correctElvonStaticGradient(Plane16& out, const Plane16& in,
                                                                const std::string& pattern) {
    std::string normalised;
    ErrorValue err = prepare(out, in, pattern, normalised, mColumns, mRows, mRowStride);
    if (err.isError())
        return err;
    staticScan(out, GreenTable(normalised), DeviationMeasure());
    return ErrorValue();
}

ErrorValue BayerDeadPixelCorrection::correctElvonStaticMeanGrad(Plane16& out, const Plane16& in,
                                                                const std::string& pattern) {
    std::string normalised;
    ErrorValue err = prepare(out, in, pattern, normalised, mColumns, mRows, mRowStride);
    if (err.isError())
        return err;
    staticScan(out, GreenTable(normalised), GradientRatio());
    return ErrorValue();
}

ErrorValue BayerDeadPixelCorrection::correctElvonStaticExp(Plane16& out, const Plane16& in,
                                                           const std::string& pattern) {
    std::string normalised;
    ErrorValue err = prepare(out, in, pattern, normalised, mColumns, mRows, mRowStride);
    if (err.isError())
        return err;
    staticScan(out, GreenTable(normalised), FarthestFromMean());
    return ErrorValue();
}
