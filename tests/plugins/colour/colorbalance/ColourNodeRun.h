#pragma once
// Running one colour node on a small input, for the family tests of the channel-scaling, offset,
// monochrome and desaturation nodes: a CPU node on an image, a GPU node on the same samples as a
// texture, and the largest difference between the two results.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plugins/colour/support/ColourTestSupport.h"

namespace colourtest {

// Samples of a width x 1 image with planes planes, as planes and interleaved.
struct Pixels {
    int width = 0;
    int planes = 0;
    std::vector<std::vector<uint16_t>> byPlane;
    std::vector<uint16_t> interleaved;
};
// pixels[x] holds the planes' samples of column x.
Pixels makePixels(const std::vector<std::vector<uint16_t>>& pixels);

// Uploads the pixels, processes node once and reads its out texture back (interleaved). Fails the
// test when the node handed its input texture on instead of rendering.
template <typename GpuNodeT>
std::vector<uint16_t> renderOnGpu(GpuNodeT& node, TextureSource& source, const Pixels& pixels) {
    source.upload(pixels.width, 1, pixels.planes, pixels.interleaved);
    node.inPort().connect(&source.out());
    node.process(nullptr, nullptr);
    EXPECT_NE(node.outPort().getTexture().getId(), source.out().getTexture().getId());
    return readBack(node.outPort().getTexture());
}

// Sends every message to both nodes, renders the pixels on gpu and processes them on cpu into a
// new image; returns the largest difference over the first colourPlanes planes and, when rendered
// is not null, the GPU's samples.
template <typename GpuNodeT, typename CpuNodeT>
int gpuCpuDifference(GpuNodeT& gpu, CpuNodeT& cpu, TextureSource& source, const Pixels& pixels,
                     const std::vector<NodeMessage>& messages, int colourPlanes,
                     std::vector<uint16_t>* rendered = nullptr);

// Largest |gpu - cpu| over the first colourPlanes planes of every pixel; gpu interleaved with
// planes per pixel, cpu an image of width x 1.
int worstDifference(const std::vector<uint16_t>& gpu, const Orvik::img<unsigned short>& cpu, int planes,
                    int colourPlanes);

template <typename GpuNodeT, typename CpuNodeT>
int gpuCpuDifference(GpuNodeT& gpu, CpuNodeT& cpu, TextureSource& source, const Pixels& pixels,
                     const std::vector<NodeMessage>& messages, int colourPlanes, std::vector<uint16_t>* rendered) {
    for (const NodeMessage& m : messages) {
        gpu.receiveMsg(m);
        cpu.receiveMsg(m);
    }
    const std::vector<uint16_t> samples = renderOnGpu(gpu, source, pixels);
    const CpuFrame expected = runCpuFrame(cpu, makeImage(1, pixels.width, pixels.byPlane), true);
    EXPECT_EQ(expected.error, "<nothing thrown>");
    if (rendered != nullptr)
        *rendered = samples;
    return worstDifference(samples, expected.output, pixels.planes, colourPlanes);
}

} // namespace colourtest
