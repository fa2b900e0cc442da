#pragma once
// A root node that publishes a given image, for driving the scaling nodes through their ports.

#include <functional>
#include <string>

#include "foundation/MemoryManager.h"
#include "imagelib/Img.h"
#include "nodegraph/NodeImgProcRoot.h"

namespace scalingtest {

inline const Vexa::Memory::MemAllocator* heap()
{
    static const Vexa::Memory::StandardMemAllocator allocator;
    return &allocator;
}

inline Orvik::ImgAlignment nodeAlignment() { return Orvik::ImgAlignment(64, 16, 0, 8, 1); }

class ImageSource : public NodeImgProcRootMonadic {
public:
    explicit ImageSource(const Orvik::img<unsigned short>& image)
        : NodeImgProcRootMonadic(ElementIdHashedString("Source", "src"), nodeAlignment(), heap())
    {
        getOutPortAt(0)->setImage(image);
        getOutPortAt(0)->getMetaData().setMetaDatum(new MetaDatum("frame", 7));
    }
    void process(NodePortOut*, FrameInfo*) override {}
    void onInputManagerSet() override {}
    bool hasNewInput() override { return false; }
    NodePortOutImg& out() { return *getOutPortAt(0); }
};

// The message of the ErrorValue that f throws, or "<no error>".
inline std::string thrownText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ErrorValue& e) {
        return e.getMsg();
    }
    return "<no error>";
}

}  // namespace scalingtest
