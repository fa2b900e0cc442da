#pragma once

#include <memory>

#include "foundation/MemoryManager.h"
#include "imagelib/ImgAlignment.h"
#include "nodegraph/Node.h"

// Base of the CPU image nodes: the alignment and the allocator with which the node creates its
// output images. Overrides nothing of Node.
class NodeImgProc : public Node {
public:
    // The alignment is copied, which validates it (an invalid record throws ErrorValue); the
    // allocator is cloned and the clone owned. A null allocator throws ErrorValue.
    NodeImgProc(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                const Vexa::Memory::MemAllocator* allocator);
    ~NodeImgProc() override;

    const Orvik::ImgAlignment& getAlignment() const { return mAlignment; }
    const Vexa::Memory::MemAllocator& getAllocator() const { return *mAllocator; }

private:
    Orvik::ImgAlignment mAlignment;
    std::unique_ptr<Vexa::Memory::MemAllocator> mAllocator;
};

// Base of nodes that produce values rather than images; adds nothing to Node.
class NodeImgValue : public Node {
public:
    explicit NodeImgValue(ElementIdHashedString id);
    ~NodeImgValue() override;
};
