#pragma once
// Integer polyphase kernel set of one fixed downsampling ratio X:Y.
//
// Row p (0 <= p < Y) holds the taps of output phase p as 32-bit integers that sum to exactly mUnit
// (4096: 12 fractional bits). Output sample j = qY + p is centred on source sample floor(j X / Y);
// mSteps[p] is the source advance after an output sample of phase p, so the steps of one period sum
// to X. The rows are windowed sinc low-passes, re-centred by a short iteration so that the first
// moment of the integer taps lands on the exact source position of the output sample.

#include <memory>

class FilterKernel {
public:
    FilterKernel();
    ~FilterKernel();
    FilterKernel(const FilterKernel&) = delete;
    FilterKernel& operator=(const FilterKernel&) = delete;

    // A negative maxIterations gives 100, a negative tolerance 0.001 (in source samples).
    void setIterationLimits(int maxIterations, int tolerance);

    // The whole kernel set of X:Y; shape 0 windowed sinc, any other shape plain sinc.
    // 1 on success, 0 when the arrays cannot be made (the set is then empty).
    int build(int numTaps, int X, int Y, int sharpness, int shape);
    // Zeroed arrays for numPhases rows of numTaps taps; 1 or 0. Counts below 1 are refused (0), as
    // a row without taps has no centre tap to take up the rounding remainder.
    int allocate(int numTaps, int numPhases);
    void release();

    // sinc(t) sinc(t / a) with t = |x c|, 0 from t >= a on.
    static double lanczosWeight(double x, double c, double a);
    void generateWindowedSinc(int* row, int numTaps, double cutoff, double offset, int sharpness);
    void generatePlainSinc(int* row, int numTaps, double cutoff, double offset, int sharpness);

    int getMaxIterations() const { return mMaxIterations; }
    double getTolerance() const { return mTolerance; }
    int getNumTaps() const { return mNumTaps; }
    int getCenter() const { return mCenter; }
    int getNumPhases() const { return mNumPhases; }
    int getUnit() const { return mUnit; }
    // Row p, mNumTaps taps; p must lie in 0 .. mNumPhases - 1.
    const int* getRow(int p) const { return mRows[p]; }
    // mNumPhases steps (null when empty).
    const int* getSteps() const { return mSteps.get(); }
    bool isEmpty() const { return mNumPhases == 0; }

private:
    // (sum of i row[i]) / (sum of row[i]) - mCenter - offset; 0 for a row summing to 0, which has no
    // centroid to move.
    double centroidError(const int* row, int numTaps, double offset) const;
    void plainSincRow(int* row, int numTaps, double c, double k, double offset) const;
    void normalise(int* row, int numTaps, long long sum) const;

    int mMaxIterations;
    double mTolerance;
    int mNumTaps;
    int mCenter;
    int mNumPhases;
    int mUnit;
    std::unique_ptr<int*[]> mRows;
    std::unique_ptr<int[]> mTaps;
    std::unique_ptr<int[]> mSteps;
};
