#pragma once
// The container of every curve table: 1 to 4 channels of `depth` entries each, held in one block.
// Channel c starts c * depth entries into the block. The container owns its storage; it is neither
// copied nor shared.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "foundation/ErrorValue.h"

template <typename T>
class ELlut {
public:
    static constexpr uint32_t kMaxChannels = 4;
    static constexpr uint32_t kMaxDepth = 65536;

    // Stores the sizes and allocates zero-filled storage. A refused or failed allocation is logged
    // and leaves the container without storage (channel() then gives null).
    ELlut(uint32_t channels, uint32_t depth);
    virtual ~ELlut();

    ELlut(const ELlut&) = delete;
    ELlut& operator=(const ELlut&) = delete;

    // Allocates storage for the stored sizes (replacing any held storage). New storage is always
    // zero-filled; clear additionally empties the name. Sizes outside 1..4 channels or 1..65536
    // entries are refused and nothing is allocated.
    ErrorValue allocate(bool clear);
    // Frees the storage, stores the new sizes and allocates with clearing. On failure the container
    // keeps the new sizes but holds no storage.
    ErrorValue resize(uint32_t channels, uint32_t depth);
    // Sets every entry to 0 (when storage exists) and empties the name.
    void clear();

    // First entry of channel c; null without storage or for c >= channels.
    T* channel(uint32_t c);
    const T* channel(uint32_t c) const;

    // 0 after storing; -1 without storing for an index or channel out of range, or without storage.
    int set(uint32_t channel, uint32_t index, T value);

    // Mode 0 text, 1 raw; any other mode raw exactly when the name ends in ".rawlut" (letter case
    // ignored). 0 on success, -1 on failure (logged).
    int write(const std::string& fileName, int mode) const;
    // Text: one line per index "i e0 e1 ..."; raw: the channels one after the other as 16-bit
    // little-endian entries. 0 on success, -1 on failure (logged).
    int writeData(std::ostream& out, bool binary) const;

    uint32_t getDepth() const { return mDepth; }
    uint32_t getChannels() const { return mChannels; }
    const std::string& getName() const { return mName; }
    bool hasStorage() const { return mChannelPtrs != nullptr; }

    // True when the name ends in ".rawlut", compared without regard to letter case.
    static bool hasRawSuffix(const std::string& fileName);

private:
    void release();
    int writeText(std::ostream& out) const;
    int writeRaw(std::ostream& out) const;

    std::unique_ptr<T*[]> mChannelPtrs;  // null when no storage is held
    std::unique_ptr<T[]> mBlock;
    uint32_t mDepth;
    uint32_t mChannels;
    std::string mName;  // always empty
};

extern template class ELlut<unsigned short>;
