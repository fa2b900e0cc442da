#pragma once
// Copies the engine's output image into the caller's RGB image: planar, interleaved RGB or
// interleaved BGR. An empty destination is allocated planar; any other must have exactly the
// source's size, so that nothing is written past the host's buffers.
#include <korvane/KorvaneTypes.h>

#include <functional>

#include "foundation/parallel/StripedParallelProcessor.h"
#include "imagelib/Img.h"

namespace KorvanePrivate {

// Runs a job over the rows of an image in stripes, one per thread of its threading settings.
class RowStripes : public StripedParallelProcessor {
public:
    // Calls job(firstRow, rowCount) for every stripe of rows 0 .. rows - 1.
    ErrorValue runRows(int rows, const std::function<void(int, int)>& job);
    ErrorValue processStripe(int firstRow, int numRows) override;

private:
    const std::function<void(int, int)>* mJob = nullptr;
};

// With stripes, the rows are copied on their threads; without, on the calling thread.
Korvane::ErrorValue copyImageData(const Orvik::img<unsigned short>& src, Korvane::RgbImageData& dst,
                                  RowStripes* stripes = nullptr);

}  // namespace KorvanePrivate
