#include "plugins/bayer/kernels/HighSpeedA.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "foundation/Logger.h"
#include "plugins/bayer/kernels/HighSpeedAAvx2.h"

namespace BayerKernels {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kWeightSum = 4096; // 12 fractional bits

double sinc(double x) { return x == 0.0 ? 1.0 : std::sin(x) / x; }

// Sub-sample offsets (dx, dy) and lattice flag of the 16 green phases.
const double kGreenPhase[16][3] = {
    {0.0, -0.25, 1}, {0.75, 0.0, 0},  {0.5, 0.25, 0},  {0.25, -0.5, 1}, {0.25, 0.0, 0},  {0.0, -0.75, 1},
    {-0.25, -0.5, 1}, {0.5, -0.25, 0}, {0.5, 0.25, 0},  {0.25, -0.5, 1}, {0.0, -0.25, 1}, {0.75, 0.0, 0},
    {-0.25, -0.5, 1}, {0.5, -0.25, 0}, {0.25, 0.0, 0},  {0.0, -0.75, 1},
};
// Offsets (dx, dy) of the 16 red/blue phases.
const double kColourPhase[16][2] = {
    {0.25, -1.25}, {1.75, -1.25}, {1.25, -1.25}, {0.75, -1.25}, {0.25, -0.75}, {1.75, -0.75},
    {1.25, -0.75}, {0.75, -0.75}, {0.25, -0.25}, {1.75, -0.25}, {1.25, -0.25}, {0.75, -0.25},
    {0.25, -1.75}, {1.75, -1.75}, {1.25, -1.75}, {0.75, -1.75},
};

// The scale that makes the rounded weights sum to 4096 (at most 1024 corrections).
double normalise(const double* k, int n) {
    double s = 1024.0;
    for (int it = 0; it < 1024; ++it) {
        long sum = 0;
        for (int i = 0; i < n; ++i) sum += std::lround(s * k[i]);
        if (sum == kWeightSum) break;
        s -= double(sum - kWeightSum) * 0.75 * s / double(kWeightSum);
    }
    return s;
}

// The scale search can cycle between sums either side of 4096 (symmetric kernels cross a rounding
// boundary several entries at a time). What it misses is put on the largest weight, so every kernel
// keeps a flat field's level exactly.
void settleSum(int16_t (&k)[16][16]) {
    int sum = 0, bestA = 0, bestB = 0;
    for (int a = 0; a < 16; ++a)
        for (int b = 0; b < 16; ++b) {
            sum += k[a][b];
            if (std::abs(k[a][b]) > std::abs(k[bestA][bestB])) {
                bestA = a;
                bestB = b;
            }
        }
    k[bestA][bestB] = int16_t(k[bestA][bestB] + (kWeightSum - sum));
}

// Coordinate i reflected into 0 .. n - 1 about the first and the last sample, without repeating them
// (-1 reads 1, n reads n - 2), again and again for footprints wider than the mosaic. A reflection
// keeps the parity of i, so a tap outside the mosaic reads a sample of its own filter colour. n >= 2.
inline int mirror(int i, int n) {
    const int period = 2 * (n - 1);
    i %= period;
    if (i < 0) i += period;
    return i < n ? i : period - i;
}

} // namespace

Debayer_HighSpeed_A::Debayer_HighSpeed_A() : mDenseSum(highspeeda::avx2DenseSum()) {
    std::memset(mKernelsA, 0, sizeof mKernelsA);
    std::memset(mKernelsB, 0, sizeof mKernelsB);
    std::memset(mPhaseR, 0, sizeof mPhaseR);
    std::memset(mPhaseG, 0, sizeof mPhaseG);
    std::memset(mPhaseB, 0, sizeof mPhaseB);
    std::memset(mAdvRcol, 0, 4);
    std::memset(mAdvRrow, 0, 4);
    std::memset(mAdvGcol, 0, 4);
    std::memset(mAdvGrow, 0, 4);
    std::memset(mAdvBcol, 0, 4);
    std::memset(mAdvBrow, 0, 4);
}

bool Debayer_HighSpeed_A::setSize(int width, int height) {
    for (auto& p : mPlanes) std::vector<uint16_t>().swap(p);
    mWidth = mHeight = mOutRows = mOutCols = 0;
    if (width < 2 || height < 2 || width > kMaxSide || height > kMaxSide) {
        logError("Debayer_HighSpeed_A: mosaic size %dx%d not supported: both sides must be 2 to %d samples.", width,
                 height, kMaxSide);
        return false;
    }
    mWidth = width;
    mHeight = height;
    mOutRows = 4 * ((height + 5) / 6);
    mOutCols = 4 * ((width + 5) / 6);
    mPlanes[0].assign(size_t(width) * size_t(height), 0);
    for (int i = 1; i < 4; ++i) mPlanes[i].assign(size_t(mOutRows) * size_t(mOutCols), 0);
    return true;
}

PlaneView Debayer_HighSpeed_A::plane(int index) {
    if (index < 0 || index > 3 || mPlanes[index].empty()) return PlaneView{};
    const int cols = index == 0 ? mWidth : mOutCols;
    const int rows = index == 0 ? mHeight : mOutRows;
    return PlaneView{mPlanes[index].data(), ptrdiff_t(cols) * 2, rows, cols};
}

void Debayer_HighSpeed_A::setTaps(uint16_t n) {
    if (n < 4) {
        mTaps = 4;
        mEvenHalf = 0;
        return;
    }
    mTaps = n < 16 ? n : 16;
    mEvenHalf = (n < 16 && (n & 2) != 0) ? 1 : 0;
}

void Debayer_HighSpeed_A::setSimdAllowed(bool allowed) { mDenseSum = allowed ? highspeeda::avx2DenseSum() : nullptr; }

void Debayer_HighSpeed_A::setSharpnessG(double s) { mSharpnessG = s >= 1.0 ? s : 1.0; }
void Debayer_HighSpeed_A::setSharpnessRB(double s) { mSharpnessRB = s >= 1.0 ? s : 1.0; }

namespace {

// Kernel banks already computed in this process, by set-up. The node makes a fresh object for every
// stripe, and the scale searches take milliseconds (2.6 ms for 8 taps, 4.9 ms for 16) where copying
// the banks takes microseconds; the entries are never changed once stored.
struct KernelBanks {
    uint16_t taps;
    double sharpnessG, sharpnessRB;
    int16_t a[32][16][16];
    int16_t b[16][16][16];
};
std::mutex& kernelCacheMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::unique_ptr<KernelBanks>>& kernelCache() {
    static std::vector<std::unique_ptr<KernelBanks>> cache;
    return cache;
}
constexpr size_t kKernelCacheSize = 8;

} // namespace

void Debayer_HighSpeed_A::buildTables() {
    if (mBuiltTaps == mTaps && mBuiltG == mSharpnessG && mBuiltRB == mSharpnessRB) return;
    {
        std::lock_guard<std::mutex> lock(kernelCacheMutex());
        auto& cache = kernelCache();
        const KernelBanks* found = nullptr;
        for (const auto& e : cache)
            if (e->taps == mTaps && e->sharpnessG == mSharpnessG && e->sharpnessRB == mSharpnessRB) found = e.get();
        if (found) {
            std::memcpy(mKernelsA, found->a, sizeof mKernelsA);
            std::memcpy(mKernelsB, found->b, sizeof mKernelsB);
        } else {
            computeKernels();
            std::unique_ptr<KernelBanks> e(new KernelBanks);
            e->taps = mTaps;
            e->sharpnessG = mSharpnessG;
            e->sharpnessRB = mSharpnessRB;
            std::memcpy(e->a, mKernelsA, sizeof mKernelsA);
            std::memcpy(e->b, mKernelsB, sizeof mKernelsB);
            if (cache.size() >= kKernelCacheSize) cache.erase(cache.begin());
            cache.push_back(std::move(e));
        }
    }
    const int T = mTaps;
    // Non-zero green taps, so the filter skips the other half of the grid.
    for (int p = 0; p < 16; ++p) {
        mGreenTaps[p].clear();
        for (int a = 0; a < T; ++a)
            for (int b = 0; b < T; ++b)
                if (mKernelsA[16 + p][a][b] != 0) mGreenTaps[p].push_back(Tap{int8_t(a), int8_t(b), mKernelsA[16 + p][a][b]});
    }
    // Phase and advance tables: 6 mosaic pixels per 4 outputs on every lattice.
    const uint8_t e[4] = {0, 1, 1, 1}, f[4] = {1, 1, 0, 1}, g[4] = {1, 2, 1, 2};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const int k = 4 * i + j, k2 = ((j + 2) % 4) + 4 * ((i + 2) % 4);
            mPhaseG[k] = uint8_t(k);
            mPhaseR[k] = uint8_t(mEvenHalf ? k : k2);
            mPhaseB[k] = uint8_t(mEvenHalf ? k2 : k);
        }
    for (int m = 0; m < 4; ++m) {
        mAdvGcol[m] = mAdvGrow[m] = g[m];
        mAdvRcol[m] = mEvenHalf ? e[m] : f[m];
        mAdvBcol[m] = mEvenHalf ? f[m] : e[m];
        mAdvRrow[m] = mEvenHalf ? f[m] : e[m];
        mAdvBrow[m] = mEvenHalf ? e[m] : f[m];
    }
    mBuiltTaps = mTaps;
    mBuiltG = mSharpnessG;
    mBuiltRB = mSharpnessRB;
}

void Debayer_HighSpeed_A::computeKernels() {
    std::memset(mKernelsA, 0, sizeof mKernelsA);
    std::memset(mKernelsB, 0, sizeof mKernelsB);
    const int T = mTaps, h = T >> 1;
    // Green kernels: the green lattice seen in its own diagonal axes. An odd count would clear and store
    // different entries (its weights would not sum to 4096), so it builds the grid of the even count
    // below; h and the sampling offset are the same for both.
    const int Tg = T & ~1;
    for (int p = 0; p < 16; ++p) {
        const double dx = kGreenPhase[p][0], dy = kGreenPhase[p][1];
        const int q = int(kGreenPhase[p][2]);
        double K[16][16] = {};
        auto w = [&](double t) { return sinc(kPi * t / 1.25) * sinc(2.0 * kPi * t * mSharpnessG / double(Tg + 1)); };
        for (int i = 0; i < Tg; ++i)
            for (int j = 0; j < Tg; ++j) K[i][j] = w(double(i - h + 1) + dy) * w(double(j - h + 1) - dx);
        for (int r = 0; r <= h - 2; ++r)
            for (int k = 0; k <= h - r - 2; ++k) {
                if (q == 0) {
                    K[r][k] = K[Tg - 2 - r][k] = K[r][Tg - 1 - k] = K[Tg - 2 - r][Tg - 1 - k] = 0.0;
                } else {
                    K[r][k] = K[Tg - 1 - r][k] = K[r][Tg - 2 - k] = K[Tg - 1 - r][Tg - 2 - k] = 0.0;
                }
            }
        for (int i = 0; i < Tg; ++i) {
            if (q == 0)
                K[Tg - 1][i] = 0.0;
            else
                K[i][Tg - 1] = 0.0;
        }
        double flat[256];
        for (int i = 0; i < Tg; ++i)
            for (int j = 0; j < Tg; ++j) flat[i * Tg + j] = K[i][j];
        const double s = normalise(flat, Tg * Tg);
        int16_t(&out)[16][16] = mKernelsA[16 + p];
        for (int a = 0; a < h; ++a)
            for (int b = 0; b < h; ++b) {
                if (q == 0) {
                    out[2 * a][2 * b + 1] = int16_t(std::lround(s * K[a + b][h - a + b]));
                    out[2 * a + 1][2 * b] = int16_t(std::lround(s * K[a + b][h - a + b - 1]));
                } else {
                    out[2 * a][2 * b] = int16_t(std::lround(s * K[a + b][h - a + b - 1]));
                    out[2 * a + 1][2 * b + 1] = int16_t(std::lround(s * K[a + b + 1][h - a + b - 1]));
                }
            }
        settleSum(out);
    }
    // Red/blue kernels on their own lattice, h x h.
    for (int p = 0; p < 16; ++p) {
        const double dx = kColourPhase[p][0], dy = kColourPhase[p][1];
        auto w = [&](double t) {
            return sinc(kPi * t * 0.5 / (4.0 / 3.0)) * sinc(kPi * t * mSharpnessRB / double(T + 1));
        };
        double K[64];
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < h; ++j)
                K[i * h + j] = w(double(2 * i - h) + 2.0 + dy) * w(double(2 * j - h) + 2.0 - dx);
        const double s = normalise(K, h * h);
        for (int a = 0; a < h; ++a)
            for (int b = 0; b < h; ++b) mKernelsA[p][a][b] = int16_t(std::lround(s * K[a * h + b]));
        settleSum(mKernelsA[p]);
        std::memcpy(mKernelsB[p], mKernelsA[p], sizeof mKernelsB[p]);
    }
}

uint16_t Debayer_HighSpeed_A::sample(int phase, int channel, int rowPos, int colPos) const {
    const int T = mTaps, h = T >> 1, o = (T - 2) / 2;
    const int H = mHeight, W = mWidth;
    if (mPlanes[0].empty() || phase < 0 || phase > 15) return 0;
    const uint16_t* M = mPlanes[0].data();
    const size_t stride = size_t(W);
    int64_t sum = 0;
    // Taps outside the mosaic read the mosaic mirrored about its first and last row and column.
    if (channel == 1) {
        for (const Tap& t : mGreenTaps[phase]) {
            const int r = mirror(rowPos + t.a - o, H), c = mirror(colPos + t.b - o, W);
            sum += int64_t(t.w) * M[size_t(r) * stride + size_t(c)];
        }
    } else {
        const bool red = channel == 0;
        const int16_t(&k)[16][16] = red ? mKernelsA[phase] : mKernelsB[phase];
        const int rowShift = red ? (mEvenHalf ? 0 : 1) : (mEvenHalf ? 1 : 0);
        const int colShift = red ? (mEvenHalf ? 1 : 0) : (mEvenHalf ? 0 : 1);
        for (int a = 0; a < h; ++a) {
            const uint16_t* row = M + size_t(mirror(2 * (rowPos + a) - o + rowShift, H)) * stride;
            for (int b = 0; b < h; ++b) sum += int64_t(k[a][b]) * row[mirror(2 * (colPos + b) - o + colShift, W)];
        }
    }
    sum >>= 12;
    return uint16_t(sum < 0 ? 0 : (sum > 65535 ? 65535 : sum));
}

// The filter walks the output as sample() describes it. Where a sample's whole footprint lies inside
// the mosaic no coordinate is mirrored, so it is summed through precomputed tap offsets instead, or with
// AVX2 over dense kernel rows where the object took that form and 32 bits cannot overflow; the sum is the
// same integer either way (the scalar twin is sample()).
void Debayer_HighSpeed_A::filter(int skipRows, int rows) {
    struct OffsetTap {
        int32_t offset;
        int32_t w;
    };
    const int T = mTaps, h = T >> 1, o = (T - 2) / 2;
    const int W = mWidth, H = mHeight;
    const ptrdiff_t stride = W;
    std::vector<OffsetTap> taps[3][16];
    // Whether a kernel's sum fits 32 bits for any 16-bit samples (sum of |weights| * 65535 < 2^31).
    bool narrow[3][16];
    // The same kernels as dense rows of 16 columns for the AVX2 sum: green T rows of the grid, red and
    // blue h rows with their weights at the even columns.
    std::vector<int32_t> dense[3][16];
    for (int p = 0; p < 16; ++p) {
        dense[1][p].assign(size_t(16 * T), 0);
        dense[0][p].assign(size_t(16 * h), 0);
        dense[2][p].assign(size_t(16 * h), 0);
        for (int a = 0; a < T; ++a)
            for (int b = 0; b < T; ++b) dense[1][p][size_t(16 * a + b)] = mKernelsA[16 + p][a][b];
        for (int a = 0; a < h; ++a)
            for (int b = 0; b < h; ++b) {
                dense[0][p][size_t(16 * a + 2 * b)] = mKernelsA[p][a][b];
                dense[2][p][size_t(16 * a + 2 * b)] = mKernelsB[p][a][b];
            }
        for (const Tap& t : mGreenTaps[p]) taps[1][p].push_back(OffsetTap{int32_t(t.a * stride + t.b), t.w});
        for (int a = 0; a < h; ++a)
            for (int b = 0; b < h; ++b) {
                const int32_t off = int32_t(2 * a * stride + 2 * b);
                if (mKernelsA[p][a][b] != 0) taps[0][p].push_back(OffsetTap{off, mKernelsA[p][a][b]});
                if (mKernelsB[p][a][b] != 0) taps[2][p].push_back(OffsetTap{off, mKernelsB[p][a][b]});
            }
        for (int ch = 0; ch < 3; ++ch) {
            int64_t absSum = 0;
            for (const OffsetTap& t : taps[ch][p]) absSum += t.w < 0 ? -t.w : t.w;
            narrow[ch][p] = absSum * 65535 < (int64_t(1) << 31);
        }
    }
    const uint16_t* M = mPlanes[0].data();
    const highspeeda::DenseSumFn denseSum = mDenseSum;
    // Columns the AVX2 sum reads per kernel row: green T, red and blue 2h - 1.
    const int denseCols[3] = {2 * h - 1, T, 2 * h - 1};
    // Row and column shifts of the red and blue lattices.
    const int shift[3][2] = {{mEvenHalf ? 0 : 1, mEvenHalf ? 1 : 0}, {0, 0}, {mEvenHalf ? 1 : 0, mEvenHalf ? 0 : 1}};
    auto fast = [&](int phase, int channel, int rowPos, int colPos) -> uint16_t {
        int r0, c0, span;
        if (channel == 1) {
            r0 = rowPos - o;
            c0 = colPos - o;
            span = T - 1;
        } else {
            r0 = 2 * rowPos - o + shift[channel][0];
            c0 = 2 * colPos - o + shift[channel][1];
            span = 2 * (h - 1);
        }
        if (r0 < 0 || c0 < 0 || r0 + span >= H || c0 + span >= W) return sample(phase, channel, rowPos, colPos);
        const uint16_t* base = M + r0 * stride + c0;
        int64_t sum = 0;
        const bool wide = denseCols[channel] > 8;
        if (denseSum && narrow[channel][phase] && c0 + (wide ? 16 : 8) <= W) {
            sum = denseSum(base, channel == 1 ? stride : 2 * stride, dense[channel][phase].data(), channel == 1 ? T : h,
                           wide);
        } else if (narrow[channel][phase]) {
            int32_t s32 = 0;
            for (const OffsetTap& t : taps[channel][phase]) s32 += t.w * int32_t(base[t.offset]);
            sum = s32;
        } else {
            for (const OffsetTap& t : taps[channel][phase]) sum += int64_t(t.w) * base[t.offset];
        }
        sum >>= 12;
        return uint16_t(sum < 0 ? 0 : (sum > 65535 ? 65535 : sum));
    };

    int rRow = 0, gRow = 0, bRow = 0;
    for (int b = 0; b < skipRows / 6; ++b)
        for (int i = 0; i < 4; ++i) {
            rRow += mAdvRrow[i];
            gRow += mAdvGrow[i];
            bRow += mAdvBrow[i];
        }
    const size_t outStride = size_t(mOutCols);
    uint16_t *outR = mPlanes[1].data(), *outG = mPlanes[2].data(), *outB = mPlanes[3].data();
    int outRow = 0;
    for (int by = 0; by < rows; by += 6)
        for (int i = 0; i < 4; ++i) {
            int rCol = 0, gCol = 0, bCol = 0, outCol = 0;
            const size_t base = size_t(outRow) * outStride;
            for (int bx = 0; bx < W; bx += 6)
                for (int j = 0; j < 4; ++j) {
                    const int k = 4 * i + j;
                    outR[base + size_t(outCol)] = fast(mPhaseR[k], 0, rRow, rCol);
                    outG[base + size_t(outCol)] = fast(mPhaseG[k], 1, gRow, gCol);
                    outB[base + size_t(outCol)] = fast(mPhaseB[k], 2, bRow, bCol);
                    ++outCol;
                    rCol += mAdvRcol[j];
                    gCol += mAdvGcol[j];
                    bCol += mAdvBcol[j];
                }
            ++outRow;
            rRow += mAdvRrow[i];
            gRow += mAdvGrow[i];
            bRow += mAdvBrow[i];
        }
}

bool Debayer_HighSpeed_A::runImage() {
    if (mPlanes[0].empty()) {
        logError("Debayer_HighSpeed_A: no mosaic size set.");
        return false;
    }
    buildTables();
    filter(0, mHeight);
    return true;
}

bool Debayer_HighSpeed_A::runStripe(int skipRows, int rows) {
    if (mPlanes[0].empty()) {
        logError("Debayer_HighSpeed_A: no mosaic size set.");
        return false;
    }
    if (skipRows < 0 || skipRows % 6 != 0 || rows < 1 || rows > mHeight - skipRows) {
        logError("Debayer_HighSpeed_A: stripe of %d rows after %d context rows does not fit a mosaic of %d rows "
                 "(the context must be a multiple of 6 rows).",
                 rows, skipRows, mHeight);
        return false;
    }
    buildTables();
    filter(skipRows, rows);
    return true;
}

} // namespace BayerKernels
