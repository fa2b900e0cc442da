// korvane-framewriter: writes one synthetic raw frame.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/framewriter/FrameWriter.h"

namespace {

const char* const kUsage =
    "usage: korvane-framewriter --out FILE [options]\n"
    "  --version N        header version 1, 2 or 3 (default 3)\n"
    "  --width N          width in pixels (default 16)\n"
    "  --height N         height in pixels (default 8)\n"
    "  --type N           data type of a version-3 frame: 1 = 12-bit packed, 2 = 16-bit (default 1)\n"
    "  --rate R           frames per second (default 24)\n"
    "  --timecode T       time code hh:mm:ss:ff (default 00:00:00:00)\n"
    "  --header-length N  offset of the image data (default: the header's size)\n"
    "  --pattern P        ramp, noise, flat or bayer (default ramp)\n"
    "  --seed N           seed of the noise pattern, value of the flat one (default 1)\n"
    "  --samples FILE     take width x height 16-bit little-endian samples from FILE instead\n";

bool parseUnsigned(const char* text, std::uint32_t& value) {
    if (text == nullptr || *text < '0' || *text > '9') {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull) {
        return false;
    }
    value = static_cast<std::uint32_t>(v);
    return true;
}

bool parseDouble(const char* text, double& value) {
    if (text == nullptr || *text == '\0') {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text, &end);
    return errno == 0 && *end == '\0';
}

std::vector<std::uint16_t> readSamples(const std::string& path, std::size_t count) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        throw std::runtime_error("cannot open " + path);
    }
    std::vector<std::uint8_t> bytes(count * 2);
    const std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    if (got != bytes.size()) {
        throw std::runtime_error(path + " holds fewer than " + std::to_string(count) + " 16-bit samples");
    }
    std::vector<std::uint16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return samples;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "korvane-framewriter: %s\n%s", message.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    KorvaneTools::FrameSpec frameSpec;
    std::string out, samplesPath;
    KorvaneTools::Pattern pattern = KorvaneTools::Pattern::Ramp;
    std::uint32_t seed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (i + 1 >= argc) {
            return fail("missing value after " + arg);
        }
        const char* value = argv[++i];
        bool ok = true;
        if (arg == "--out") {
            out = value;
        } else if (arg == "--version") {
            ok = parseUnsigned(value, frameSpec.headerVersion);
        } else if (arg == "--width") {
            ok = parseUnsigned(value, frameSpec.width);
        } else if (arg == "--height") {
            ok = parseUnsigned(value, frameSpec.height);
        } else if (arg == "--type") {
            ok = parseUnsigned(value, frameSpec.dataType);
        } else if (arg == "--rate") {
            ok = parseDouble(value, frameSpec.frameRate);
        } else if (arg == "--timecode") {
            ok = KorvaneTools::parseTimeCode(value, frameSpec.timeCode);
        } else if (arg == "--header-length") {
            ok = parseUnsigned(value, frameSpec.headerLength);
        } else if (arg == "--pattern") {
            ok = KorvaneTools::parsePattern(value, pattern);
        } else if (arg == "--seed") {
            ok = parseUnsigned(value, seed);
        } else if (arg == "--samples") {
            samplesPath = value;
        } else {
            return fail("unknown option " + arg);
        }
        if (!ok) {
            return fail("invalid value '" + std::string(value) + "' for " + arg);
        }
    }
    if (out.empty()) {
        return fail("no output file given (--out)");
    }
    try {
        const std::size_t count = static_cast<std::size_t>(frameSpec.width) * frameSpec.height;
        const std::vector<std::uint16_t> samples =
            samplesPath.empty() ? KorvaneTools::makePattern(frameSpec.width, frameSpec.height, pattern, seed)
                                : readSamples(samplesPath, count);
        KorvaneTools::writeFile(out, KorvaneTools::makeFrame(frameSpec, samples));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvane-framewriter: %s\n", e.what());
        return 1;
    }
    return 0;
}
