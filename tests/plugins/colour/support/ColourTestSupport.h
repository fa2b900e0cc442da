#pragma once
// Fixtures of the colour node tests: a capturing log output, a CPU source node and a GPU texture
// source feeding a node's in port, small images from tables of samples, and the test binary's
// OpenGL context.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/any.hpp>

#include "foundation/Logger.h"
#include "foundation/MemoryManager.h"
#include "gl/CtxThread.h"
#include "gl/Texture.h"
#include "imagelib/Img.h"
#include "nodegraph/NodeGpuProc.h"
#include "nodegraph/NodeImgProcMonadic.h"
#include "nodegraph/NodeImgProcRoot.h"
#include "support/CaptureOutput.h"
#include "support/GpuTestContext.h"
#include "support/TextureTransfer.h"

namespace colourtest {

using korvanetest::CaptureOutput;
using korvanetest::capture;

inline Orvik::ImgAlignment engineAlignment() { return Orvik::ImgAlignment(64, 16, 0, 8, 1); }
const Vexa::Memory::MemAllocator* heap();

// planes[p] holds rows * cols samples in reading order.
Orvik::img<unsigned short> makeImage(int rows, int cols, const std::vector<std::vector<uint16_t>>& planes);
std::vector<uint16_t> planeSamples(const Orvik::img<unsigned short>& image, int plane);

// A CPU root node handing on the image it was given, with a metadata datum "frame" = 7.
class ImageSource : public NodeImgProcRootMonadic {
public:
    explicit ImageSource(const Orvik::img<unsigned short>& image);
    void process(NodePortOut*, FrameInfo*) override {}
    void onInputManagerSet() override {}
    bool hasNewInput() override { return false; }
    NodePortOutImg& out() { return *getOutPortAt(0); }
};

// A GPU node with one out port holding an uploaded RGB texture, metadata "frame" = 7.
class TextureSource : public NodeGpuProcKadic {
public:
    explicit TextureSource(GlContextSource* source);
    PortDependencyList getPortDependencies() override { return {}; }
    // Interleaved samples, planes per pixel.
    void upload(int width, int height, int planes, const std::vector<uint16_t>& samples);
    NodePortOutTexture& out() { return *getOutPortAt(0); }
};

using korvanetest::readBack;

// One frame of a CPU node fed with image (in place unless copyMark): the input, the out port's
// image and the thrown error's message ("<nothing thrown>" when it ran). The source stays connected
// to the node's in port for as long as the frame is held.
struct CpuFrame {
    Orvik::img<unsigned short> input;
    Orvik::img<unsigned short> output;
    std::string error;
    std::shared_ptr<ImageSource> source;
};
CpuFrame runCpuFrame(NodeImgProcMonadic& node, const Orvik::img<unsigned short>& image, bool copyMark);

// A message, the code and dirty flag its reply must have, and how the reply's text must begin.
struct MessageCase {
    const char* name;
    boost::any value;
    Node::MsgReturnType code;
    bool dirty;
    const char* textStart = "";
};
// Sends the cases to node in their order, checking every reply.
void expectReplies(Node& node, const std::vector<MessageCase>& cases);

// The message of the ErrorValue thrown by f, or "<nothing thrown>".
std::string thrownText(const std::function<void()>& f);

using korvanetest::gpuSource;
using korvanetest::gpuUnavailableReason;

} // namespace colourtest

#define COLOURTEST_REQUIRE_GL() KORVANETEST_REQUIRE_GL()
