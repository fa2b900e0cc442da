/*
 * Splits a frame's colour matrix work into row ranges for a derived class's pixel loop, and can
 * take over a following table look-up so that both happen in one pass.
 */
#include "plugins/colour/colormatrix/MatrixStripeProcessor.h"

#include <algorithm>

MatrixStripeProcessor::MatrixStripeProcessor() : input(nullptr), output(nullptr), dataOffset(0), table(nullptr) {}

MatrixStripeProcessor::~MatrixStripeProcessor() {}

ErrorValue MatrixStripeProcessor::processStripe(int firstRow, int numRows) {
    const int first = std::max(firstRow, 0);
    // With 100 rows, a stripe of 16 from row 96 ends at 100; one wholly outside does nothing.
    const int end = std::min(firstRow + numRows, input->height());
    if (first < end)
        processRows(first, end);
    return ErrorValue();
}

bool MatrixStripeProcessor::takeTable(const CellSampleMap& map) {
    if (map.table == nullptr || map.planeCount != 3 || !colour::matrixRowsLookUp() || output == nullptr ||
        output->numPlanes() != 3 || output->height() < 1 || output->width() < 1)
        return false;
    const Orvik::img<unsigned short>& out = *output;
    // Equal row addresses show that the map means this very output, with its planes in the same
    // order.
    if (out[0].row(0) != map.plane || out[1].row(0) != map.laterPlanes[0] || out[2].row(0) != map.laterPlanes[1])
        return false;
    // Only the pointer is kept, so the table must outlive the run.
    table = map.table;
    return true;
}
