#pragma once
// Area of interest: a rectangle given by its first row, its row count, its first column and its column count.

#include <cstdint>
#include <string>

namespace Orvik {

struct AOI {
    int32_t row0 = 0;
    int32_t rows = 0;
    int32_t col0 = 0;
    int32_t cols = 0;

    AOI() = default;
    AOI(int32_t row0_, int32_t rows_, int32_t col0_, int32_t cols_)
        : row0(row0_), rows(rows_), col0(col0_), cols(cols_) {}

    // "[row0:rows][col0:cols]": the second number of each pair is a count, not an end.
    std::string toString() const;

    bool operator==(const AOI& o) const {
        return row0 == o.row0 && rows == o.rows && col0 == o.col0 && cols == o.cols;
    }
    bool operator!=(const AOI& o) const { return !(*this == o); }
};

} // namespace Orvik
