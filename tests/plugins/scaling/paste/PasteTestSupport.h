#pragma once
// Fixtures of the paste and overlay tests: an allocator whose blocks start out holding a sentinel
// sample (so an output sample the node never wrote shows), a CPU root node handing on a given image,
// and small images from tables of samples.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/MemoryManager.h"
#include "imagelib/Img.h"
#include "nodegraph/NodeImgProcRoot.h"

namespace pastetest {

// 0xA5A5 in every sample of a new block; test images avoid the value.
constexpr uint16_t kSentinel = 0xA5A5;

class SentinelAllocator : public Vexa::Memory::StandardMemAllocator {
public:
    ErrorValue allocate(void** block, size_t bytes) override {
        ErrorValue result = StandardMemAllocator::allocate(block, bytes);
        if (!result.isError() && *block != nullptr) std::memset(*block, 0xA5, bytes);
        return result;
    }
    MemAllocator* clone() const override { return new SentinelAllocator(); }
};

inline const Vexa::Memory::MemAllocator* sentinelHeap() {
    static const SentinelAllocator allocator;
    return &allocator;
}

inline Orvik::ImgAlignment alignment() { return Orvik::ImgAlignment(64, 16, 0, 8, 1); }

// Plane p holds value(p, r, c).
template <typename F>
Orvik::img<unsigned short> makeImage(int planes, int rows, int cols, F value) {
    Orvik::img<unsigned short> image(planes, rows, cols, alignment(), Vexa::Memory::StandardMemAllocator());
    for (int p = 0; p < planes; ++p)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) image[p](r, c) = static_cast<unsigned short>(value(p, r, c));
    return image;
}

// A CPU root node handing on the image it was given, with a metadatum of the given name and value.
class ImageSource : public NodeImgProcRootMonadic {
public:
    ImageSource(const Orvik::img<unsigned short>& image, const char* datum = "frame", int value = 7)
        : NodeImgProcRootMonadic(ElementIdHashedString("Source", datum), alignment(),
                                 sentinelHeap()) {
        getOutPortAt(0)->setImage(image);
        getOutPortAt(0)->getMetaData().setMetaDatum(new MetaDatum(datum, value));
    }
    void process(NodePortOut*, FrameInfo*) override {}
    void onInputManagerSet() override {}
    bool hasNewInput() override { return false; }
    NodePortOutImg& out() { return *getOutPortAt(0); }
};

}  // namespace pastetest
