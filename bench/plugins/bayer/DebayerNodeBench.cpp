// The CPU debayer node's process on 2880 x 1620 and 4448 x 3096 frames of 12-bit samples, for every
// method, on one thread and on all cores; and, for the stripe methods 0 to 2, the kernel alone on the
// same stripes (stripe images filled with the timer paused), which is what the node's own work is
// measured against. The node never writes its input, so every frame sees the same mosaic.

#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "foundation/MemoryManager.h"
#include "foundation/parallel/GenericParallelProcessor.h"
#include "foundation/parallel/StripePartition.h"
#include "nodegraph/NodeImgProcRoot.h"
#include "plugins/bayer/debayer/NodeImgProcDeBayering.h"
#include "plugins/bayer/kernels/DeBayer.h"

namespace {

using Image = Orvik::img<unsigned short>;
// The nodes are given the address of this allocator, so it must outlive them; namespace scope
// ensures that.
const Vexa::Memory::StandardMemAllocator kHeap;
// Shared by the mosaic, the nodes and the stripe images, so the node runs and the bare kernel runs
// work on images of the same layout.
Orvik::ImgAlignment engineAlignment() { return Orvik::ImgAlignment(64, 16, 0, 8, 1); }

// The position is the method number passed as range(0). The first three entries must stay in step
// with the switch in KernelStripes, and the length, 15, with the loop in nodeArgs.
const char* const kMethods[] = {"K30",           "NearestRel",      "NearestRelFast",  "NearestRel-12bit-orig",
                                "Bilinear",      "Separate",        "AMC-VEXA-1A",     "AMC-VEXA-1B",
                                "AMC-VEXA-mix-1A", "AMC-VEXA-mix-1B", "AMC-VEXA-mix-1C", "AMC-VEXA-sharp",
                                "AMC-VEXA-hw",   "HighSpeedA",      "VerySimple"};

// The standard lets hardware_concurrency return 0 when the count is unknown; that becomes one
// thread.
int allCores() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}

Image makeMosaic(int rows, int cols) {
    Image image(1, rows, cols, engineAlignment(), kHeap);
    uint32_t state = 12345;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            state = state * 1664525u + 1013904223u;
            // At y = 0, x = 64 the checkerboard gives 2048 and the gradient 448, so the sample is
            // 2496 plus noise of 0 to 255. The largest possible sum is 2048 + 1023 + 255 = 3326,
            // within 12 bits.
            const int ramp = ((x / 64 + y / 48) % 2) * 2048 + (x * 7 + y * 3) % 1024;
            image[0](y, x) = static_cast<unsigned short>((ramp + (state >> 24)) % 4096);
        }
    return image;
}

// Upstream end of the benchmark's graph: the image is put on output port 0 once, in the
// constructor, and process does nothing, so the source adds no work per frame.
class Source : public NodeImgProcRootMonadic {
public:
    explicit Source(const Image& image)
        : NodeImgProcRootMonadic(ElementIdHashedString("Source", "src"), engineAlignment(), &kHeap) {
        getOutPortAt(0)->setImage(image);
    }
    void process(NodePortOut*, FrameInfo*) override {}
    void onInputManagerSet() override {}
    bool hasNewInput() override { return false; }
    NodePortOutImg& out() { return *getOutPortAt(0); }
};

// Decodes range(1) for both benchmarks; any value other than 0 selects the large frame.
void setSize(benchmark::State& state, int& rows, int& cols) {
    rows = state.range(1) == 0 ? 1620 : 3096;
    cols = state.range(1) == 0 ? 2880 : 4448;
}

// range(0): method number, range(1): 0 small / 1 large frame, range(2): threads (0 = all cores).
void BM_DebayerNode(benchmark::State& state) {
    int rows = 0, cols = 0;
    setSize(state, rows, cols);
    const int method = static_cast<int>(state.range(0));
    const int threads = state.range(2) == 0 ? allCores() : static_cast<int>(state.range(2));
    const Image input = makeMosaic(rows, cols);
    Source source(input);
    NodeImgProcDeBayering node(ElementIdHashedString("debayering", "db"), engineAlignment(), &kHeap);
    // Both settings are sent before the first process call, so the warm-up frames already run with
    // the method and thread count that are measured.
    node.receiveMsg(NodeMessage("DebayerMethod", std::string(kMethods[method])));
    node.receiveMsg(NodeMessage("setNumCpuThreads", threads));
    // The source is declared before the node, so it is destroyed after it and the connected port
    // stays valid for the node's whole life.
    node.inPort().connect(&source.out());
    // Steady state: the node's two output buffers and its working images exist after two frames.
    node.process(nullptr, nullptr);
    node.process(nullptr, nullptr);
    for (auto _ : state) {
        node.process(nullptr, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string(kMethods[method]) + " " + std::to_string(threads) + "t");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * rows * cols);
}

// The kernel of methods 0 to 2 on the stripes the node cuts (overlap 4, alignment 2), the stripes
// already copied in: the yardstick of the node's own cost.
class KernelStripes : public GenericParallelProcessor {
public:
    // The index selects one stripe, and each call changes only that stripe's image, while the
    // kernel object is shared by all threads. An image without planes marks a stripe that received
    // no rows.
    ErrorValue processThread(int index) override {
        Image& s = stripes[static_cast<size_t>(index)];
        if (s.numPlanes() == 0)
            return ErrorValue();
        switch (method) {
        case 0: return kernel.DebayerK30(s, 128, false);
        case 1: return kernel.DebayerNearestRel(s, 128);
        default: return kernel.DebayerNearestRelFast(s, 128);
        }
    }
    DeBayer<16> kernel;
    // Needs one entry per thread before run is called, because processThread indexes it without a
    // range check.
    std::vector<Image> stripes;
    int method = 0;
};

void BM_KernelOnStripes(benchmark::State& state) {
    int rows = 0, cols = 0;
    setSize(state, rows, cols);
    const int method = static_cast<int>(state.range(0));
    const int threads = state.range(2) == 0 ? allCores() : static_cast<int>(state.range(2));
    const Image mosaic = makeMosaic(rows, cols);
    StripePartition partition;
    // Alignment and overlap are both even, which preserves the Bayer phase: a stripe with firstRow
    // 810 and 4 rows of context starts at mosaic row 806, again an even row.
    partition.partition(rows, threads, 4, 2);
    KernelStripes p;
    p.method = method;
    p.setNumThreads(threads);
    p.applyThreadingModel(GenericParallelProcessor::kModelPthreadPool);
    p.stripes.resize(static_cast<size_t>(threads));
    // Untouched masters of the stripes. The kernels overwrite their input, so p.stripes is
    // restored from these before each run.
    std::vector<Image> filled(static_cast<size_t>(threads));
    for (int i = 0; i < threads; ++i) {
        const Stripe& s = partition.stripes()[static_cast<size_t>(i)];
        // Skipping leaves both images of this index without planes, which the refill loop and
        // processThread each test for.
        if (s.numRows == 0)
            continue;
        const int n = s.overlapBefore + s.numRows + s.overlapAfter;
        filled[static_cast<size_t>(i)] = Image(3, n, cols, engineAlignment(), kHeap);
        p.stripes[static_cast<size_t>(i)] = Image(3, n, cols, engineAlignment(), kHeap);
        // The same mosaic goes into all three planes, as the in-place kernels need. Image row
        // overlapBefore corresponds to mosaic row firstRow. Multiplying by 16 moves the 12-bit
        // samples into the 16-bit range of DeBayer<16>: 4095 becomes 65520, which still fits.
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < n; ++r)
                for (int x = 0; x < cols; ++x)
                    filled[static_cast<size_t>(i)][c](r, x) =
                        static_cast<unsigned short>(mosaic[0](s.firstRow - s.overlapBefore + r, x) * 16);
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < threads; ++i)
            if (filled[static_cast<size_t>(i)].numPlanes() > 0)
                for (int c = 0; c < 3; ++c)
                    Orvik::matcopy(p.stripes[static_cast<size_t>(i)][c], filled[static_cast<size_t>(i)][c]);
        state.ResumeTiming();
        // Only this call is timed, so the result includes handing the stripes to the threads as
        // well as the kernel itself.
        p.run();
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string(kMethods[method]) + " kernel " + std::to_string(threads) + "t");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * rows * cols);
}

// Registers 2 x 15 x 2 = 60 cases. A method bound above the length of kMethods would read past the
// end of that array.
void nodeArgs(benchmark::internal::Benchmark* b) {
    for (int size = 0; size < 2; ++size)
        for (int method = 0; method < 15; ++method)
            for (const int threads : {1, 0})
                b->Args({method, size, threads});
}

// The bound of 3 matters: a higher method number would fall into the default branch of
// processThread and time DebayerNearestRelFast under another method's label.
void kernelArgs(benchmark::internal::Benchmark* b) {
    for (int size = 0; size < 2; ++size)
        for (int method = 0; method < 3; ++method)
            for (const int threads : {1, 0})
                b->Args({method, size, threads});
}

} // namespace

// Wall-clock time is used because the CPU time of the main thread would leave out work done on the
// pool's threads.
BENCHMARK(BM_DebayerNode)->Apply(nodeArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KernelOnStripes)->Apply(kernelArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
