// The internal image handler: engine start, threading, set-up bookkeeping and its stored names.
#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "api/frontend/VexaInternalImageHandler.h"
#include "engine/RenderOutput.h"
#include "engine/RenderOutputSet.h"
#include "engine/RenderOutputSink.h"
#include "foundation/MemoryManager.h"
#include "foundation/parallel/ThreadPoolRegistry.h"
#include "tests/api/ApiTestSupport.h"

using KorvanePrivate::VexaInternalImageHandler;
using KorvaneTest::ScopedEnv;

namespace {

// A started handler; releases the registry registration as the decoder does.
struct StartedHandler {
    StartedHandler() : handler(new VexaInternalImageHandler()) { handler->initRenderingEngine(); }
    ~StartedHandler() {
        handler.reset();
        ThreadPoolRegistry::removeUser();
    }
    std::unique_ptr<VexaInternalImageHandler> handler;
};

std::string storedString(VexaInternalImageHandler& h, const ElementIdHashedString& id, const std::string& name) {
    for (const NodeMessage& m : h.renderManager().getNodeParameterStore()->get(id))
        if (m.first == name) return boost::any_cast<std::string>(m.second);
    return "";
}

int storedInt(VexaInternalImageHandler& h, const ElementIdHashedString& id, const std::string& name) {
    for (const NodeMessage& m : h.renderManager().getNodeParameterStore()->get(id))
        if (m.first == name) return boost::any_cast<int>(m.second);
    return -1;
}

}  // namespace

TEST(VexaInternalImageHandler, StartsWithEveryPlugin) {
    StartedHandler h;
    PluginManager* plugins = h.handler->renderManager().getPluginManager();
    // One type of each of the eight plug-ins.
    for (const char* type : {"ImageInput", "BayerProxy", "DownScale", "ResampleByScale", "Brightness", "Cevrav3",
                             "Viewer", "Paste"})
        EXPECT_NE(plugins->getPlugin(type), nullptr) << type;
    EXPECT_EQ(KorvaneTest::missingNodeTypes(), "");
    EXPECT_EQ(h.handler->numCpus(), 1);
    EXPECT_EQ(h.handler->threadingModel(), "shared-pthread-pool");
    EXPECT_EQ(h.handler->pieces().size(), 17u);
    // The stored names decipher to variable names.
    EXPECT_EQ(h.handler->alternativeTableVariable(), "KORVANE_SDK_OLDER_CAMERA_TABLES");
    EXPECT_EQ(h.handler->tableFilesVariable(), "KORVANE_SDK_WRITE_CURVE_TABLES");
}

TEST(VexaInternalImageHandler, Threading) {
    StartedHandler h;
    VexaInternalImageHandler& handler = *h.handler;
    const ElementIdHashedString all("*", "*"), downscale("DownScale", "DownScale");
    handler.setThreading(0);
    handler.setThreading(-3);
    EXPECT_EQ(handler.numCpus(), 1);
    EXPECT_EQ(storedInt(handler, all, "setNumCpuThreads"), -1) << "nothing stored";

    for (int n : {3, 2, 4, 1}) {
        handler.setThreading(n);
        EXPECT_EQ(handler.numCpus(), n);
        EXPECT_EQ(handler.unpacker().getNumThreads(), n);
        EXPECT_EQ(storedInt(handler, all, "setNumCpuThreads"), n);
        EXPECT_EQ(storedString(handler, downscale, "setThreadingStrategy"), n == 1 || n == 3 ? "planes" : "stripes");
    }
    {
        ScopedEnv model("KORVANE_SDK_THREADING_MODEL", "openmp");
        handler.setThreading(2);
        EXPECT_EQ(handler.threadingModel(), "shared-pthread-pool");
    }
    {
        ScopedEnv model("KORVANE_SDK_THREADING_MODEL", "OpenMP");
        handler.setThreading(2);
        EXPECT_EQ(handler.threadingModel(), "OpenMP");
    }
}

TEST(VexaInternalImageHandler, RenderingWithoutAGraphFails) {
    StartedHandler h;
    Orvik::img<unsigned short> out;
    EXPECT_TRUE(h.handler->process(out).isError());
}

// A graph the engine refused is not remembered: the same settings are handed over again and fail
// again, instead of reporting success on a graph that was never built.
TEST(VexaInternalImageHandler, RefusedGraphIsNotRemembered) {
    Korvane::KorvaneDecoderSettings s;
    s.setColorEncoding(Korvane::Cevra);
    {
        // An engine that was never started has no processor: it refuses every graph.
        std::unique_ptr<VexaInternalImageHandler> handler(new VexaInternalImageHandler());
        const Korvane::ErrorValue first = handler->setup(s);
        EXPECT_STREQ(first.getMsg(), "No Processors available");
        EXPECT_TRUE(handler->graphText().empty());
        const Korvane::ErrorValue second = handler->setup(s);
        EXPECT_STREQ(second.getMsg(), first.getMsg());
        // Started now, the same settings build the graph: the refused one was not taken for it.
        handler->initRenderingEngine();
        const Korvane::ErrorValue third = handler->setup(s);
        EXPECT_FALSE(third.isError()) << third.getMsg();
        EXPECT_FALSE(handler->graphText().empty());
        Orvik::img<unsigned short> out;
        std::vector<unsigned short> frame(64 * 32, 256);
        ASSERT_FALSE(handler->setImageData(frame.data(), 64, 32).isError());
        EXPECT_FALSE(handler->process(out).isError());
        handler.reset();
        ThreadPoolRegistry::removeUser();
    }
    // A builder that throws leaves everything as it was.
    StartedHandler h;
    s.setCameraType(Korvane::K31);
    EXPECT_THROW(h.handler->setup(s), Korvane::ErrorValue);
    EXPECT_TRUE(h.handler->graphText().empty());
}

TEST(VexaInternalImageHandler, SetImageDataStoresTheFrameForTheInputNode) {
    StartedHandler h;
    std::vector<unsigned short> frame(6 * 4);
    ASSERT_FALSE(h.handler->setImageData(frame.data(), 6, 4).isError());
    const ElementIdHashedString input("ImageInput", "ImageInput");
    EXPECT_EQ(storedInt(*h.handler, input, "setWidth"), 6);
    EXPECT_EQ(storedInt(*h.handler, input, "setHeight"), 4);
    EXPECT_EQ(storedInt(*h.handler, input, "setColorPlanes"), 1);
}

// The unpacker writes whole groups of eight samples; the rest of a fresh frame is zero, not left over.
TEST(VexaInternalImageHandler, UnpackWritesTheTailOfTheFrame) {
    StartedHandler h;
    const int width = 5, height = 3;  // 15 samples: one group of eight and seven more
    std::vector<std::uint16_t> samples(width * height);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint16_t>(100 + i);
    std::vector<std::uint8_t> packed;
    KorvaneTools::pack12Bit(samples.data(), samples.size(), packed);
    for (int threads : {1, 2}) {
        h.handler->setThreading(threads);
        std::vector<std::uint16_t> out(samples.size(), 0xABCD);
        ASSERT_FALSE(h.handler->unpack(reinterpret_cast<const uint32_t*>(packed.data()), out.data(), width, height).isError());
        for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], samples[i]) << i;
        for (size_t i = 8; i < out.size(); ++i) EXPECT_EQ(out[i], 0) << i;
    }
}

TEST(VexaInternalImageHandler, MultiplyMatrix) {
    double a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const double b[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
    KorvanePrivate::multiplyMatrix3x3(a, b);
    const double expected[9] = {3, 1, 2, 6, 4, 5, 9, 7, 8};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(a[i], expected[i]) << i;
}

TEST(VexaInternalImageHandler, DestructionKeepsBlocksOthersStillUse) {
    Vexa::Memory::MemoryManager& manager = Vexa::Memory::MemoryManager::getInstance();
    void* block = nullptr;
    ASSERT_FALSE(manager.request(&block, 4096, 0).isError());
    static_cast<char*>(block)[0] = 1;
    { StartedHandler h; }
    // Still owned by the pool and still ours: writing and releasing it must be safe.
    EXPECT_GE(manager.getNumBlocks(), 1u);
    static_cast<char*>(block)[4095] = 2;
    EXPECT_FALSE(manager.release(&block, 4096, 0).isError());
}

// The frame buffer is one pooled block while the frame size stays; after a decode and the handler's
// end the memory manager holds nothing of it or of the graph's images any more.
TEST(VexaInternalImageHandler, FrameBufferAndImagesGoBackWithTheHandler) {
    if (!KorvaneTest::missingNodeTypes().empty()) GTEST_SKIP() << "needs every node plug-in";
    Vexa::Memory::MemoryManager& manager = Vexa::Memory::MemoryManager::getInstance();
    // Pooled blocks that earlier users left free would go with this handler's end: count only those
    // in use.
    manager.freeUnusedMemory(true);
    const size_t blocksBefore = manager.getNumBlocks();
    const uint64_t bytesBefore = manager.getTotalBytes();
    {
        StartedHandler h;
        h.handler->setThreading(2);
        ASSERT_FALSE(h.handler->setup(Korvane::KorvaneDecoderSettings()).isError());
        uint16_t* first = h.handler->frameBuffer(64 * 32);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(h.handler->frameBuffer(64 * 32), first);
        uint16_t* other = h.handler->frameBuffer(96 * 48);
        ASSERT_NE(other, nullptr);
        other[96 * 48 - 1] = 7;  // the whole new count is there (AddressSanitizer checks)

        const std::vector<std::uint8_t> frame = KorvaneTest::sceneFrame(96, 48);
        ASSERT_FALSE(h.handler->unpack(reinterpret_cast<const uint32_t*>(frame.data() + 4096), other, 96, 48).isError());
        ASSERT_FALSE(h.handler->setImageData(other, 96, 48).isError());
        Orvik::img<unsigned short> out;
        ASSERT_FALSE(h.handler->process(out).isError());
        Korvane::RgbImageData image;
        ASSERT_FALSE(h.handler->copyImageData(out, image).isError());
        EXPECT_GT(manager.getNumBlocks(), blocksBefore);
    }
    EXPECT_EQ(manager.getNumBlocks(), blocksBefore);
    EXPECT_EQ(manager.getTotalBytes(), bytesBefore);
}

namespace {

// A host picture on a buffer of its own, every sample (padding too) preset to the same value.
struct HostPicture {
    HostPicture(const char* layout, int height, int width) {
        const int padding = 10;  // bytes per row, so that rows of the host are not the engine's
        if (layout[0] == 'p') {
            const size_t plane = static_cast<size_t>(height) * (width + padding / 2);
            samples.assign(3 * plane, 0xABCD);
            EXPECT_FALSE(image
                             .map(samples.data(), samples.data() + plane, samples.data() + 2 * plane, plane, height,
                                  width, padding)
                             .isError());
        } else {
            samples.assign(static_cast<size_t>(height) * (3 * width + padding / 2), 0xABCD);
            EXPECT_FALSE(image.map(samples.data(), samples.size(), height, width, layout, padding).isError());
        }
    }
    std::vector<unsigned short> samples;
    Korvane::RgbImageData image;
};

bool copiedInTheChain(VexaInternalImageHandler& h) {
    for (const Graph::NodeTime& t : h.renderManager().getProcessor(0)->getGraph().getNodeTimes())
        if (t.node == KorvanePrivate::HostImageRowSink::kTimeName) return true;
    return false;
}

}  // namespace

// process with the host's picture writes the same bytes as process and copyImageData one after the
// other, whether the rows go into the host's picture inside the last row chain (the Video graph ends
// with one) or after the run (the Cevra graph ends with the downscale).
TEST(VexaInternalImageHandler, ProcessIntoTheHostPictureEqualsTheSeparateCopy) {
    if (!KorvaneTest::missingNodeTypes().empty()) GTEST_SKIP() << "needs every node plug-in";
    // 100 x 48 at the default downscale develops into 71 x 34: an odd width.
    const int width = 100, height = 48;
    const std::vector<std::uint8_t> frame = KorvaneTest::sceneFrame(width, height);
    struct Case {
        Korvane::ColorEncoding encoding;
        bool inTheChain;
    };
    for (const Case& k : {Case{Korvane::Video, true}, Case{Korvane::Cevra, false}}) {
        for (int threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "encoding " << k.encoding << ", threads " << threads);
            StartedHandler h;
            h.handler->setThreading(threads);
            Korvane::KorvaneDecoderSettings s;
            s.setColorEncoding(k.encoding);
            ASSERT_FALSE(h.handler->setup(s).isError());
            // Every frame is unpacked anew: the graph's first nodes work in place on the frame buffer.
            const auto input = [&] {
                uint16_t* samples = h.handler->frameBuffer(static_cast<size_t>(width) * height);
                ASSERT_NE(samples, nullptr);
                ASSERT_FALSE(
                    h.handler->unpack(reinterpret_cast<const uint32_t*>(frame.data() + 4096), samples, width, height)
                        .isError());
                ASSERT_FALSE(h.handler->setImageData(samples, width, height).isError());
            };
            input();

            // An empty picture is allocated planar after the run, as by copyImageData.
            Orvik::img<unsigned short> out;
            Korvane::RgbImageData fresh;
            ASSERT_FALSE(h.handler->process(out, fresh).isError());
            EXPECT_FALSE(copiedInTheChain(*h.handler));
            ASSERT_EQ(71, out.width());
            ASSERT_EQ(34, out.height());
            ASSERT_TRUE(fresh.isPlanar());
            for (const char* layout : {"planar", "RGB", "BGR"}) {
                SCOPED_TRACE(layout);
                HostPicture separate(layout, out.height(), out.width()), inRun(layout, out.height(), out.width());
                input();
                ASSERT_FALSE(h.handler->process(out).isError());
                ASSERT_FALSE(h.handler->copyImageData(out, separate.image).isError());
                input();
                ASSERT_FALSE(h.handler->process(out, inRun.image).isError());
                EXPECT_EQ(k.inTheChain, copiedInTheChain(*h.handler));
                EXPECT_TRUE(separate.samples == inRun.samples);
            }
        }
    }
}

// Into a planar host picture the chain's last computing node writes its rows itself: the picture
// holds what the separate copy writes, and out shares its planes. Where the host's channels overlap,
// or the render target's image is read after the run (here by a render output sink), the rows go
// through the copy and the render target keeps the frame.
TEST(VexaInternalImageHandler, ThePlanarHostPictureIsWrittenByTheChainItself) {
    if (!KorvaneTest::missingNodeTypes().empty()) GTEST_SKIP() << "needs every node plug-in";
    const int width = 100, height = 48, outWidth = 71, outHeight = 34;
    const std::vector<std::uint8_t> frame = KorvaneTest::sceneFrame(width, height);
    StartedHandler h;
    h.handler->setThreading(3);
    ASSERT_FALSE(h.handler->setup(Korvane::KorvaneDecoderSettings()).isError());
    const auto input = [&] {
        uint16_t* samples = h.handler->frameBuffer(static_cast<size_t>(width) * height);
        ASSERT_NE(samples, nullptr);
        ASSERT_FALSE(h.handler->unpack(reinterpret_cast<const uint32_t*>(frame.data() + 4096), samples, width, height)
                         .isError());
        ASSERT_FALSE(h.handler->setImageData(samples, width, height).isError());
    };
    Orvik::img<unsigned short> out;
    HostPicture separate("planar", outHeight, outWidth);
    input();
    ASSERT_FALSE(h.handler->process(out).isError());
    ASSERT_FALSE(h.handler->copyImageData(out, separate.image).isError());
    // The samples of the three channels as the picture holds them.
    const auto samplesOf = [&](const Korvane::RgbImageData& image) {
        std::vector<unsigned short> v;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < outHeight; ++r)
                for (int x = 0; x < outWidth; ++x) v.push_back(image.pix(c, r, x));
        return v;
    };
    const std::vector<unsigned short> expected = samplesOf(separate.image);

    HostPicture planar("planar", outHeight, outWidth);
    input();
    ASSERT_FALSE(h.handler->process(out, planar.image).isError());
    EXPECT_TRUE(samplesOf(planar.image) == expected);
    ASSERT_EQ(3, out.numPlanes());
    for (int c = 0; c < 3; ++c) EXPECT_EQ(planar.image.channelData(c).data, out[c].row(0)) << c;

    // Red and green rows take turns in one buffer: the rows of one channel lie among the other's.
    std::vector<unsigned short> shared(static_cast<size_t>(2 * outWidth) * outHeight, 0xABCD),
        blue(static_cast<size_t>(outWidth) * outHeight, 0xABCD);
    Korvane::RgbImageData turns;
    ASSERT_FALSE(turns
                     .map(Korvane::ChannelData(shared.data(), 1, 4 * outWidth),
                          Korvane::ChannelData(shared.data() + outWidth, 1, 4 * outWidth),
                          Korvane::ChannelData(blue.data(), 1, 2 * outWidth), outHeight, outWidth)
                     .isError());
    input();
    ASSERT_FALSE(h.handler->process(out, turns).isError());
    EXPECT_TRUE(samplesOf(turns) == expected);
    EXPECT_NE(blue.data(), out[2].row(0));

    RenderOutputSink outputs;
    std::vector<unsigned short> delivered;
    outputs.connect([&](RenderOutputSet* set) {
        ASSERT_EQ(1u, set->getOutputs().size());
        const auto* image = dynamic_cast<const ImageRenderOutput*>(set->getOutputs()[0].get());
        ASSERT_NE(nullptr, image);
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < outHeight; ++r)
                for (int x = 0; x < outWidth; ++x) delivered.push_back(image->getImage()[c](r, x));
    });
    h.handler->renderManager().getProcessor(0)->setRenderOutputSink(&outputs);
    HostPicture observed("planar", outHeight, outWidth);
    input();
    ASSERT_FALSE(h.handler->process(out, observed.image).isError());
    h.handler->renderManager().getProcessor(0)->setRenderOutputSink(nullptr);
    EXPECT_TRUE(samplesOf(observed.image) == expected);
    EXPECT_TRUE(delivered == expected);
}

// What the separate copy refuses is refused as before, after the run: a picture of another size.
TEST(VexaInternalImageHandler, ProcessIntoAPictureOfAnotherSizeIsRefused) {
    if (!KorvaneTest::missingNodeTypes().empty()) GTEST_SKIP() << "needs every node plug-in";
    const std::vector<std::uint8_t> frame = KorvaneTest::sceneFrame(96, 48);
    StartedHandler h;
    h.handler->setThreading(2);
    ASSERT_FALSE(h.handler->setup(Korvane::KorvaneDecoderSettings()).isError());
    uint16_t* samples = h.handler->frameBuffer(96 * 48);
    ASSERT_NE(samples, nullptr);
    ASSERT_FALSE(h.handler->unpack(reinterpret_cast<const uint32_t*>(frame.data() + 4096), samples, 96, 48).isError());
    ASSERT_FALSE(h.handler->setImageData(samples, 96, 48).isError());
    HostPicture wrong("RGB", 34, 67);
    Orvik::img<unsigned short> out;
    EXPECT_STREQ("copyImageData: image size mismatch 68x34 != 67x34", h.handler->process(out, wrong.image).getMsg());
    EXPECT_FALSE(copiedInTheChain(*h.handler));
    EXPECT_TRUE(std::all_of(wrong.samples.begin(), wrong.samples.end(), [](unsigned short v) { return v == 0xABCD; }));
}
