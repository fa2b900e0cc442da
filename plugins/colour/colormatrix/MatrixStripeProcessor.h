#pragma once

#include "foundation/parallel/StripedParallelProcessor.h"
#include "imagelib/Img.h"
#include "nodegraph/RowStage.h"
#include "plugins/colour/colormatrix/ColorMatrixKernel.h"

// The stripes of one frame of a colour matrix node: what every stripe reads, copied in before the
// run so that messages between frames cannot change it under the workers.
class MatrixStripeProcessor : public StripedParallelProcessor {
public:
    MatrixStripeProcessor();
    ~MatrixStripeProcessor() override;

    // The rows of the stripe clipped to 0 ... height of plane 0 of the input, then processRows.
    ErrorValue processStripe(int firstRow, int numRows) override;

    // The frame's output set, takes map's table for the rows when they look it up themselves (the
    // AVX-512 rows run here) and map changes exactly the three planes of the output in place by a
    // table. The family's beginImage drops it (table null) for every frame.
    bool takeTable(const CellSampleMap& map);

    const Orvik::img<unsigned short>* input;
    Orvik::img<unsigned short>* output;
    int dataOffset;
    colour::Matrix3 matrix;
    // Null, or the 65536 entries every result goes through.
    const std::uint16_t* table;

protected:
    // The family's pixel loop over rows [firstRow, endRow).
    virtual void processRows(int firstRow, int endRow) = 0;
};
