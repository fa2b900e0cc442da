/*
 * Checks the plane count, opens the file, sets the coding options, hands row pointers to the JPEG
 * writer and closes the file. Steps that report an error throw it to one handler, which adds the
 * file name, logs once and returns the error.
 */
#include "imagelib/IlvanImgWriteFileOpJpeg.h"

#include <memory>

#include "imagelib/JpegFileWriter.h"

namespace Orvik {

template <typename T>
ErrorValue IlvanImgWriteFileOpJpeg<T>::write(const std::string& fileName) {
    ErrorValue out;
    try {
        const std::string name = this->checkFileExtension(fileName);
        // A null image counts as zero planes and is refused below with the channel error.
        const int32_t planes = image ? image->numPlanes() : 0;
        const int32_t cols = planes > 0 ? (*image)[0].cols() : 0;
        const int32_t rows = planes > 0 ? (*image)[0].rows() : 0;
        // Checked before the file is opened, so that nothing is created for an image that cannot be written.
        if (planes != 1 && planes != 3 && planes != 4) throw ErrorValue("unsupported number of channels for JPEG.");

        JpegFileWriter writer;
        ErrorValue e = writer.open(name, "wb");
        if (e.isError()) {
            e.prependMsg("Failed to open file '%s'.", name.c_str());
            throw e;
        }
        e = writer.setQuality(quality);
        if (e.isError()) throw e;
        writer.setOptimizeCoding(optimizeCoding);

        const std::unique_ptr<T*[]> r = (*image)[0].rowPointers();
        std::unique_ptr<T*[]> g, b;
        if (planes >= 3) {
            g = (*image)[1].rowPointers();
            b = (*image)[2].rowPointers();
        }
        const T* const* rp = r.get();
        // With one plane all three colours read the same rows, which makes the picture grey.
        const T* const* gp = planes >= 3 ? g.get() : rp;
        const T* const* bp = planes >= 3 ? b.get() : rp;
        e = writer.writeRgb(rp, gp, bp, rows, cols);
        // Closed explicitly so that a failure to finish the file is reported too.
        if (!e.isError()) e = writer.close();
        if (e.isError()) {
            e.prependMsg("Failed to write file '%s'.", fileName.c_str());
            throw e;
        }
    } catch (ErrorValue& e) {
        // Only ErrorValue and std::bad_alloc are turned into a result; other exceptions reach the
        // caller.
        out = e;
        out.prependMsg("failed to write JPEG file '%s'", fileName.c_str());
        logError(out.getMsg());
    } catch (const std::bad_alloc&) {
        out = ErrorValue("failed to write JPEG file '%s'", fileName.c_str());
        logError(out.getMsg());
    }
    return out;
}

template class IlvanImgWriteFileOpJpeg<unsigned short>;

} // namespace Orvik
