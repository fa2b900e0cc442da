/*
 * Builds a ratio's integer tap rows by sampling a sinc, rounding it and nudging its offset until
 * the rounded taps balance where they should. build first gets storage from allocate, which also
 * fixes the centre tap, then fills one row per phase with one of two generators and finally
 * derives the source steps. Both generators read the iteration limits while they run, so
 * setIterationLimits affects only later builds. Each build frees the previous arrays, so row and
 * step pointers obtained earlier become invalid.
 */
#include "plugins/scaling/FilterKernel.h"

#include <cmath>
#include <limits>
#include <new>

namespace {

const double kPi = 3.141592653589793;

double sinc(double u)
{
    if (u == 0.0) return 1.0;
    return std::sin(kPi * u) / (kPi * u);
}

// Half away from zero. Values beyond the int range saturate and NaN gives 0, so that no argument
// makes the conversion undefined; the kernels in use stay far inside the range.
int roundHalfAway(double v)
{
    // 2.5 gives 3 and -2.5 gives -3, so mirrored taps stay symmetric after rounding. NaN passes
    // through ceil and is caught by the self-comparison below.
    const double r = v >= 0.0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
    if (!(r == r)) return 0;
    if (r >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

long long rowSum(const int* row, int n)
{
    long long s = 0;
    for (int i = 0; i < n; ++i) s += row[i];
    return s;
}

}  // namespace

FilterKernel::FilterKernel()
    : mMaxIterations(100), mTolerance(0.001), mNumTaps(0), mCenter(0), mNumPhases(0), mUnit(4096)
{
}

FilterKernel::~FilterKernel() = default;

void FilterKernel::setIterationLimits(int maxIterations, int tolerance)
{
    // Zero is kept as a real limit: the windowed generator then makes a single row without
    // correction.
    mMaxIterations = maxIterations < 0 ? 100 : maxIterations;
    mTolerance = tolerance < 0 ? 0.001 : static_cast<double>(tolerance);
}

void FilterKernel::release()
{
    mRows.reset();
    mTaps.reset();
    mSteps.reset();
    mNumTaps = 0;
    mCenter = 0;
    mNumPhases = 0;
}

int FilterKernel::allocate(int numTaps, int numPhases)
{
    // The old set goes first, so a refused or failed call leaves the kernel empty rather than
    // unchanged.
    release();
    if (numTaps < 1 || numPhases < 1) return 0;
    const long long total = static_cast<long long>(numTaps) * numPhases;
    if (total > std::numeric_limits<int>::max()) return 0;
    try {
        mRows.reset(new int*[static_cast<size_t>(numPhases)]);
        mTaps.reset(new int[static_cast<size_t>(total)]());
        mSteps.reset(new int[static_cast<size_t>(numPhases)]());
    } catch (const std::bad_alloc&) {
        release();
        return 0;
    }
    // The counts are set only once all three arrays exist, so isEmpty never reports a half-built
    // set as usable.
    mNumTaps = numTaps;
    mCenter = numTaps / 2;
    mNumPhases = numPhases;
    for (int p = 0; p < numPhases; ++p) mRows[p] = mTaps.get() + static_cast<size_t>(p) * numTaps;
    return 1;
}

int FilterKernel::build(int numTaps, int X, int Y, int sharpness, int shape)
{
    const double cutoff = static_cast<double>(Y) / static_cast<double>(X);
    if (!allocate(numTaps, Y)) return 0;
    for (int p = 0; p < Y; ++p) {
        // For 3:2, phase 0 has pos 0 and offset 0.25, phase 1 has pos 1 and offset 0.75; the
        // offset is what remains between the output sample's centre and the tap row's centre.
        const int pos = static_cast<int>((static_cast<long long>(p) * X) / Y);
        const double offset = ((p + 0.5) * X) / Y - 0.5 - pos;
        if (shape == 0)
            generateWindowedSinc(mRows[p], numTaps, cutoff, offset, sharpness);
        else
            generatePlainSinc(mRows[p], numTaps, cutoff, offset, sharpness);
    }
    // For 3:2 the steps are 1 and 2, which sum to 3.
    for (int p = 0; p < Y; ++p)
        mSteps[p] = static_cast<int>((static_cast<long long>(p + 1) * X) / Y - (static_cast<long long>(p) * X) / Y);
    return 1;
}

double FilterKernel::lanczosWeight(double x, double c, double a)
{
    const double t = std::fabs(x * c);
    // The negated test also rejects NaN, and returns before the division when a is 0.
    if (!(t < a)) return 0.0;
    return sinc(t) * sinc(t / a);
}

double FilterKernel::centroidError(const int* row, int numTaps, double offset) const
{
    double moment = 0.0;
    double sum = 0.0;
    for (int i = 0; i < numTaps; ++i) {
        moment += static_cast<double>(static_cast<long long>(i) * row[i]);
        sum += static_cast<double>(row[i]);
    }
    if (sum == 0.0) return 0.0;
    // Taps 0, 2048, 2048 with centre 1 and offset 0.25 have their centroid at 1.5, so the error is
    // 0.25.
    return moment / sum - mCenter - offset;
}

// Scales the row to mUnit, rounds, and gives the rounding remainder to the centre tap.
void FilterKernel::normalise(int* row, int numTaps, long long sum) const
{
    // A row summing to 0 becomes all zeros, and the centre tap then receives the whole unit.
    const double f = sum == 0 ? 0.0 : mUnit / static_cast<double>(sum);
    for (int i = 0; i < numTaps; ++i) row[i] = roundHalfAway(row[i] * f);
    // Three equal taps scale to 1365 each, 4095 in total, so the centre becomes 1366. mCenter must
    // lie inside the row.
    row[mCenter] += static_cast<int>(mUnit - rowSum(row, numTaps));
}

void FilterKernel::generateWindowedSinc(int* row, int numTaps, double cutoff, double offset, int sharpness)
{
    double c = cutoff;
    // 64-bit so that no sharpness overflows the band boost.
    long long s = sharpness;
    // Ratios close to 1:1 get a lower cutoff and stronger negative lobes; 5:4 (0.8) takes the
    // second branch, 3:2 (0.667) neither.
    if (cutoff > 0.9) {
        c = cutoff * 0.7;
        s = static_cast<long long>(sharpness) + 100;
    } else if (cutoff > 0.7) {
        c = cutoff * 0.6;
        s = static_cast<long long>(sharpness) + 50;
    }
    c = c * 5.0;
    c = c * 0.25;
    const double k = static_cast<double>(s < 1 ? 1 : s) / 100.0;
    const double a = numTaps * 0.5;

    double d = offset;
    int remaining = mMaxIterations;
    for (;;) {
        for (int i = 0; i < numTaps; ++i) {
            double w = lanczosWeight(static_cast<double>(i - mCenter) - d, c, a) * mUnit;
            if (w < 0) w = w * k;
            row[i] = roundHalfAway(w);
        }
        normalise(row, numTaps, rowSum(row, numTaps));
        // Measured against the phase's true offset, not against the working offset d.
        const double e = centroidError(row, numTaps, offset);
        // A tenth of the error per round; a positive error means the taps sit too far right, so d
        // moves left.
        d = d - 0.1 * e;
        if (std::fabs(e) <= mTolerance) return;
        if (remaining > 0)
            --remaining;
        else
            return;
    }
}

void FilterKernel::plainSincRow(int* row, int numTaps, double c, double k, double offset) const
{
    for (int i = 0; i < numTaps; ++i) {
        const double x = (static_cast<double>(i - mCenter) - offset) * c;
        double w = sinc(x) * mUnit;
        if (w < 0) w = w * k;
        row[i] = roundHalfAway(w);
    }
}

void FilterKernel::generatePlainSinc(int* row, int numTaps, double cutoff, double offset, int sharpness)
{
    const double c = cutoff > 0.9 ? cutoff * 0.9 : cutoff;
    const double k = static_cast<double>(sharpness < 1 ? 1 : sharpness) / 100.0;
    plainSincRow(row, numTaps, c, k, offset);
    long long sum = rowSum(row, numTaps);
    double d = offset;
    int remaining = mMaxIterations;
    for (;;) {
        const double e = centroidError(row, numTaps, offset);
        d = d - 0.1 * e;
        // The row is remade before the tolerance test, so the one kept is a step beyond the one
        // measured, and sum must be refreshed with it for normalise.
        plainSincRow(row, numTaps, c, k, d);
        sum = rowSum(row, numTaps);
        if (std::fabs(e) <= mTolerance) break;
        if (remaining > 0)
            --remaining;
        else
            break;
    }
    normalise(row, numTaps, sum);
}
