#pragma once
// "HighSpeedA": debayers and scales by 2/3 in one step. Every block of 6 x 6 mosaic samples gives 4 x 4
// output pixels; each output sample is one 2-D polyphase windowed-sinc filter over the mosaic (16 phases
// per colour class, on the green lattice for green and on the red/blue lattice for red and blue),
// weights in 12-bit fixed point summing to 4096. Taps beyond the mosaic read it mirrored about its first
// and last row and column, so they keep to their colour's lattice and flat fields stay flat to the edges.
//
// Use: setSize (allocates the planes for that mosaic), setTaps and the sharpness setters, fill
// plane(0) row by row, runImage or runStripe, read planes 1, 2, 3 (red, green, blue). The planes are
// sized from the mosaic: plane 0 holds width x height samples, the output planes
// 4 * ceil(height / 6) rows of 4 * ceil(width / 6) samples. A mosaic whose size is not a multiple of 6
// gets a partial last block: all its output rows and columns are written (the caller keeps the first
// (2 * size) / 3).
//
// Layout: green-red on even rows, blue-green on odd rows.

#include <cstdint>
#include <vector>

#include "plugins/bayer/kernels/BayerPlanes.h"

namespace BayerKernels {

class Debayer_HighSpeed_A {
public:
    // Largest mosaic side accepted by setSize.
    static constexpr int kMaxSide = 65535;

    Debayer_HighSpeed_A();

    // Allocates the planes for a width x height mosaic (plane 0 zeroed). false (logged) for a side below
    // 2 or above kMaxSide; the object then holds no planes and the runs refuse.
    bool setSize(int width, int height);
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    // Rows and columns of the output planes.
    int outputRows() const { return mOutRows; }
    int outputCols() const { return mOutCols; }

    // Plane 0: the mosaic input; planes 1, 2, 3: red, green, blue output. An empty view before setSize or
    // for another index.
    PlaneView plane(int index);

    // n < 4 gives 4; otherwise min(n, 16). An odd count builds its green kernels as the even count below
    // it (the green lattice only takes even grids whole), so every kernel still sums to 4096.
    void setTaps(uint16_t n);
    // Values below 1.0 (and NaN) become 1.0.
    void setSharpnessG(double s);
    void setSharpnessRB(double s);
    uint16_t taps() const { return mTaps; }
    uint8_t evenHalf() const { return mEvenHalf; }
    double sharpnessG() const { return mSharpnessG; }
    double sharpnessRB() const { return mSharpnessRB; }

    // Whether the filter may sum footprints with AVX2 (default true; taken where the processor has it
    // and SIMD forms are not turned off, decided here and at construction). Both forms give the same
    // output bit for bit; usesAvx2 says which one the runs take.
    void setSimdAllowed(bool allowed);
    bool usesAvx2() const { return mDenseSum != nullptr; }

    // Computes the 32 + 16 kernels and the phase and advance tables (kept while the taps and sharpness
    // values stay the same; kernels computed once in the process for a set-up are copied after that).
    void buildTables();

    // buildTables, then the filter over the whole mosaic. false (logged) before a successful setSize.
    bool runImage();
    // buildTables, then the filter over mosaic rows skipRows .. skipRows + rows - 1, output from row 0;
    // rows before skipRows are context. skipRows must be a multiple of 6 and the rows inside the mosaic;
    // false (logged) otherwise. A rows count that is not a multiple of 6 gets a partial last block.
    bool runStripe(int skipRows, int rows);

    // One output sample: phase 0 .. 15, channel 0 red / 1 green / 2 blue, position on the channel's
    // lattice. Needs buildTables and setSize first.
    uint16_t sample(int phase, int channel, int rowPos, int colPos) const;

    // Kernel banks: kernelsA[0 .. 15] red/blue by phase, [16 .. 31] green; kernelsB the red/blue again.
    int16_t kernelA(int k, int a, int b) const { return mKernelsA[k][a][b]; }
    int16_t kernelB(int k, int a, int b) const { return mKernelsB[k][a][b]; }
    uint8_t phaseR(int k) const { return mPhaseR[k]; }
    uint8_t phaseG(int k) const { return mPhaseG[k]; }
    uint8_t phaseB(int k) const { return mPhaseB[k]; }

private:
    // The 32 + 16 kernels from their formulas, for the current taps and sharpness values.
    void computeKernels();
    void filter(int skipRows, int rows);

    int mWidth = 0, mHeight = 0;
    int mOutRows = 0, mOutCols = 0;
    std::vector<uint16_t> mPlanes[4];

    int16_t mKernelsA[32][16][16];
    int16_t mKernelsB[16][16][16];
    uint8_t mPhaseR[16], mPhaseG[16], mPhaseB[16];
    uint8_t mAdvRcol[4], mAdvRrow[4], mAdvGcol[4], mAdvGrow[4], mAdvBcol[4], mAdvBrow[4];
    uint16_t mTaps = 8;
    uint8_t mEvenHalf = 0;
    double mSharpnessG = 1.0, mSharpnessRB = 1.0;

    // Set-up of the tables last built (taps 0: none yet).
    uint16_t mBuiltTaps = 0;
    double mBuiltG = 0.0, mBuiltRB = 0.0;
    // Non-zero green taps per phase: (a, b, weight), so the filter skips the other half of the grid.
    struct Tap {
        int8_t a, b;
        int16_t w;
    };
    std::vector<Tap> mGreenTaps[16];
    // The AVX2 footprint sum, or null for the scalar sums.
    int32_t (*mDenseSum)(const uint16_t*, ptrdiff_t, const int32_t*, int, bool) = nullptr;
};

} // namespace BayerKernels
