#include "plugins/colour/support/ColourTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "gl/EglContextManager.h"
#include "gl/GlHeaders.h"
#include "gl/PixelTransfer.h"

namespace colourtest {

void CaptureOutput::write(const char* text) {
    std::lock_guard<std::mutex> guard(mLock);
    mCurrent += text;
    if (!mCurrent.empty() && mCurrent.back() == '\n') {
        mLines.push_back(mCurrent);
        mCurrent.clear();
    }
}

bool CaptureOutput::has(const char* levelWord, const std::string& text) const {
    std::lock_guard<std::mutex> guard(mLock);
    for (const std::string& line : mLines) {
        if (line.find(levelWord) != std::string::npos && line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

void CaptureOutput::clear() {
    std::lock_guard<std::mutex> guard(mLock);
    mLines.clear();
    mCurrent.clear();
}

CaptureOutput& capture() {
    // Outputs are never taken off the logger, so this one lives as long as the process.
    static CaptureOutput* output = [] {
        auto* c = new CaptureOutput;
        getLogger()->addOutput(c);
        return c;
    }();
    getLogger()->setAllEnabled(true);
    output->clear();
    return *output;
}

const Vexa::Memory::MemAllocator* heap() {
    static const Vexa::Memory::StandardMemAllocator allocator;
    return &allocator;
}

Orvik::img<unsigned short> makeImage(int rows, int cols, const std::vector<std::vector<uint16_t>>& planes) {
    Orvik::img<unsigned short> image(static_cast<int>(planes.size()), rows, cols, engineAlignment(), *heap());
    for (size_t p = 0; p < planes.size(); ++p)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                image[static_cast<int>(p)](r, c) = planes[p].at(static_cast<size_t>(r * cols + c));
    return image;
}

std::vector<uint16_t> planeSamples(const Orvik::img<unsigned short>& image, int plane) {
    std::vector<uint16_t> out;
    for (int r = 0; r < image.height(); ++r)
        for (int c = 0; c < image.width(); ++c)
            out.push_back(image[plane](r, c));
    return out;
}

ImageSource::ImageSource(const Orvik::img<unsigned short>& image)
    : NodeImgProcRootMonadic(ElementIdHashedString("Source", "src"), engineAlignment(), heap()) {
    getOutPortAt(0)->setImage(image);
    getOutPortAt(0)->getMetaData().setMetaDatum(new MetaDatum("frame", 7));
}

TextureSource::TextureSource(GlContextSource* source)
    : NodeGpuProcKadic(0, 1, ElementIdHashedString("TexSource", "t"), source) {}

void TextureSource::upload(int width, int height, int planes, const std::vector<uint16_t>& samples) {
    kelmo::Texture texture(getContextSource());
    ErrorValue err = texture.create(width, height, planes, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST,
                                    GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    ASSERT_FALSE(err.isError()) << err.getMsg();
    ASSERT_EQ(static_cast<size_t>(texture.getDataSize()), samples.size() * 2);
    err = texture.setData(samples.data());
    ASSERT_FALSE(err.isError()) << err.getMsg();
    getOutPortAt(0)->setTexture(texture);
    getOutPortAt(0)->getMetaData().setMetaDatum(new MetaDatum("frame", 7));
}

std::vector<uint16_t> readBack(kelmo::Texture& texture) {
    std::vector<uint16_t> out(static_cast<size_t>(texture.getDataSize() / 2));
    void* mapped = nullptr;
    ErrorValue err = kelmoPixelTransfer::map(texture, &mapped, kelmoPixelTransfer::READ);
    if (err.isError()) {
        ADD_FAILURE() << err.getMsg();
        return out;
    }
    std::memcpy(out.data(), mapped, out.size() * 2);
    err = kelmoPixelTransfer::unmap(texture, kelmoPixelTransfer::READ);
    EXPECT_FALSE(err.isError()) << err.getMsg();
    return out;
}

std::string thrownText(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErrorValue& e) {
        return e.getMsg();
    }
    return "<nothing thrown>";
}

namespace {

class ContextOnlyThread : public kelmoCtxThread {
public:
    using kelmoCtxThread::kelmoCtxThread;
    void work() override {}
};

struct GpuState {
    EglContextManager manager;
    GlContextSource source{&manager};
    ContextOnlyThread thread{&source};
    std::string reason = "the context is not set up yet";
};

std::unique_ptr<GpuState>& state() {
    static std::unique_ptr<GpuState> s;
    return s;
}

class GpuEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        state().reset(new GpuState);
        GpuState& s = *state();
        ErrorValue err = s.manager.requestContext(&s.thread);
        if (!err.isError())
            err = s.manager.makeCurrent(&s.thread);
        if (err.isError()) {
            s.reason = err.getMsg();
            std::printf("GPU colour node tests are skipped: %s\n", s.reason.c_str());
        } else {
            s.reason.clear();
        }
    }
    void TearDown() override { state().reset(); }
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new GpuEnvironment);

} // namespace

GlContextSource* gpuSource() {
    return state() ? &state()->source : nullptr;
}

const std::string& gpuUnavailableReason() {
    static const std::string none = "the context is not set up";
    return state() ? state()->reason : none;
}

} // namespace colourtest
