#pragma once
// Writes an image as a baseline JPEG file with 8 bits per colour: one plane as a grey picture, three
// or four planes as RGB from planes 0..2.

#include <cstdint>
#include <string>

#include "foundation/ErrorObject.h"
#include "foundation/ImageMetaData.h"
#include "imagelib/ImgOp.h"
#include "imagelib/Img.h"

namespace Orvik {

template <typename T>
class IlvanImgWriteFileOpJpeg : public IlvanImgWriteFileOp<T>, public ErrorObject {
public:
    explicit IlvanImgWriteFileOpJpeg(const char* name = "IlvanImgWriteFileOpJpeg")
        : ErrorObject(0, name), image(nullptr), quality(88), optimizeCoding(false) {}
    ~IlvanImgWriteFileOpJpeg() override {}

    std::string fileExtension() const override { return "jpg"; }
    // Failures are logged once through this object and returned.
    ErrorValue write(const std::string& fileName) override;

    const img<T>* image;     // not owned
    ImageMetaData metadata;  // not written to the file
    int32_t quality;         // 0..100
    bool optimizeCoding;     // optimised Huffman tables
};

extern template class IlvanImgWriteFileOpJpeg<unsigned short>;

} // namespace Orvik
