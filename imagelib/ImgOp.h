#pragma once
// Operations on one image, and the base of the operations that write an image to a named file.

#include <string>

#include "foundation/ErrorValue.h"

namespace Orvik {

template <typename T>
class ImgOp {
public:
    virtual ~ImgOp() {}
};

template <typename T>
class IlvanImgWriteFileOp : public ImgOp<T> {
public:
    ~IlvanImgWriteFileOp() override {}
    // The extension of the files written, without the dot.
    virtual std::string fileExtension() const = 0;
    virtual ErrorValue write(const std::string& fileName) = 0;

    // The name to write to: unchanged when it ends with "." and the extension (compared byte by byte,
    // case-sensitively), otherwise with them appended ("pic" -> "pic.jpg", "a.JPG" -> "a.JPG.jpg").
    std::string checkFileExtension(const std::string& fileName) const {
        const std::string suffix = "." + fileExtension();
        if (fileName.size() >= suffix.size() &&
            fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) == 0)
            return fileName;
        return fileName + suffix;
    }
};

} // namespace Orvik
