#pragma once
// Dead-photosite correction of a 16-bit Bayer plane. A photosite whose value is 65535 is marked as
// defective; every kernel copies the input plane into the output plane and replaces, in the output
// plane, each marked photosite inside a border of 5 photosites by an estimate from photosites of the
// same colour. An estimate written into the plane counts as unmarked for everything computed after it.
//
// Neighbour offsets are (row, column). Axis neighbours sit at distance 2 for every colour; diagonal
// neighbours at distance 1 for green and 2 for red and blue, so all of them share the photosite's colour.
// Arithmetic is 32-bit signed; every mean and halving truncates.

#include <string>

#include "foundation/ErrorValue.h"
#include "imagelib/Matrix.h"

// Correction modes, numbered as the dead-pixel node names them.
enum DeadPixelMode : int {
    kDeadPixelMark = 0,              // "MarkDeadPixel": same result as ElvonStatic
    kDeadPixelElvonStatic = 1,       // neighbour of the ring closest to the ring mean
    kDeadPixelElvonDynamic = 2,      // every other row and column: extremum marking, closest-to-mean
    kDeadPixelElvonStaticGradient = 3,
    kDeadPixelElvonStaticMeanGrad = 4,
    kDeadPixelElvonStaticExp = 5,
    kDeadPixelK31Static = 6
};

// Median of the first n' values, n' = n for odd n and n - 1 for even n, by the minimal median networks
// for 3, 5, 7 and 9 elements (the array is reordered in place). n = 0 gives 0; n above 9 is taken as 9.
class PixelMedian {
public:
    static int median(int* values, int n);
};

// The "K31Static" correction: green from the mean of its diagonal quartet, then red and blue from the
// median of colour differences over the 3 x 3 grid of same-colour photosites.
class BayerDeadPixelK31Cpu {
public:
    // Errors: an invalid pattern, or planes of different sizes (the error of Orvik::matcopy).
    ErrorValue correct(Orvik::matrix<unsigned short>& out, const Orvik::matrix<unsigned short>& in,
                       const std::string& pattern);

protected:
    // Geometry of the current run.
    int mK31Columns = 0;
    int mK31Rows = 0;
    int mK31RowStride = 0; // samples
};

// The modes other than "K31Static", with the geometry of the current run.
class BayerDeadPixelCorrection {
public:
    // Modes 0 and 1: static scan, closest-to-mean estimate.
    ErrorValue correctElvonStatic(Orvik::matrix<unsigned short>& out, const Orvik::matrix<unsigned short>& in,
                                  const std::string& pattern);
    // Mode 2: every photosite of odd row and odd column; marked ones get the closest-to-mean estimate,
    // unmarked local extrema of the green ring or of the colour ring become 32768.
    ErrorValue correctElvonDynamic(Orvik::matrix<unsigned short>& out, const Orvik::matrix<unsigned short>& in,
                                   const std::string& pattern);
    // Mode 3: directional mean chosen by deviation measures.
    ErrorValue correctElvonStaticGradient(Orvik::matrix<unsigned short>& out,
                                          const Orvik::matrix<unsigned short>& in, const std::string& pattern);
    // Mode 4: directional mean chosen by gradient ratios, with averaging of close directions.
    ErrorValue correctElvonStaticMeanGrad(Orvik::matrix<unsigned short>& out,
                                          const Orvik::matrix<unsigned short>& in, const std::string& pattern);
    // Mode 5: directional mean farthest from the ring mean.
    ErrorValue correctElvonStaticExp(Orvik::matrix<unsigned short>& out, const Orvik::matrix<unsigned short>& in,
                                     const std::string& pattern);

    int columns() const { return mColumns; }
    int rows() const { return mRows; }
    int rowStride() const { return mRowStride; }

protected:
    int mColumns = 0;
    int mRows = 0;
    int mRowStride = 0; // samples
};
