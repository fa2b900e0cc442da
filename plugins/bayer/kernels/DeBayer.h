#pragma once
// The kernel interface of the CPU debayer node for its non-AMC methods. The object holds no data: one
// instance serves every stripe thread at once, each call working only on the images it is given.
//
// In-place debayers work on an image whose three planes each hold the mosaic (see CopyBayerToRGB), in the
// fixed phase green (even, even) and (odd, odd), red (even, odd), blue (odd, even). The node calls them
// on stripe images with 4 rows of context above and below, starting on an even frame row. The half-size
// operations take views of the output rows and the matching input rows. All operations return an
// ErrorValue; the in-place debayers let the plane accessor's "color <n> does not exist" escape as an
// exception.

#include "foundation/ErrorValue.h"
#include "foundation/MemoryManager.h"
#include "plugins/bayer/kernels/BayerPlanes.h"

class DeBayerBase {
public:
    using Image = BayerKernels::Image16;

    // Planes 1 and 2 become copies of plane 0.
    virtual ErrorValue CopyBayerToRGB(Image& image) = 0;
    // out: 3 planes of (H + 8) x (W + 8), plane 0 the mosaic with a 4-pixel mirrored border.
    virtual ErrorValue ExpandBorder4Pixel(const Image& bayer, Image& out, const Vexa::Memory::MemAllocator& allocator) = 0;
    // borderHandling is accepted for the caller's convenience and not read.
    virtual ErrorValue DebayerK30(Image& image, int threshold, bool borderHandling) = 0;
    virtual ErrorValue DebayerSharpened12Bit(Image& image, int threshold, bool crosstalkCorrection) = 0;
    virtual ErrorValue DebayerLaplacian(Image& image, int threshold) = 0;
    virtual ErrorValue DebayerNearestRel(Image& image, int threshold) = 0;
    virtual ErrorValue DebayerNearestRelFast(Image& image, int threshold) = 0;
    virtual ErrorValue ClearUnsampledColors(Image& image) = 0;
    // gains: red, green, blue; dataOffset: the black level the gains scale about.
    virtual ErrorValue DebayerBilinear(Image& out, const Image& in, const double gains[3], int dataOffset) = 0;
    virtual ErrorValue DebayerHalfSize(Image& out, const Image& in) = 0;
    virtual ErrorValue DebayerSeparate(Image& out, const Image& in, double weight, bool alternating) = 0;
    virtual ErrorValue DebayerVerySimple(Image& out, const Image& in) = 0;

protected:
    // Not deleted through the interface.
    ~DeBayerBase() = default;
};

template <int Bits>
class DeBayer;

// Kernels for 16-bit samples.
template <>
class DeBayer<16> : public DeBayerBase {
public:
    ErrorValue CopyBayerToRGB(Image& image) override;
    ErrorValue ExpandBorder4Pixel(const Image& bayer, Image& out, const Vexa::Memory::MemAllocator& allocator) override;
    ErrorValue DebayerK30(Image& image, int threshold, bool borderHandling) override;
    ErrorValue DebayerSharpened12Bit(Image& image, int threshold, bool crosstalkCorrection) override;
    ErrorValue DebayerLaplacian(Image& image, int threshold) override;
    ErrorValue DebayerNearestRel(Image& image, int threshold) override;
    ErrorValue DebayerNearestRelFast(Image& image, int threshold) override;
    ErrorValue ClearUnsampledColors(Image& image) override;
    ErrorValue DebayerBilinear(Image& out, const Image& in, const double gains[3], int dataOffset) override;
    ErrorValue DebayerHalfSize(Image& out, const Image& in) override;
    ErrorValue DebayerSeparate(Image& out, const Image& in, double weight, bool alternating) override;
    ErrorValue DebayerVerySimple(Image& out, const Image& in) override;
};
