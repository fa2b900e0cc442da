#pragma once
// Small mosaics for the debayer kernel tests: planes held as plain int arrays, conversion to and from
// engine images (padded rows, optionally a view inside a larger image), and a repeatable noise source.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/MemoryManager.h"
#include "imagelib/AOI.h"
#include "imagelib/Img.h"

namespace bayertest {

using Image16 = Orvik::img<unsigned short>;

// Three planes of H x W ints (red, green, blue), or the mosaic alone in plane 0.
struct Planes {
    int H = 0, W = 0;
    std::vector<int> p[3];
    Planes() = default;
    Planes(int h, int w) : H(h), W(w) {
        for (auto& v : p) v.assign(static_cast<size_t>(h * w), 0);
    }
    int& at(int c, int y, int x) { return p[c][static_cast<size_t>(y * W + x)]; }
    int at(int c, int y, int x) const { return p[c][static_cast<size_t>(y * W + x)]; }
};

// Every plane holds the mosaic value(y, x).
inline Planes mosaicPlanes(int H, int W, const std::function<int(int, int)>& value) {
    Planes m(H, W);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int v = value(y, x);
            for (int c = 0; c < 3; ++c) m.at(c, y, x) = v;
        }
    return m;
}

// Repeatable values in 0..maxValue.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    int next(int maxValue) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<uint32_t>(maxValue + 1));
    }
};

inline Planes noiseMosaic(int H, int W, uint32_t seed, int maxValue) {
    Noise n(seed);
    return mosaicPlanes(H, W, [&](int, int) { return n.next(maxValue); });
}

// A smooth mosaic with gentle colour differences, so the directional choices meet all their branches.
inline Planes smoothMosaic(int H, int W, uint32_t seed, int maxValue) {
    Noise n(seed);
    return mosaicPlanes(H, W, [&](int y, int x) {
        const int base = (y * 37 + x * 53) % (maxValue / 2 + 1);
        return base + n.next(maxValue / 16);
    });
}

// An image of `planes` planes holding the given planes (plane c taken from src.p[min(c, 2)]). With a
// margin, the image is a view of the centre of an image `margin` samples larger on every side, so the
// kernels see a row stride wider than the row and data that does not start at the block.
inline Image16 toImage(const Planes& src, int planes = 3, int margin = 0) {
    const Vexa::Memory::StandardMemAllocator heap;
    Image16 big(planes, src.H + 2 * margin, src.W + 2 * margin, Orvik::ImgAlignment(), heap);
    for (int c = 0; c < planes; ++c) big[c].fill(0xBEEF);
    Image16 image = margin > 0 ? big.getAOI(Orvik::AOI(margin, src.H, margin, src.W)) : big;
    for (int c = 0; c < planes; ++c)
        for (int y = 0; y < src.H; ++y)
            for (int x = 0; x < src.W; ++x)
                image[c](y, x) = static_cast<unsigned short>(src.at(c < 3 ? c : 2, y, x));
    return image;
}

inline Planes fromImage(const Image16& image) {
    Planes out(image.height(), image.width());
    for (int c = 0; c < 3 && c < image.numPlanes(); ++c)
        for (int y = 0; y < out.H; ++y)
            for (int x = 0; x < out.W; ++x) out.at(c, y, x) = image[c](y, x);
    return out;
}

// First differing sample as text, or "" when both are equal.
inline std::string firstDifference(const Planes& a, const Planes& b) {
    if (a.H != b.H || a.W != b.W)
        return "size " + std::to_string(a.W) + "x" + std::to_string(a.H) + " vs " + std::to_string(b.W) + "x" +
               std::to_string(b.H);
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < a.H; ++y)
            for (int x = 0; x < a.W; ++x)
                if (a.at(c, y, x) != b.at(c, y, x))
                    return "plane " + std::to_string(c) + " (" + std::to_string(y) + "," + std::to_string(x) +
                           "): " + std::to_string(a.at(c, y, x)) + " vs " + std::to_string(b.at(c, y, x));
    return "";
}

} // namespace bayertest
