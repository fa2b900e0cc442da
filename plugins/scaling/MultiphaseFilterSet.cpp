/*
 * Fills a table of per-phase filter weights and applies it to 16-bit planes with a plain two-pass
 * downscaler. A set comes either from one integer kernel and its mirror image or from a kernel
 * object with several phases; both ways divide the taps by a unit and give the filters one shared
 * pivot. The downscaler validates the set before it divides by the steps or indexes the arrays,
 * then filters rows into a temporary plane and columns from there into the output. The image
 * overload repeats this plane by plane and stops at the first error.
 */
#include "plugins/scaling/MultiphaseFilterSet.h"

#include <cmath>

#include "foundation/MemoryManager.h"

namespace {

const Orvik::ImgAlignment kAlignment(64, 16, 0, 8, 1);

// (int)(s + 0.5) clamped to 0 .. 65535, decided in double so that no sum makes the conversion
// undefined (a NaN counts as 0).
int roundSample(double s)
{
    const double v = s + 0.5;
    // The test is negated because a NaN fails every ordered comparison; written as v <= 0.0 it
    // would let a NaN reach the cast.
    if (!(v > 0.0)) return 0;
    if (v >= 65535.0) return 65535;
    return static_cast<int>(v);
}

// Repeats the edge sample outside 0 .. n - 1. Needs n >= 1; the downscaler keeps to that because
// an input side of 0 gives an output side of 0, so its loops never get here.
long long clampIndex(long long i, long long n) { return i < 0 ? 0 : (i > n - 1 ? n - 1 : i); }

}  // namespace

MultiphaseFilterSet::MultiphaseFilterSet()
    : mNumTaps(0), mNumFilters(0), mInStep(0), mOutStep(0), mConstantPivot(false), mPivot(0), mInCoordTweak(0)
{
}

MultiphaseFilterSet::~MultiphaseFilterSet() = default;

void MultiphaseFilterSet::clear()
{
    mNumTaps = 0;
    mNumFilters = 0;
    mInStep = 0;
    mOutStep = 0;
    mPivot = 0;
    mInCoordTweak = 0;
    mConstantPivot = false;
    mKernelArray.resize(0, 0, kAlignment, Vexa::Memory::StandardMemAllocator());
    mPivotArray.clear();
    mStepArray.clear();
}

ErrorValue MultiphaseFilterSet::validate() const
{
    // The empty set gets its own message, apart from a negative count, because it is the regular
    // state after construction, clear() or a null kernel.
    if (mNumFilters == 0) return ErrorValue("filter set is empty");
    if (mNumFilters < 0) return ErrorValue("invalid filter set (number of filters is %d)", mNumFilters);
    if (mNumTaps < 1) return ErrorValue("invalid filter set (number of tabs is %d)", mNumTaps);
    // The downscaler divides by both steps, so a zero must be caught here.
    if (mInStep == 0 || mOutStep == 0) return ErrorValue("invalid scale factor %d:%d", mInStep, mOutStep);
    if (mKernelArray.rows() != mNumFilters)
        return ErrorValue("invalid kernel array (contains %d filters for %d filter kernels)", mKernelArray.rows(),
                          mNumFilters);
    if (mKernelArray.cols() != mNumTaps)
        return ErrorValue("invalid kernel array (contains %d tab filters for %d tab filter kernels)",
                          mKernelArray.cols(), mNumTaps);
    if (static_cast<long long>(mPivotArray.size()) != mNumFilters)
        return ErrorValue("invalid pivot array  (contains %d entries for %d filter kernels)",
                          static_cast<int>(mPivotArray.size()), mNumFilters);
    // The downscaler below derives positions from mInStep and mOutStep and does not read the
    // steps, but other readers of the set may rely on one entry per filter.
    if (static_cast<long long>(mStepArray.size()) != mNumFilters)
        return ErrorValue("invalid step array (contains %d entries for %d filter kernels)",
                          static_cast<int>(mStepArray.size()), mNumFilters);
    return ErrorValue();
}

ErrorValue MultiphaseFilterSet::setup3to2(int numTaps, const int* coeffs, int unit)
{
    // Clearing comes before the argument checks, so a refused call leaves an empty set and not the
    // previous one.
    clear();
    if (unit == 0) return ErrorValue("3:2 kernel with a fixed-point unit of 0");
    if (coeffs == nullptr && numTaps > 0) return ErrorValue("3:2 kernel without coefficients");
    mInStep = 3;
    mOutStep = 2;
    mNumTaps = numTaps;
    mNumFilters = 2;
    mKernelArray.resize(2, numTaps, kAlignment, Vexa::Memory::StandardMemAllocator(), "MultiphaseFilterSet",
                        __LINE__);
    for (int i = 0; i < numTaps; ++i) {
        mKernelArray(0, i) = static_cast<double>(coeffs[i]) / static_cast<double>(unit);
        mKernelArray(1, i) = static_cast<double>(coeffs[numTaps - 1 - i]) / static_cast<double>(unit);
    }
    // With the tweak of 1, outputs 0, 1, 2, 3 sit at (3o + 1) / 2 = 0, 2, 3, 5, which are the
    // distances 2 and 1 of mStepArray. Without it the positions would be 0, 1, 3, 4 and the steps
    // would no longer match.
    mInCoordTweak = 1;
    mStepArray = {2, 1};
    mConstantPivot = true;
    // Five taps give pivot 2 and read c - 2 .. c + 2; four taps also give 2 and read c - 2 .. c +
    // 1.
    mPivot = numTaps / 2;
    mPivotArray = {mPivot, mPivot};
    return ErrorValue();
}

ErrorValue MultiphaseFilterSet::setupFromFilterKernel(int X, int Y, const FilterKernel* kernel)
{
    // A null kernel counts as success here; the resulting empty set is rejected later by
    // validate().
    if (kernel == nullptr) {
        clear();
        return ErrorValue();
    }
    try {
        mInStep = X;
        mOutStep = Y;
        mInCoordTweak = 0;
        mNumTaps = kernel->getNumTaps();
        mNumFilters = kernel->getNumPhases();
        mKernelArray.resize(mNumFilters, mNumTaps, kAlignment, Vexa::Memory::StandardMemAllocator(),
                            "MultiphaseFilterSet", __LINE__);
        const double unit = static_cast<double>(kernel->getUnit());
        for (int f = 0; f < mNumFilters; ++f)
            for (int t = 0; t < mNumTaps; ++t) mKernelArray(f, t) = kernel->getRow(f)[t] / unit;
        // The kernel must supply one step per phase, since mNumFilters entries are copied.
        mStepArray.assign(kernel->getSteps(), kernel->getSteps() + mNumFilters);
        mConstantPivot = true;
        mPivot = mNumTaps / 2;
        mPivotArray.assign(static_cast<size_t>(mNumFilters), mPivot);
    } catch (const ErrorValue& e) {
        // The fields are assigned one after another, so a failure midway would otherwise leave new
        // counts beside old arrays.
        clear();
        ErrorValue err(e);
        return err.prependMsg("failed to setup MultiphaseFilterSet from FilterKernel");
    } catch (const std::bad_alloc&) {
        clear();
        return ErrorValue("failed to setup MultiphaseFilterSet from FilterKernel\n  - bad alloc");
    }
    return ErrorValue();
}

int MultiphaseFilterSet::getPivot() const
{
    // The flag is also false in an empty set, so calling this before a setup throws as well.
    if (!mConstantPivot) throw ErrorValue("MultiphaseFilterSet getPivot() called on filter set with alternating pivot");
    return mPivot;
}

ErrorValue downscaleReferenceImplemenation(Orvik::matrix<unsigned short>& out, const Orvik::matrix<unsigned short>& in,
                                           const MultiphaseFilterSet& set)
{
    try {
        ErrorValue err = set.validate();
        // Thrown and not returned, so that the handler below also zeroes out and adds its prefix.
        if (err.isError()) throw err.prependMsg("invalid filter set");
        // Sizes and steps are widened to 64 bits so that products such as Y * R and o * X do not
        // overflow int.
        const long long R = in.rows();
        const long long C = in.cols();
        const long long X = set.mInStep;
        const long long Y = set.mOutStep;
        const long long T = set.mInCoordTweak;
        const int F = set.mNumFilters;
        const int N = set.mNumTaps;
        // Rounds down: at 3:2, both 1080 and 1081 rows give 720.
        const int outRows = static_cast<int>((Y * R) / X);
        const int outCols = static_cast<int>((Y * C) / X);
        const Vexa::Memory::StandardMemAllocator heap;
        out.resize(outRows, outCols, kAlignment, heap, "downscaleReferenceImplemenation", __LINE__);
        Orvik::matrix<double> temp(static_cast<int32_t>(R), outCols, kAlignment, heap);
        temp.fill(0.0);

        for (long long r = 0; r < R && outCols > 0; ++r) {
            const unsigned short* x = in.row(static_cast<int32_t>(r));
            double* t = temp.row(static_cast<int32_t>(r));
            for (int o = 0; o < outCols; ++o) {
                const long long c = (o * X + T) / Y;
                const int f = o % F;
                const double* w = set.mKernelArray.row(f);
                const long long first = c - set.mPivotArray[static_cast<size_t>(f)];
                double s = 0.0;
                for (int k = 0; k < N; ++k) s += x[clampIndex(first + k, C)] * w[k];
                // Rounding between the passes is part of the result: keeping the fraction, or
                // running the vertical pass first, could change output samples.
                t[o] = static_cast<double>(roundSample(s));
            }
        }
        for (int xcol = 0; xcol < outCols; ++xcol) {
            for (int o = 0; o < outRows; ++o) {
                // Same position rule as the horizontal pass, now along rows, so one set serves
                // both axes.
                const long long c = (o * X + T) / Y;
                const int f = o % F;
                const double* w = set.mKernelArray.row(f);
                const long long first = c - set.mPivotArray[static_cast<size_t>(f)];
                double s = 0.0;
                for (int k = 0; k < N; ++k)
                    s += temp(static_cast<int32_t>(clampIndex(first + k, R)), xcol) * w[k];
                out(o, xcol) = static_cast<unsigned short>(roundSample(s));
            }
        }
    } catch (const ErrorValue& e) {
        // Zeroes out at whatever size it has by now; a failed validation happens before the
        // resize.
        out.fill(0);
        ErrorValue err(e);
        return err.prependMsg("downscaleReferenceImplemenation:");
    }
    return ErrorValue();
}

ErrorValue downscaleReferenceImplemenation(Orvik::img<unsigned short>& out, const Orvik::img<unsigned short>& in,
                                           const MultiphaseFilterSet& set)
{
    // Checked here as well as per plane, because the output size below already divides by mInStep.
    ErrorValue err = set.validate();
    if (err.isError()) return err.prependMsg("invalid filter set");
    const int P = in.numPlanes();
    const long long R = in.height();
    const long long C = in.width();
    const int outRows = static_cast<int>((set.mOutStep * R) / set.mInStep);
    const int outCols = static_cast<int>((C * set.mOutStep) / set.mInStep);
    try {
        out.adjust(P, outRows, outCols, kAlignment, Vexa::Memory::StandardMemAllocator());
    } catch (const ErrorValue& e) {
        return e;
    }
    // An output without samples has no planes.
    for (int p = 0; p < P && p < out.numPlanes(); ++p) {
        // Planes finished before a failing one keep their results.
        err = downscaleReferenceImplemenation(out[p], in[p], set);
        if (err.isError()) return err;
    }
    return ErrorValue();
}
