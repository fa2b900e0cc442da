/*
 * Keeps a table of channels times depth entries in one block, with a pointer to the start of each
 * channel, and writes it out as text or raw bytes. Construction and resize both go through
 * allocate, which installs the block and the pointers together or not at all. The sizes stay as
 * requested even when that fails, so access and output test the storage too. On output, write
 * picks the format, writeData refuses sizes without storage, and writeText or writeRaw produces
 * the content.
 */
#include "plugins/curves/lut/ELlut.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <limits>
#include <new>
#include <ostream>
#include <type_traits>

#include "foundation/Logger.h"

namespace {

Vexa::DummyLogReplacement logger;

const char* const kRawSuffix = ".rawlut";

}  // namespace

template <typename T>
ELlut<T>::ELlut(uint32_t channels, uint32_t depth) : mDepth(depth), mChannels(channels) {
    // Failure is only logged here, and the table stays without storage: set then returns -1 and
    // channel returns nullptr.
    ErrorValue result = allocate(true);
    if (result.isError()) {
        logger.logError("could not allocate memory for lut (%u default  chan with %u default entries): %s.", channels,
                        depth, result.getMsg().c_str());
    }
}

template <typename T>
ELlut<T>::~ELlut() {}

template <typename T>
void ELlut<T>::release() {
    mChannelPtrs.reset();
    mBlock.reset();
}

template <typename T>
ErrorValue ELlut<T>::allocate(bool clearEntries) {
    if (mChannels == 0 || mChannels > kMaxChannels || mDepth == 0 || mDepth > kMaxDepth) {
        return ErrorValue(
            "failed to allocate ELLut of depth %u / channels %u: invalid/unsupported lut size or number of channels",
            mDepth, mChannels);
    }
    release();
    // Value-initialised: fresh storage never holds indeterminate entries, cleared or not.
    std::unique_ptr<T*[]> ptrs(new (std::nothrow) T*[mChannels]());
    // Both arrays stay in locals until both exist, so a half-failed attempt frees itself. The cast
    // keeps the product from being computed in 32 bits.
    std::unique_ptr<T[]> block(ptrs ? new (std::nothrow) T[size_t(mDepth) * mChannels]() : nullptr);
    if (!ptrs || !block) {
        return ErrorValue("failed to allocate ELLut of depth %u / channels %u: could not allocate lut", mDepth,
                          mChannels);
    }
    // Channels lie one after another: at depth 4096, channel 2 starts at entry 8192.
    for (uint32_t c = 0; c < mChannels; ++c) ptrs[c] = block.get() + size_t(c) * mDepth;
    mChannelPtrs = std::move(ptrs);
    mBlock = std::move(block);
    if (clearEntries) clear();
    return ErrorValue();
}

template <typename T>
ErrorValue ELlut<T>::resize(uint32_t channels, uint32_t depth) {
    // The old storage goes first, so a failed resize leaves no table, and pointers obtained from
    // channel() are invalid from here on whatever the outcome.
    release();
    mName.clear();
    mChannels = channels;
    mDepth = depth;
    return allocate(true);
}

template <typename T>
void ELlut<T>::clear() {
    if (size_t(mChannels) * mDepth != 0 && mBlock) {
        std::fill(mBlock.get(), mBlock.get() + size_t(mDepth) * mChannels, T(0));
    }
    mName.clear();
}

template <typename T>
T* ELlut<T>::channel(uint32_t c) {
    return (mChannelPtrs && c < mChannels) ? mChannelPtrs[c] : nullptr;
}

template <typename T>
const T* ELlut<T>::channel(uint32_t c) const {
    return (mChannelPtrs && c < mChannels) ? mChannelPtrs[c] : nullptr;
}

template <typename T>
int ELlut<T>::set(uint32_t channelIndex, uint32_t index, T value) {
    // The sizes are kept after a failed allocation, so the storage itself is tested too.
    if (channelIndex >= mChannels || index >= mDepth || !mChannelPtrs) return -1;
    mChannelPtrs[channelIndex][index] = value;
    return 0;
}

template <typename T>
bool ELlut<T>::hasRawSuffix(const std::string& fileName) {
    const std::string suffix(kRawSuffix);
    // Guards the index arithmetic below, which would wrap for a name shorter than the suffix.
    if (fileName.size() < suffix.size()) return false;
    for (size_t i = 1; i <= suffix.size(); ++i) {
        // toupper needs a value in the unsigned char range, and a plain char may be negative.
        const int a = std::toupper(static_cast<unsigned char>(fileName[fileName.size() - i]));
        const int b = std::toupper(static_cast<unsigned char>(suffix[suffix.size() - i]));
        if (a != b) return false;
    }
    return true;
}

template <typename T>
int ELlut<T>::write(const std::string& fileName, int mode) const {
    bool binary = false;
    if (mode == 0) {
        binary = false;
    } else if (mode == 1) {
        binary = true;
    } else {
        // Any mode other than 0 or 1 decides by name, ignoring case: "a.RAWLUT" is written raw,
        // "a.txt" as text.
        binary = hasRawSuffix(fileName);
    }
    // Opening truncates, so an existing file is already emptied if writeData then refuses the
    // table. Binary mode prevents newline translation from altering raw entries on platforms that
    // do it.
    std::ofstream file(fileName, binary ? (std::ios::out | std::ios::trunc | std::ios::binary)
                                        : (std::ios::out | std::ios::trunc));
    if (!file.is_open()) {
        logger.logError("could not open \"%s\".", fileName.c_str());
        return -1;
    }
    int result = writeData(file, binary);
    file.close();
    // Buffered data reaches the file only at close: a failure there is a failed write too.
    if (result == 0 && file.fail()) {
        logger.logError(binary ? "Serious I/O error while writing." : "Serious I/O error while writing to file!");
        result = -1;
    }
    return result;
}

template <typename T>
int ELlut<T>::writeData(std::ostream& out, bool binary) const {
    // A table of size zero counts as written and leaves an empty file.
    if (mChannels == 0 || mDepth == 0) return 0;
    if (!mChannelPtrs) {
        // Sizes without storage (a failed allocation): there is nothing true to write.
        logger.logError("lut of depth %u / channels %u holds no data to write.", mDepth, mChannels);
        return -1;
    }
    return binary ? writeRaw(out) : writeText(out);
}

template <typename T>
int ELlut<T>::writeText(std::ostream& out) const {
    uint32_t lines = 0;
    for (uint32_t i = 0; i < mDepth; ++i) {
        // One line per index, followed by its value in each channel: "5 100 200" is entry 5 of a
        // two-channel table.
        out << static_cast<unsigned long>(i);
        for (uint32_t c = 0; c < mChannels; ++c) out << ' ' << static_cast<unsigned short>(mChannelPtrs[c][i]);
        out << '\n';
        if (out.bad()) {
            logger.logError("Serious I/O error while writing to file!");
            return -1;
        }
        ++lines;
    }
    return lines < mDepth ? -1 : 0;
}

template <typename T>
int ELlut<T>::writeRaw(std::ostream& out) const {
    static_assert(std::is_integral<T>::value, "raw tables hold integer entries");
    // Little-endian whatever the host order, byte for byte what a little-endian host holds in memory.
    std::unique_ptr<char[]> bytes(new char[size_t(mDepth) * sizeof(T)]);
    for (uint32_t c = 0; c < mChannels; ++c) {
        const T* src = mChannelPtrs[c];
        for (uint32_t i = 0; i < mDepth; ++i) {
            using U = typename std::make_unsigned<T>::type;
            U v = static_cast<U>(src[i]);
            for (size_t b = 0; b < sizeof(T); ++b) {
                // Low byte first: 0x1234 is stored as 34 12. Channels follow each other with no
                // header or separator, so a reader must already know depth, channel count and
                // entry size.
                bytes[size_t(i) * sizeof(T) + b] = static_cast<char>(v & 0xFF);
                v = static_cast<U>(v >> 8);
            }
        }
        out.write(bytes.get(), static_cast<std::streamsize>(size_t(mDepth) * sizeof(T)));
        if (out.fail() || out.bad()) {
            logger.logError("Serious I/O error while writing.");
            return -1;
        }
    }
    return 0;
}

// The template members are defined in this source file, so another entry type needs its own
// instantiation here before other sources can link against it.
template class ELlut<unsigned short>;
