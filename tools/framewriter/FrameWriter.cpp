#include "tools/framewriter/FrameWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace KorvaneTools {

namespace {

void storeU32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

std::uint32_t wholeRate(double rate) {
    if (!(rate >= 0.0) || rate > 4.0e6) {
        throw std::invalid_argument("frame rate must be between 0 and 4000000");
    }
    return static_cast<std::uint32_t>(std::lround(rate));
}

std::uint32_t rateTimes1000(double rate) {
    if (!(rate >= 0.0) || rate > 4.0e6) {
        throw std::invalid_argument("frame rate must be between 0 and 4000000");
    }
    return static_cast<std::uint32_t>(std::llround(rate * 1000.0));
}

std::uint32_t bcd(unsigned v) { return ((v / 10) << 4) | (v % 10); }

}  // namespace

std::uint32_t makeTimeCode(unsigned hours, unsigned minutes, unsigned seconds, unsigned frames) {
    if (hours > 99 || minutes > 99 || seconds > 99 || frames > 99) {
        throw std::invalid_argument("time code fields must be below 100");
    }
    return (bcd(hours) << 24) | (bcd(minutes) << 16) | (bcd(seconds) << 8) | bcd(frames);
}

bool parseTimeCode(const std::string& text, std::uint32_t& timeCode) {
    unsigned fields[4];
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        std::size_t digits = 0;
        unsigned value = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 2) {
            value = value * 10 + static_cast<unsigned>(text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0) {
            return false;
        }
        fields[i] = value;
        if (i < 3) {
            if (pos >= text.size() || text[pos] != ':') {
                return false;
            }
            ++pos;
        }
    }
    if (pos != text.size()) {
        return false;
    }
    timeCode = makeTimeCode(fields[0], fields[1], fields[2], fields[3]);
    return true;
}

std::uint32_t timeCodeFrameCount(std::uint32_t timeCode, std::uint32_t rate) {
    auto digits = [](std::uint32_t byte) { return ((byte >> 4) & 0xF) * 10 + (byte & 0xF); };
    const std::uint32_t hh = digits(timeCode >> 24), mm = digits((timeCode >> 16) & 0xFF);
    const std::uint32_t ss = digits((timeCode >> 8) & 0xFF), ff = digits(timeCode & 0xFF);
    return ((hh * 60u + mm) * 60u + ss) * rate + ff;
}

std::vector<std::uint8_t> makeHeader(const FrameSpec& frameSpec) {
    const bool old = frameSpec.headerVersion == 1 || frameSpec.headerVersion == 2;
    const std::size_t own = old ? kHeaderSizeOld : kHeaderSizeV3;
    const std::uint32_t length = frameSpec.headerLength != 0 ? frameSpec.headerLength : static_cast<std::uint32_t>(own);
    std::vector<std::uint8_t> bytes(std::max<std::size_t>(own, length), 0);
    if (old) {
        storeU32(&bytes[8], length);
        storeU32(&bytes[12], frameSpec.headerVersion);
        storeU32(&bytes[16], frameSpec.width);
        storeU32(&bytes[20], frameSpec.height);
        storeU32(&bytes[64], wholeRate(frameSpec.frameRate));
        storeU32(&bytes[68], frameSpec.timeCode);
        return bytes;
    }
    auto header = std::make_unique<KorvaneMeta::VexaFileHeaderV3>();
    std::memset(header.get(), 0, sizeof *header);
    header->setHeaderLength(length);
    header->setHeaderVersion(frameSpec.headerVersion);
    header->setImageWidth(frameSpec.width);
    header->setImageHeight(frameSpec.height);
    header->setImageDataType(frameSpec.dataType);
    const std::uint32_t rate = rateTimes1000(frameSpec.frameRate);
    header->setFrameRate(rate);
    header->setTimeCode(frameSpec.timeCode);
    header->setTimeCodeFrameCount(timeCodeFrameCount(frameSpec.timeCode, wholeRate(frameSpec.frameRate)));
    header->setFrameRateAndFlag(rate & 0x7FFFFFFFu);
    if (frameSpec.editHeader) {
        frameSpec.editHeader(*header);
    }
    std::memcpy(bytes.data(), header->bytes(), kHeaderSizeV3);
    return bytes;
}

std::vector<std::uint16_t> makePattern(std::uint32_t width, std::uint32_t height, Pattern pattern,
                                       std::uint32_t seedOrValue) {
    std::vector<std::uint16_t> samples(static_cast<std::size_t>(width) * height);
    std::uint32_t state = seedOrValue != 0 ? seedOrValue : 0x9E3779B9u;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint32_t v = 0;
            switch (pattern) {
            case Pattern::Ramp:
                v = x * 16u + y * 7u;
                break;
            case Pattern::Noise:
                // xorshift32
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                v = state >> 20;
                break;
            case Pattern::Flat:
                v = seedOrValue;
                break;
            case Pattern::Bayer: {
                const std::uint32_t site = (y % 2) * 2 + (x % 2);
                v = site == 0 ? 3000u : site == 3 ? 1000u : 2000u;
                break;
            }
            }
            samples[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint16_t>(v & 0xFFF);
        }
    }
    return samples;
}

bool parsePattern(const std::string& name, Pattern& pattern) {
    if (name == "ramp") {
        pattern = Pattern::Ramp;
    } else if (name == "noise") {
        pattern = Pattern::Noise;
    } else if (name == "flat") {
        pattern = Pattern::Flat;
    } else if (name == "bayer") {
        pattern = Pattern::Bayer;
    } else {
        return false;
    }
    return true;
}

void pack12Bit(const std::uint16_t* samples, std::size_t count, std::vector<std::uint8_t>& out) {
    const std::size_t groups = (count + 7) / 8;
    out.assign(groups * 12, 0);
    for (std::size_t g = 0; g < groups; ++g) {
        std::uint32_t p[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        for (std::size_t i = 0; i < 8 && g * 8 + i < count; ++i) {
            p[i] = samples[g * 8 + i] & 0xFFFu;
        }
        // The four 24-bit pairs, first sample low.
        const std::uint32_t v01 = p[0] | (p[1] << 12);
        const std::uint32_t v23 = p[2] | (p[3] << 12);
        const std::uint32_t v45 = p[4] | (p[5] << 12);
        const std::uint32_t v67 = p[6] | (p[7] << 12);
        // M = v01 << 72 | v23 << 48 | v45 << 24 | v67, cut into three words from the top.
        const std::uint32_t w0 = (v01 << 8) | (v23 >> 16);
        const std::uint32_t w1 = (v23 << 16) | (v45 >> 8);
        const std::uint32_t w2 = (v45 << 24) | v67;
        storeU32(&out[g * 12 + 0], w0);
        storeU32(&out[g * 12 + 4], w1);
        storeU32(&out[g * 12 + 8], w2);
    }
}

std::vector<std::uint8_t> makeFrame(const FrameSpec& frameSpec, const std::vector<std::uint16_t>& samples) {
    const std::size_t count = static_cast<std::size_t>(frameSpec.width) * frameSpec.height;
    if (samples.size() != count) {
        throw std::invalid_argument("makeFrame: " + std::to_string(samples.size()) + " samples for a frame of " +
                                    std::to_string(frameSpec.width) + " x " + std::to_string(frameSpec.height));
    }
    std::vector<std::uint8_t> frame = makeHeader(frameSpec);
    const bool packed = frameSpec.headerVersion == 1 || (frameSpec.headerVersion != 2 && frameSpec.dataType == kDataType12BitPacked);
    if (packed) {
        std::vector<std::uint8_t> data;
        pack12Bit(samples.data(), samples.size(), data);
        frame.insert(frame.end(), data.begin(), data.end());
    } else {
        const std::size_t start = frame.size();
        frame.resize(start + count * 2);
        for (std::size_t i = 0; i < count; ++i) {
            frame[start + 2 * i] = static_cast<std::uint8_t>(samples[i]);
            frame[start + 2 * i + 1] = static_cast<std::uint8_t>(samples[i] >> 8);
        }
    }
    return frame;
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        throw std::runtime_error("cannot open " + path + " for writing: " + std::strerror(errno));
    }
    const std::size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
    const bool closed = std::fclose(f) == 0;
    if (written != bytes.size() || !closed) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace KorvaneTools
