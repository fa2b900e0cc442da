#pragma once
// Memory descriptors: the owner of one block of image memory (or the record of a buffer that belongs to
// somebody else), shared by every matrix that views the block.

#include <cstdint>
#include <memory>

#include "foundation/MemoryManager.h"

namespace Vexa {
namespace Memory {

class MemDescriptor {
public:
    // Allocates `size` bytes through a clone of `allocator`; the clone is kept to free the block.
    // Throws ErrorValue "failed to create allocator" or "failed to allocate memory: %s".
    MemDescriptor(uint64_t size, const MemAllocator& allocator);
    // Records a foreign buffer; it is never freed here.
    MemDescriptor(void* foreignBlock, uint64_t size);
    virtual ~MemDescriptor();

    MemDescriptor(const MemDescriptor&) = delete;
    MemDescriptor& operator=(const MemDescriptor&) = delete;

    void* block() const { return m_block; }
    uint64_t size() const { return m_size; }
    // The allocator clone, null for a foreign buffer.
    const MemAllocator* allocator() const { return m_allocator.get(); }

private:
    void* m_block = nullptr;
    uint64_t m_size = 0;
    std::unique_ptr<MemAllocator> m_allocator;
};

} // namespace Memory
} // namespace Vexa

namespace Orvik {

using Vexa::Memory::MemDescriptor;

// A memory descriptor that also records the layout of the matrix placed in its block.
class MatrixMemDescriptor : public Vexa::Memory::MemDescriptor {
public:
    MatrixMemDescriptor(uint64_t size, const Vexa::Memory::MemAllocator& allocator) : MemDescriptor(size, allocator) {}
    MatrixMemDescriptor(void* foreignBlock, uint64_t size) : MemDescriptor(foreignBlock, size) {}
    ~MatrixMemDescriptor() override = default;

    void setLayout(void* data, int32_t bps, int32_t rows, int32_t cols, uint64_t pixelSize) {
        m_data = data;
        m_bps = bps;
        m_rows = rows;
        m_cols = cols;
        m_pixelSize = pixelSize;
    }

    void* data() const { return m_data; }
    int32_t bps() const { return m_bps; }
    int32_t rows() const { return m_rows; }
    int32_t cols() const { return m_cols; }
    uint64_t pixelSize() const { return m_pixelSize; }

private:
    void* m_data = nullptr;    // first element, after start alignment
    int32_t m_bps = 0;         // bytes from one row's start to the next
    int32_t m_rows = 0;
    int32_t m_cols = 0;
    uint64_t m_pixelSize = 0;  // bytes per element
};

} // namespace Orvik
