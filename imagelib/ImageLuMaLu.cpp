/*
 * Holds the parts of a colour transform and runs it on images: each sample goes through its
 * plane's first table, the three results are mixed by the matrix and shifted by the offset, and
 * each sum is looked up in a second table. The setters copy the matrix and the channel values but
 * keep only pointers to the channels. apply reads the tables through those pointers, so the
 * channels must still exist then, and it changes nothing in the object.
 */
#include "imagelib/ImageLuMaLu.h"

#include <cmath>

#include "foundation/MemoryManager.h"
#include "imagelib/SampleClamp.h"

// Equal scaling limits form an empty range, which apply replaces by 0..65535.
ImageLuMaLu::ImageLuMaLu() : scalingFrom(0.0), scalingTo(0.0), offset(0.0f) {
    for (int i = 0; i < kChannels; ++i) {
        preLuts[i] = nullptr;
        postLuts[i] = nullptr;
    }
}

// m must not point to this object's own colormap, which is released before m is read.
void ImageLuMaLu::setColormap(const Orvik::matrix<double>* m) {
    // Released first: a colour map shared with a copy of this value is never written through.
    colormap.release();
    // Any other size is stored as it is, but apply uses only a 3x3 map and otherwise mixes with
    // the identity.
    if (!m || m->rows() < 1 || m->cols() < 1) return;
    const Vexa::Memory::StandardMemAllocator heap;
    colormap.resize(m->rows(), m->cols(), Orvik::ImgAlignment(), heap, "ImageLuMaLu", __LINE__);
    Orvik::matcopy(colormap, *m);
}

void ImageLuMaLu::setOffset(float o) { offset = o; }

void ImageLuMaLu::setPreLuts(const LutChannel<float>* const channels[kChannels]) {
    for (int i = 0; i < kChannels; ++i) {
        preLuts[i] = channels[i];
        preValues[i] = LutChannelValues::of(channels[i]);
    }
}

void ImageLuMaLu::setPostLuts(const LutChannel<unsigned short>* const channels[kChannels]) {
    for (int i = 0; i < kChannels; ++i) {
        postLuts[i] = channels[i];
        postValues[i] = LutChannelValues::of(channels[i]);
    }
}

ErrorValue ImageLuMaLu::apply(Orvik::img<unsigned short>& dst, const Orvik::img<unsigned short>& src) const {
    if (src.numPlanes() < 3 || dst.numPlanes() < 3)
        return ErrorValue("ImageLuMaLu::apply: images need at least 3 color channels (src %d, dst %d)",
                          static_cast<int>(src.numPlanes()), static_cast<int>(dst.numPlanes()));
    if (src.width() != dst.width() || src.height() != dst.height())
        return ErrorValue("ImageLuMaLu::apply: images differ in size: %dx%d != %dx%d", static_cast<int>(dst.width()),
                          static_cast<int>(dst.height()), static_cast<int>(src.width()),
                          static_cast<int>(src.height()));
    const bool hasMatrix = colormap.rows() == 3 && colormap.cols() == 3;
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    if (hasMatrix)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) m[r][c] = colormap(r, c);
    double from = scalingFrom, to = scalingTo;
    // Written as a negation so that NaN limits also select the full range.
    if (!(to > from)) {
        from = 0.0;
        to = 65535.0;
    }
    const float* pre[3];
    long preCount[3];
    const unsigned short* post[3];
    long postCount[3];
    for (int c = 0; c < 3; ++c) {
        pre[c] = preLuts[c] ? preLuts[c]->table.data() : nullptr;
        preCount[c] = preLuts[c] ? preLuts[c]->table.count() : 0;
        post[c] = postLuts[c] ? postLuts[c]->table.data() : nullptr;
        postCount[c] = postLuts[c] ? postLuts[c]->table.count() : 0;
    }
    const double off = offset;
    for (int32_t y = 0; y < src.height(); ++y) {
        const unsigned short* in[3] = {src[0].row(y), src[1].row(y), src[2].row(y)};
        unsigned short* out[3] = {dst[0].row(y), dst[1].row(y), dst[2].row(y)};
        for (int32_t x = 0; x < src.width(); ++x) {
            double p[3];
            // All three inputs are read before any output of this pixel is written, so dst and src
            // may be the same image.
            for (int j = 0; j < 3; ++j) {
                const long s = in[j][x];
                p[j] = pre[j] ? static_cast<double>(pre[j][s < preCount[j] ? s : preCount[j] - 1]) : static_cast<double>(s);
            }
            for (int c = 0; c < 3; ++c) {
                const double v = m[c][0] * p[0] + m[c][1] * p[1] + m[c][2] * p[2] + off;
                if (!post[c]) {
                    out[c][x] = Orvik::clampToSample(v + 0.5);
                    continue;
                }
                // With the range 0..65535 and 256 entries, v = 32768 gives pos = 127.502 and entry
                // 128.
                const double pos = (v - from) / (to - from) * static_cast<double>(postCount[c] - 1);
                out[c][x] = post[c][Orvik::clampIndex(std::floor(pos + 0.5), postCount[c])];
            }
        }
    }
    return ErrorValue();
}
