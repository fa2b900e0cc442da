#include "plugins/colour/colormatrix/MatrixStripeProcessor.h"

#include <algorithm>

MatrixStripeProcessor::MatrixStripeProcessor() : input(nullptr), output(nullptr), dataOffset(0) {}

MatrixStripeProcessor::~MatrixStripeProcessor() {}

ErrorValue MatrixStripeProcessor::processStripe(int firstRow, int numRows) {
    const int first = std::max(firstRow, 0);
    const int end = std::min(firstRow + numRows, input->height());
    if (first < end)
        processRows(first, end);
    return ErrorValue();
}
