#pragma once
// A lut-matrix-lut colour transform: five pre-LUT channels, a 3x3 colour matrix with an offset, five
// post-LUT channels and the scaling range of the post-LUT. The channel pointers refer to channels
// held by an ImageLuMaLuFactory, which must outlive the value.

#include <cstdint>

#include "foundation/ErrorValue.h"
#include "imagelib/Img.h"
#include "imagelib/LutChannel.h"
#include "imagelib/Matrix.h"

// The values of one channel that travel with the transform: its Lut16 parameters without the table,
// and its two integers.
struct LutChannelValues {
    uint16_t value = 0;
    double parameters[Orvik::Lut16::kParameters] = {2.2250738585072014e-308, 0.0, 0.0, 0.0, 0.025};
    int32_t first = -1;
    int32_t second = 0;

    template <typename T>
    static LutChannelValues of(const LutChannel<T>* channel) {
        LutChannelValues v;
        if (!channel) return v;
        v.value = channel->parameters.value;
        for (int i = 0; i < Orvik::Lut16::kParameters; ++i) v.parameters[i] = channel->parameters.parameters[i];
        v.first = channel->first;
        v.second = channel->second;
        return v;
    }
};

class ImageLuMaLu {
public:
    static constexpr int kChannels = 5;

    ImageLuMaLu();
    // Copies share the colour map's memory with their source.
    ImageLuMaLu(const ImageLuMaLu& other) = default;
    ImageLuMaLu& operator=(const ImageLuMaLu& other) = default;
    ~ImageLuMaLu() = default;

    // Null empties the colour map; otherwise it becomes a copy of *m in memory of its own.
    void setColormap(const Orvik::matrix<double>* m);
    void setOffset(float offset);
    // Five channel pointers each; the channels' values are copied, a null pointer giving the values
    // of a default channel.
    void setPreLuts(const LutChannel<float>* const channels[kChannels]);
    void setPostLuts(const LutChannel<unsigned short>* const channels[kChannels]);

    // Applies the transform to the first three planes of src, into the first three planes of dst
    // (same size, at least three planes each). Per pixel and colour c:
    //   p_j = pre-LUT j at the sample of plane j (the sample itself without a table; the last entry for
    //         samples beyond the table),
    //   m_c = sum_j colormap[c][j] * p_j + offset (p_c + offset without a 3x3 colour map),
    //   i_c = m_c mapped from the scaling range onto the post-LUT's entries 0..count-1, rounded to
    //         nearest and clamped (an empty range, from >= to, stands for 0..65535),
    //   out_c = post-LUT c at i_c (m_c rounded and clamped to 0..65535 without a table).
    // Channels 3 and 4 are not used. Missing channel pointers count as identity channels.
    ErrorValue apply(Orvik::img<unsigned short>& dst, const Orvik::img<unsigned short>& src) const;

    double scalingFrom;
    double scalingTo;
    const LutChannel<float>* preLuts[kChannels];
    const LutChannel<unsigned short>* postLuts[kChannels];
    Orvik::matrix<double> colormap;
    float offset;
    LutChannelValues preValues[kChannels];
    LutChannelValues postValues[kChannels];
};
