#pragma once
// A separable polyphase downscaling filter of a rational ratio X:Y (X input samples of a line become
// Y output samples), in double-precision weights.
//
// Along the filtered axis output sample o uses filter f = o mod mNumFilters; its source sample is
// c = (o mInStep + mInCoordTweak) div mOutStep, and tap t of filter f weighs input sample
// c - pivot(f) + t. A filled set has one common pivot, mNumTaps / 2. The fields are read directly by
// the CPU application below and by shader generators.

#include <vector>

#include "foundation/ErrorValue.h"
#include "imagelib/Img.h"
#include "imagelib/Matrix.h"
#include "plugins/scaling/FilterKernel.h"

class MultiphaseFilterSet {
public:
    MultiphaseFilterSet();
    virtual ~MultiphaseFilterSet();

    // Back to the empty state of a new set.
    void clear();
    // The consistency checks; success or the first failure. Changes nothing.
    ErrorValue validate() const;
    // A two-phase 3:2 set from one integer kernel of numTaps coefficients summing to unit: filter 0
    // is the kernel, filter 1 the kernel reversed. A unit of 0 or missing coefficients are refused
    // (the set is then empty): they have no finite weights.
    ErrorValue setup3to2(int numTaps, const int* coeffs, int unit);
    // The set of a fixed-ratio kernel set with weights tap / unit; a null kernel empties the set.
    ErrorValue setupFromFilterKernel(int X, int Y, const FilterKernel* kernel);
    // The common pivot; throws ErrorValue when the filters have different pivots.
    int getPivot() const;

    int mNumTaps;
    int mNumFilters;
    int mInStep;
    int mOutStep;
    // mNumFilters rows x mNumTaps columns of weights.
    Orvik::matrix<double> mKernelArray;
    bool mConstantPivot;
    int mPivot;
    std::vector<int> mPivotArray;
    std::vector<int> mStepArray;
    int mInCoordTweak;
};

// Downscales one plane along both axes: a horizontal pass into a temporary plane of doubles (each
// sample already rounded as (int)(s + 0.5) and clamped to 0 .. 65535), then a vertical pass, with
// clamped indices at the edges. out is resized to ((Y rows) / X) x ((Y cols) / X). On failure out
// holds zeros.
ErrorValue downscaleReferenceImplemenation(Orvik::matrix<unsigned short>& out, const Orvik::matrix<unsigned short>& in,
                                           const MultiphaseFilterSet& set);
// Every plane of an image; out is adjusted to the input's plane count and the output size.
ErrorValue downscaleReferenceImplemenation(Orvik::img<unsigned short>& out, const Orvik::img<unsigned short>& in,
                                           const MultiphaseFilterSet& set);
