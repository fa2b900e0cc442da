// The file reader: raw frames given as file names.
#include <korvane/KorvaneDecoder.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "api/frontend/FrameGeometry.h"
#include "foundation/StringUtils.h"
#include "rawformat/FileHeader.h"

namespace Korvane {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f != nullptr) std::fclose(f);
    }
};
typedef std::unique_ptr<std::FILE, FileCloser> File;

// Opens a frame file for reading. The open does not block (a FIFO without a writer would hold it
// forever), and only a regular file is accepted: a FIFO, socket, device or folder has no size to
// check a frame against and may never deliver its bytes.
ErrorValue openFrameFile(const std::string& name, File& file) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return ErrorValue("Failed to open file %s", name.c_str());
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ErrorValue("Failed to open file %s: not a regular file (only regular files are read)", name.c_str());
    }
    // Regular files never block; the flag goes so the stream reads as an ordinary one.
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.reset(fdopen(fd, "rb"));
    if (!file) {
        ::close(fd);
        return ErrorValue("Failed to open file %s", name.c_str());
    }
    return ErrorValue();
}

bool fileSize(std::FILE* f, std::uint64_t& size) {
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || st.st_size < 0) return false;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

// How much of the file a decode needs: the frame the header describes, or the whole file when that
// is shorter (the decoder then reports the frame as too small). A header the decoder will refuse
// needs no more than the header itself. Never more than the file holds.
std::uint64_t bytesToRead(std::FILE* f, std::uint64_t size) {
    KorvaneMeta::VexaFileHeaderV3 header;
    std::rewind(f);
    if (KorvanePrivate::readFileHeader(header, f).isError()) return std::min<std::uint64_t>(size, KorvanePrivate::kMinInputSize);
    std::uint64_t required = 0;
    if (KorvanePrivate::frameByteCount(header, required).isError())
        return std::min<std::uint64_t>(size, KorvanePrivate::kMinInputSize);
    return std::min(size, std::max<std::uint64_t>(required, KorvanePrivate::kMinInputSize));
}

// Reads the part of the open file that a decode needs into buffer.
ErrorValue readFrameBytes(std::FILE* f, std::uint64_t size, const std::string& name,
                          std::unique_ptr<unsigned char[]>& buffer, std::uint64_t& length) {
    length = bytesToRead(f, size);
    buffer.reset(new (std::nothrow) unsigned char[length > 0 ? length : 1]);
    if (!buffer) return ErrorValue("Error allocating %llu bytes of memory", static_cast<unsigned long long>(length));
    // An empty file reads nothing; the decoder then reports the input as too small.
    if (length == 0) return ErrorValue();
    std::rewind(f);
    const size_t count = std::fread(buffer.get(), static_cast<size_t>(length), 1, f);
    if (count != 1) return ErrorValue("Error reading image data in file %s (read result = %d)", name.c_str(), static_cast<int>(count));
    return ErrorValue();
}

// The common end of both image reads: the frame's bytes, set-up with the settings, the decode.
ErrorValue developOpenFile(KorvaneImageDecoder& decoder, const KorvaneDecoderSettings& settings, std::FILE* f,
                           std::uint64_t size, const std::string& name, RgbImageData& image) {
    std::unique_ptr<unsigned char[]> buffer;
    std::uint64_t length = 0;
    ErrorValue err = readFrameBytes(f, size, name, buffer, length);
    if (err.isError()) return err;
    err = decoder.KorvaneImageDecoder::setup(settings);
    if (err.isError()) return err;
    return decoder.KorvaneImageDecoder::read(image, buffer.get(), length);
}

}  // namespace

KorvaneImageReader::KorvaneImageReader() {}

KorvaneImageReader::KorvaneImageReader(const KorvaneImageReader& other) : KorvaneImageDecoder(other) {}

KorvaneImageReader& KorvaneImageReader::operator=(const KorvaneImageReader& other) {
    KorvaneImageDecoder::operator=(other);
    return *this;
}

KorvaneImageReader::~KorvaneImageReader() {}

ErrorValue KorvaneImageReader::read(RawImageMetadata& metadata, const char* fileName) {
    try {
        const std::string name = cygwinToWindowsPath(fileName != nullptr ? fileName : "");
        File f;
        const ErrorValue openErr = openFrameFile(name, f);
        if (openErr.isError()) return openErr;
        const ErrorValue err = KorvanePrivate::readFileHeader(metadata.vexaFileHeader(), f.get());
        if (err.isError())
            return ErrorValue("Only reading Metadata: Error reading meta data from file %s (%s)", name.c_str(),
                              err.getMsg());
        return ErrorValue();
    } catch (...) {
        return ErrorValue("KorvaneImageReader::read: unexpected internal failure");
    }
}

ErrorValue KorvaneImageReader::read(RawImageMetadata& metadata, RgbImageData& image, const char* fileName) {
    try {
        const std::string name = cygwinToWindowsPath(fileName != nullptr ? fileName : "");
        File f;
        const ErrorValue openErr = openFrameFile(name, f);
        if (openErr.isError()) return openErr;
        std::uint64_t size = 0;
        if (!fileSize(f.get(), size)) return ErrorValue("Error determining file size for file %s", name.c_str());
        ErrorValue err = KorvanePrivate::readFileHeader(metadata.vexaFileHeader(), f.get());
        if (err.isError())
            return ErrorValue("Reading both image and Metadata: Error reading meta data from file %s: (%s)",
                              name.c_str(), err.getMsg());
        err = mSettings.setFromFileHeader(metadata);
        if (err.isError()) return err;
        const KorvaneDecoderSettings settings = mSettings;
        return developOpenFile(*this, settings, f.get(), size, name, image);
    } catch (...) {
        return ErrorValue("KorvaneImageReader::read: unexpected internal failure");
    }
}

ErrorValue KorvaneImageReader::read(RgbImageData& image, const char* fileName) {
    try {
        const std::string name = cygwinToWindowsPath(fileName != nullptr ? fileName : "");
        struct stat st;
        if (stat(name.c_str(), &st) != 0) return ErrorValue("Error determining file size for file %s", name.c_str());
        File f;
        const ErrorValue openErr = openFrameFile(name, f);
        if (openErr.isError()) return openErr;
        std::uint64_t size = 0;
        if (!fileSize(f.get(), size)) return ErrorValue("Error determining file size for file %s", name.c_str());
        const KorvaneDecoderSettings settings = mSettings;
        return developOpenFile(*this, settings, f.get(), size, name, image);
    } catch (...) {
        return ErrorValue("KorvaneImageReader::read: unexpected internal failure");
    }
}

}  // namespace Korvane
