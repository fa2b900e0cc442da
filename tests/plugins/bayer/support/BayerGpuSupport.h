#pragma once
// GPU fixtures of the Bayer node tests: a source node holding an uploaded 16-bit texture and the
// read-back of a texture's samples (interleaved by channel).

#include <cstdint>
#include <vector>

#include "gl/Texture.h"
#include "nodegraph/NodeGpuProc.h"
#include "support/GpuTestContext.h"
#include "support/TextureTransfer.h"

namespace bayertest {

class TextureSource : public NodeGpuProcKadic {
public:
    explicit TextureSource(GlContextSource* source);
    PortDependencyList getPortDependencies() override { return {}; }
    // Interleaved samples, planes per pixel; returns false (with a test failure) when the upload fails.
    bool upload(int width, int height, int planes, const std::vector<uint16_t>& samples);
    NodePortOutTexture& out() { return *getOutPortAt(0); }
};

using korvanetest::readBack;

} // namespace bayertest
