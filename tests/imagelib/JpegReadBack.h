/*
 * Reads a JPEG back as RGB samples and returns a result struct, where libjpeg's default handler
 * would end the process on a fatal error. readJpeg opens the file and owns the objects that
 * outlive a jump. decode runs the libjpeg calls under setjmp, and readErrorExit jumps back there
 * with the message stored in ReadErr.
 */
#pragma once
// Decodes a JPEG file for tests, with libjpeg's fatal errors turned into a message.

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace testutil {

struct DecodedJpeg {
    bool ok = false;
    std::string error;
    int width = 0, height = 0, components = 0;
    std::vector<unsigned char> pixels;  // rows of width * components bytes
};

namespace detail {
struct ReadErr {
    // Has to stay the first member: readErrorExit casts the jpeg_error_mgr pointer back to
    // ReadErr.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char msg[JMSG_LENGTH_MAX];
};
extern "C" inline void readErrorExit(j_common_ptr c) {
    ReadErr* e = reinterpret_cast<ReadErr*>(c->err);
    (*c->err->format_message)(c, e->msg);
    std::longjmp(e->jump, 1);
}
inline bool decode(std::FILE* f, jpeg_decompress_struct* c, ReadErr* e, DecodedJpeg* out, std::vector<unsigned char>* px) {
    c->err = jpeg_std_error(&e->pub);
    e->pub.error_exit = readErrorExit;
    if (setjmp(e->jump)) {
        jpeg_destroy_decompress(c);
        return false;
    }
    jpeg_create_decompress(c);
    jpeg_stdio_src(c, f);
    jpeg_read_header(c, TRUE);
    // Set after jpeg_read_header, which picks a default output space, and before
    // jpeg_start_decompress, which fixes the output geometry.
    c->out_color_space = JCS_RGB;
    jpeg_start_decompress(c);
    out->width = static_cast<int>(c->output_width);
    out->height = static_cast<int>(c->output_height);
    out->components = c->output_components;
    px->resize(static_cast<size_t>(out->width) * out->height * out->components);
    while (c->output_scanline < c->output_height) {
        JSAMPROW row = px->data() + static_cast<size_t>(c->output_scanline) * out->width * out->components;
        jpeg_read_scanlines(c, &row, 1);
    }
    jpeg_finish_decompress(c);
    jpeg_destroy_decompress(c);
    return true;
}
} // namespace detail

inline DecodedJpeg readJpeg(const std::string& path) {
    DecodedJpeg out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        out.error = "cannot open " + path;
        return out;
    }
    // Zeroed and held here, not in decode, so longjmp crosses no destructor and the cleanup can
    // run even if creation fails.
    jpeg_decompress_struct c{};
    detail::ReadErr e{};
    std::vector<unsigned char> px;
    out.ok = detail::decode(f, &c, &e, &out, &px);
    std::fclose(f);
    if (!out.ok) out.error = e.msg;
    out.pixels.swap(px);
    return out;
}

} // namespace testutil
