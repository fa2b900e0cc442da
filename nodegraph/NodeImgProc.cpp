#include "nodegraph/NodeImgProc.h"

namespace {

Vexa::Memory::MemAllocator* cloneAllocator(const ElementIdHashedString& id,
                                           const Vexa::Memory::MemAllocator* allocator) {
    if (allocator == nullptr)
        throw ErrorValue("%s: no memory allocator given", id.toString().c_str());
    return allocator->clone();
}

} // namespace

NodeImgProc::NodeImgProc(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                         const Vexa::Memory::MemAllocator* allocator)
    : Node(id), mAlignment(alignment), mAllocator(cloneAllocator(id, allocator)) {}

NodeImgProc::~NodeImgProc() {}

NodeImgValue::NodeImgValue(ElementIdHashedString id) : Node(id) {}

NodeImgValue::~NodeImgValue() {}
