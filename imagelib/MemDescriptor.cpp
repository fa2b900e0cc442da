#include "imagelib/MemDescriptor.h"

#include "foundation/ErrorValue.h"

namespace Vexa {
namespace Memory {

MemDescriptor::MemDescriptor(uint64_t size, const MemAllocator& allocator) {
    m_allocator.reset(allocator.clone());
    if (!m_allocator)
        throw ErrorValue("failed to create allocator");
    void* block = nullptr;
    ErrorValue err = m_allocator->allocate(&block, static_cast<size_t>(size));
    if (err.isError() || block == nullptr) {
        // A block handed out together with an error is given back; the clone goes with the unique_ptr.
        if (block != nullptr)
            (void)m_allocator->free(&block, static_cast<size_t>(size));
        m_block = nullptr;
        m_size = 0;
        throw ErrorValue("failed to allocate memory: %s", err.getMsg().c_str());
    }
    m_block = block;
    m_size = size;
}

MemDescriptor::MemDescriptor(void* foreignBlock, uint64_t size) : m_block(foreignBlock), m_size(size) {}

MemDescriptor::~MemDescriptor() {
    if (m_allocator) {
        // The free result is of no use here: a destructor cannot report it.
        (void)m_allocator->free(&m_block, static_cast<size_t>(m_size));
    }
}

} // namespace Memory
} // namespace Vexa
