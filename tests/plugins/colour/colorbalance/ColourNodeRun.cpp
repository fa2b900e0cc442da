/*
 * Builds the test pixels in both layouts, by plane for the CPU and interleaved for the GPU, and
 * measures how far the two results lie apart.
 */
#include "plugins/colour/colorbalance/ColourNodeRun.h"

#include <algorithm>
#include <cstdlib>

namespace colourtest {

// The first pixel sets the plane count: a shorter later one throws from at(), and extra samples of
// a longer one are dropped.
Pixels makePixels(const std::vector<std::vector<uint16_t>>& pixels) {
    Pixels out;
    out.width = static_cast<int>(pixels.size());
    out.planes = pixels.empty() ? 0 : static_cast<int>(pixels[0].size());
    out.byPlane.resize(static_cast<size_t>(out.planes));
    for (const std::vector<uint16_t>& pixel : pixels)
        for (int p = 0; p < out.planes; ++p) {
            out.interleaved.push_back(pixel.at(static_cast<size_t>(p)));
            out.byPlane[static_cast<size_t>(p)].push_back(pixel.at(static_cast<size_t>(p)));
        }
    return out;
}

int worstDifference(const std::vector<uint16_t>& gpu, const Orvik::img<unsigned short>& cpu, int planes,
                    int colourPlanes) {
    int worst = 0;
    for (int x = 0; x < cpu.width(); ++x)
        for (int p = 0; p < colourPlanes; ++p)
            worst = std::max(worst, std::abs(cpu[p](0, x) - gpu.at(static_cast<size_t>(x * planes + p))));
    return worst;
}

} // namespace colourtest
