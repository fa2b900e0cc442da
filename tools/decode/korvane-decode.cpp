// korvane-decode: reads a raw frame and prints its metadata. Without a file argument it first
// writes a synthetic frame (frame writer) into a fresh temporary folder and reads that.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <korvane/KorvaneTypes.h>

#include "rawformat/FileHeader.h"
#include "rawformat/Unpacker.h"
#include "tools/framewriter/FrameWriter.h"

namespace {

const char* const kUsage =
    "usage: korvane-decode [FILE]\n"
    "  Reads the raw frame FILE and prints its metadata. Without FILE, writes a synthetic frame\n"
    "  into a new temporary folder and reads that.\n";

// A temporary folder of our own (mkdtemp), removed with everything we put in it.
class TempFolder {
public:
    TempFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/korvane-decode-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary folder from " + pattern + ": " + std::strerror(errno));
        }
        mPath = buf.data();
    }
    ~TempFolder() {
        for (const std::string& f : mFiles) {
            std::remove(f.c_str());
        }
        rmdir(mPath.c_str());
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string file(const std::string& name) {
        mFiles.push_back(mPath + "/" + name);
        return mFiles.back();
    }

private:
    std::string mPath;
    std::vector<std::string> mFiles;
};

const char* dataTypeName(std::uint32_t type) {
    switch (type) {
    case 1:
        return "12-bit packed Bayer";
    case 2:
        return "16-bit Bayer";
    case 4:
        return "16-bit Bayer (not supported)";
    default:
        return "unknown";
    }
}

std::string timeCodeText(std::uint32_t tc) {
    char text[32];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X", (tc >> 24) & 0xFF, (tc >> 16) & 0xFF, (tc >> 8) & 0xFF,
                  tc & 0xFF);
    return text;
}

// Header version as stored in the file (bytes 12-15); a converted header holds 0 there.
bool peekVersion(std::FILE* f, std::uint32_t& version) {
    std::uint8_t head[16];
    const bool ok = std::fread(head, 1, sizeof head, f) == sizeof head;
    std::rewind(f);
    version = static_cast<std::uint32_t>(head[12]) | (static_cast<std::uint32_t>(head[13]) << 8) |
              (static_cast<std::uint32_t>(head[14]) << 16) | (static_cast<std::uint32_t>(head[15]) << 24);
    return ok;
}

// Unpacks the frame's 12-bit data into 16-bit samples on all cores and reports the time taken.
int reportUnpack(std::FILE* f, const KorvaneMeta::VexaFileHeaderV3& h) {
    if (h.imageDataType() != 1) {
        std::printf("unpack:         skipped (data type %u is not 12-bit packed)\n", h.imageDataType());
        return 0;
    }
    const int width = static_cast<int>(h.imageWidth()), height = static_cast<int>(h.imageHeight());
    const ErrorValue sizeCheck = KorvanePrivate::checkUnpackSize(width, height);
    if (sizeCheck.isError()) {
        std::fprintf(stderr, "korvane-decode: %s\n", sizeCheck.getMsg().c_str());
        return 1;
    }
    const std::size_t samples = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::size_t packedBytes = samples * 12 / 8;
    std::vector<std::uint32_t> packed((packedBytes + 3) / 4, 0);
    if (std::fseek(f, static_cast<long>(h.headerLength()), SEEK_SET) != 0 ||
        std::fread(packed.data(), 1, packedBytes, f) != packedBytes) {
        std::fprintf(stderr, "korvane-decode: the file holds less than the %zu bytes of a %d x %d frame\n", packedBytes,
                     width, height);
        return 1;
    }
    std::vector<std::uint32_t> out((samples * 2 + 3) / 4, 0);
    KorvanePrivate::Unpacker unpacker;
    const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    unpacker.setNumThreads(threads);
    const auto start = std::chrono::steady_clock::now();
    const ErrorValue err = unpacker.unpack(packed.data(), out.data(), width, height);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (err.isError()) {
        std::fprintf(stderr, "korvane-decode: unpacking failed: %s\n", err.getMsg().c_str());
        return 1;
    }
    std::printf("unpack:         %d x %d on %d threads in %.3f ms (%.1f Mpixel/s, %.2f GB/s written)\n", width, height,
                threads, seconds * 1e3, samples / seconds / 1e6, samples * 2.0 / seconds / 1e9);
    return 0;
}

int printMetadata(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        std::fprintf(stderr, "korvane-decode: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    std::uint32_t fileVersion = 0;
    const bool versionKnown = peekVersion(f, fileVersion);
    Korvane::RawImageMetadata meta;
    const Korvane::ErrorValue err = KorvanePrivate::readFileHeader(meta.vexaFileHeader(), f);
    if (err.isError()) {
        std::fclose(f);
        std::fprintf(stderr, "korvane-decode: %s: %s\n", path.c_str(), err.getMsg());
        return 1;
    }
    const KorvaneMeta::VexaFileHeaderV3& h = meta.vexaFileHeader();
    std::printf("frame:          %s\n", path.c_str());
    if (versionKnown && fileVersion != 3) {
        std::printf("header version: %u (converted to the 4096-byte layout)\n", fileVersion);
    } else {
        std::printf("header version: %u\n", h.headerVersion());
    }
    std::printf("header length:  %u bytes\n", h.headerLength());
    std::printf("size:           %u x %u\n", h.imageWidth(), h.imageHeight());
    std::printf("data type:      %u (%s)\n", h.imageDataType(), dataTypeName(h.imageDataType()));
    std::printf("frame rate:     %.3f fps\n", h.frameRate() / 1000.0);
    std::printf("time code:      %s (frame %u)\n", timeCodeText(h.timeCode()).c_str(), h.timeCodeFrameCount());
    const int rc = reportUnpack(f, h);
    std::fclose(f);
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))) {
        std::fputs(kUsage, argc > 2 ? stderr : stdout);
        return argc > 2 ? 2 : 0;
    }
    std::printf("Korvane SDK %s\n", Korvane::asText(Korvane::getKorvaneSDKVersion()));
    if (argc == 2) {
        return printMetadata(argv[1]);
    }
    try {
        TempFolder folder;
        const std::string path = folder.file("synthetic-frame.raw");
        KorvaneTools::FrameSpec frameSpec;
        frameSpec.headerVersion = 3;
        frameSpec.width = 256;
        frameSpec.height = 128;
        frameSpec.frameRate = 23.976;
        frameSpec.timeCode = KorvaneTools::makeTimeCode(1, 2, 3, 4);
        KorvaneTools::writeFile(
            path, KorvaneTools::makeFrame(frameSpec, KorvaneTools::makePattern(frameSpec.width, frameSpec.height,
                                                                          KorvaneTools::Pattern::Bayer)));
        std::printf("wrote a synthetic frame with the frame writer\n");
        return printMetadata(path);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvane-decode: %s\n", e.what());
        return 1;
    }
}
