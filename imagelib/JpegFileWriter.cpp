#include "imagelib/JpegFileWriter.h"

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back into
// compressRows. Everything between setjmp and that jump is plain C data owned by the caller, so
// the jump skips no destructor.
struct JpegErrorManager {
    struct jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void jpegErrorExit(j_common_ptr cinfo) {
    JpegErrorManager* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    // libjpeg's own formatting: the message table by code, with the string or integer parameters.
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

struct JpegJob {
    std::FILE* file;
    const uint16_t* const* r;
    const uint16_t* const* g;
    const uint16_t* const* b;
    int rows;
    int cols;
    int quality;
    bool optimize;
    JSAMPLE* scanline;  // cols * 3 bytes
};

enum JpegStatus { JpegOk = 0, JpegLibraryError = 1, JpegScanlineError = 2 };

// C-style on purpose: no object with a destructor lives in this frame, and the compressor and the
// error manager belong to the caller, so their contents are well defined after the long jump.
int compressRows(const JpegJob* job, struct jpeg_compress_struct* cinfo, JpegErrorManager* err, int* failedLine) {
    cinfo->err = jpeg_std_error(&err->pub);
    err->pub.error_exit = jpegErrorExit;
    if (setjmp(err->jump)) {
        jpeg_destroy_compress(cinfo);
        return JpegLibraryError;
    }
    // The interface version the headers were written for, and the structure size they declare.
    jpeg_CreateCompress(cinfo, JPEG_LIB_VERSION, sizeof(struct jpeg_compress_struct));
    jpeg_stdio_dest(cinfo, job->file);
    cinfo->image_width = static_cast<JDIMENSION>(job->cols);
    cinfo->image_height = static_cast<JDIMENSION>(job->rows);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, job->quality, FALSE);
    cinfo->optimize_coding = job->optimize ? TRUE : FALSE;
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        const JDIMENSION y = cinfo->next_scanline;
        const uint16_t* r = job->r[y];
        const uint16_t* g = job->g[y];
        const uint16_t* b = job->b[y];
        JSAMPLE* s = job->scanline;
        for (int x = 0; x < job->cols; ++x) {
            s[3 * x] = static_cast<JSAMPLE>(r[x] >> 8);
            s[3 * x + 1] = static_cast<JSAMPLE>(g[x] >> 8);
            s[3 * x + 2] = static_cast<JSAMPLE>(b[x] >> 8);
        }
        JSAMPROW rowPtr[1] = {s};
        if (jpeg_write_scanlines(cinfo, rowPtr, 1) != 1) {
            *failedLine = static_cast<int>(cinfo->next_scanline) - 1;
            jpeg_destroy_compress(cinfo);
            return JpegScanlineError;
        }
    }
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return JpegOk;
}

} // namespace

JpegFileWriter::JpegFileWriter() : mFile(nullptr), mQuality(88), mOptimizeCoding(false) {}

JpegFileWriter::~JpegFileWriter() { close(); }

ErrorValue JpegFileWriter::open(const std::string& path, const std::string& mode) {
    close();
    std::string binaryMode = mode;
    if (binaryMode.find('b') == std::string::npos) binaryMode += 'b';
    mFile = std::fopen(path.c_str(), binaryMode.c_str());
    if (!mFile) return ErrorValue("failed to open Jpeg file '%s'", path.c_str());
    return ErrorValue();
}

ErrorValue JpegFileWriter::setQuality(int quality) {
    if (quality < 0 || quality > 100) return ErrorValue("invalid jpeg quality value %d (must be 0..100)", quality);
    mQuality = quality;
    return ErrorValue();
}

void JpegFileWriter::setOptimizeCoding(bool optimize) { mOptimizeCoding = optimize; }

ErrorValue JpegFileWriter::close() {
    if (!mFile) return ErrorValue();
    const bool failed = std::ferror(mFile) != 0;
    const int rc = std::fclose(mFile);
    mFile = nullptr;
    if (failed || rc != 0) return ErrorValue("failed to write and close Jpeg file");
    return ErrorValue();
}

ErrorValue JpegFileWriter::writeRgb(const uint16_t* const* r, const uint16_t* const* g, const uint16_t* const* b,
                                    int rows, int cols) {
    if (!mFile) return ErrorValue("no open file");
    if (rows < 1 || cols < 1 || !r || !g || !b) return ErrorValue("jpeg error writting file: %s", "image is empty");
    std::vector<JSAMPLE> scanline;
    try {
        scanline.resize(static_cast<size_t>(cols) * 3u);
    } catch (const std::bad_alloc&) {
        return ErrorValue("failed to allocate scanline buffer");
    }
    JpegJob job = {mFile, r, g, b, rows, cols, mQuality, mOptimizeCoding, scanline.data()};
    struct jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof(cinfo));
    JpegErrorManager err;
    std::memset(&err, 0, sizeof(err));
    int failedLine = 0;
    const int status = compressRows(&job, &cinfo, &err, &failedLine);
    if (status == JpegLibraryError) return ErrorValue("jpeg error writting file: %s", err.message);
    if (status == JpegScanlineError) return ErrorValue("jpg error writing scanline %d\n", failedLine);
    if (std::fflush(mFile) != 0 || std::ferror(mFile))
        return ErrorValue("jpeg error writting file: %s", "the data could not be written to the file");
    return ErrorValue();
}
