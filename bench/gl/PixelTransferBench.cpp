// Transfer overhead of the OpenGL layer: one 2880 x 1620 RGB frame of 16-bit samples written into
// a texture and read back through the texture's pixel buffers, against a memcpy of the same bytes.
// On llvmpipe (a software renderer) the ratio to memcpy is the layer's and the driver's copying
// cost, not a GPU's speed. LP_NUM_THREADS sets llvmpipe's thread count.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gl/CtxThread.h"
#include "gl/EglContextManager.h"
#include "gl/PixelTransfer.h"
#include "gl/Texture.h"

namespace {

constexpr int kWidth = 2880;
constexpr int kHeight = 1620;
// 2880 x 1620 x 3 samples x 2 bytes = 27,993,600 bytes. The product starts from a std::size_t, so
// it is not computed in int. The buffers below hold kBytes / 2 = 13,996,800 samples.
constexpr std::size_t kBytes = std::size_t{kWidth} * kHeight * 3 * sizeof(std::uint16_t);

// Nothing here starts this thread, so work() stays empty. The object is only the handle under
// which requestContext() and makeCurrent() are called from the benchmark thread.
class BenchThread : public kelmoCtxThread {
public:
    using kelmoCtxThread::kelmoCtxThread;
    void work() override {}
};

// One context for the whole run, current on the benchmark thread.
struct Gl {
    // The order of these members matters: source takes the manager's address and thread takes the
    // source's. Destruction runs in reverse, so the texture goes while the thread, source and
    // manager still exist.
    EglContextManager manager;
    GlContextSource source{&manager};
    BenchThread thread{&source};
    std::string error;
    std::unique_ptr<kelmo::Texture> texture;
    std::vector<std::uint16_t> frame;
    std::vector<std::uint16_t> back;

    Gl() : frame(kBytes / 2), back(kBytes / 2) {
        for (std::size_t i = 0; i < frame.size(); ++i) {
            // The multiplication binds before the shift, so each sample is bits 16 to 31 of the
            // product: indices 0, 1 and 2 give 0, 40503 and 15470. Neighbouring samples differ, so
            // shifted or swapped data shows up when the frame is compared after a round trip.
            frame[i] = static_cast<std::uint16_t>(i * 2654435761u >> 16);
        }
        // A texture can only be created with a context current, hence the order request, make
        // current, create. The first failure skips the remaining steps and its message is the one
        // kept.
        ErrorValue err = manager.requestContext(&thread);
        if (!err.isError()) {
            err = manager.makeCurrent(&thread);
        }
        if (!err.isError()) {
            texture.reset(new kelmo::Texture(&source));
            err = texture->create(kWidth, kHeight, 3, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST,
                                  GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
        }
        // ready() takes an empty string as success, so this relies on an ErrorValue without an
        // error having an empty message.
        error = err.getMsg();
    }
};

// Built on the first call, which ready() makes before any timed loop. The context becomes current
// on the calling thread, so later callers have to run on that same thread. The memcpy benchmarks
// never come here and run without OpenGL.
Gl& gl() {
    static Gl instance;
    return instance;
}

// Writes the whole frame through one map/unmap pair, both with the same mode. The pointer may be
// used only between the two calls, and after a failed map there is nothing to unmap.
bool upload(Gl& g) {
    void* mapped = nullptr;
    if (kelmoPixelTransfer::map(*g.texture, &mapped, kelmoPixelTransfer::WRITE).isError()) {
        return false;
    }
    std::memcpy(mapped, g.frame.data(), kBytes);
    return !kelmoPixelTransfer::unmap(*g.texture, kelmoPixelTransfer::WRITE).isError();
}

bool readBack(Gl& g) {
    void* mapped = nullptr;
    if (kelmoPixelTransfer::map(*g.texture, &mapped, kelmoPixelTransfer::READ).isError()) {
        return false;
    }
    // Copied as one block, so the mapped memory has to hold all kBytes with no gaps between rows.
    std::memcpy(g.back.data(), mapped, kBytes);
    return !kelmoPixelTransfer::unmap(*g.texture, kelmoPixelTransfer::READ).isError();
}

bool ready(benchmark::State& state) {
    if (!gl().error.empty()) {
        state.SkipWithError(("no OpenGL context: " + gl().error).c_str());
        return false;
    }
    return true;
}

void BM_Memcpy(benchmark::State& state) {
    // Constructing the vectors writes every element, so first-touch page faults fall outside the
    // timing.
    std::vector<std::uint16_t> src(kBytes / 2, 1);
    std::vector<std::uint16_t> dst(kBytes / 2);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), kBytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

// Both copies of a round trip, for comparison with the round trip below.
void BM_MemcpyTwice(benchmark::State& state) {
    std::vector<std::uint16_t> src(kBytes / 2, 1);
    std::vector<std::uint16_t> mid(kBytes / 2);
    std::vector<std::uint16_t> dst(kBytes / 2);
    for (auto _ : state) {
        // The second copy reads what the first has just written, as a read-back follows an upload,
        // and both count towards the bytes processed.
        std::memcpy(mid.data(), src.data(), kBytes);
        std::memcpy(dst.data(), mid.data(), kBytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes * 2));
}

void BM_UploadThroughPixelBuffer(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    for (auto _ : state) {
        if (!upload(gl())) {
            state.SkipWithError("upload failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

void BM_ReadBackThroughPixelBuffer(benchmark::State& state) {
    // One untimed upload gives the texture known contents, so the result does not depend on which
    // benchmark ran earlier.
    if (!ready(state) || !upload(gl())) {
        return;
    }
    for (auto _ : state) {
        if (!readBack(gl())) {
            state.SkipWithError("read-back failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

void BM_UploadAndReadBack(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    for (auto _ : state) {
        if (!upload(gl()) || !readBack(gl())) {
            state.SkipWithError("round trip failed");
            break;
        }
    }
    // Checked once after the loop, so the comparison is not timed; it covers what the last
    // read-back left in back.
    if (gl().back != gl().frame) {
        state.SkipWithError("the frame did not come back unchanged");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes * 2));
}

// Direct upload from client memory (setData), without a pixel buffer.
void BM_UploadDirect(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    for (auto _ : state) {
        if (gl().texture->setData(gl().frame.data()).isError()) {
            state.SkipWithError("upload failed");
            break;
        }
        // Blocks until OpenGL has completed the upload, so each iteration is charged for its own
        // transfer rather than just for issuing it.
        glFinish();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

} // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyTwice)->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall-clock time is used because a driver may do its work on other threads, which the calling
// thread's CPU time would miss. The memcpy baselines use the same clock to stay comparable.
BENCHMARK(BM_UploadThroughPixelBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadBackThroughPixelBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UploadAndReadBack)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UploadDirect)->Unit(benchmark::kMillisecond)->UseRealTime();
