// What a frame costs the engine besides its nodes: the handler's graph run (messages, order, the
// nodes' bookkeeping, releases) minus the per-node times the graph records, at the library's default
// settings. A small frame keeps the nodes' own work small beside it; the large one is the size the
// frame-chain benchmark measures.
#include <chrono>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "api/frontend/VexaInternalImageHandler.h"
#include "bench/api/BenchFrames.h"
#include "engine/ProcessorIpGraph.h"
#include "foundation/parallel/ThreadPoolRegistry.h"

namespace {

// args: width, height, threads (0: all cores). Counters: microseconds per frame outside the nodes
// and in them.
void BM_GraphOwnWork(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const int threads = state.range(2) == 0 ? KorvaneBench::allCores() : static_cast<int>(state.range(2));
    const std::vector<std::uint8_t>& f = KorvaneBench::frame(width, height);
    double own = 0.0, nodes = 0.0;
    {
        KorvanePrivate::VexaInternalImageHandler handler;
        handler.initRenderingEngine();
        handler.setThreading(threads);
        if (handler.setup(Korvane::KorvaneDecoderSettings()).isError()) {
            state.SkipWithError("setup failed");
        } else {
            std::vector<std::uint16_t> samples(static_cast<size_t>(width) * height);
            const Graph& graph = handler.renderManager().getProcessor(0)->getGraph();
            for (auto _ : state) {
                handler.unpack(reinterpret_cast<const uint32_t*>(f.data() + 4096), samples.data(), width, height);
                handler.setImageData(samples.data(), width, height);
                Orvik::img<unsigned short> out;
                const auto t0 = std::chrono::steady_clock::now();
                handler.process(out);
                const auto t1 = std::chrono::steady_clock::now();
                double inNodes = 0.0;
                for (const Graph::NodeTime& n : graph.getNodeTimes()) inNodes += n.time;
                own += std::chrono::duration<double>(t1 - t0).count() - inNodes;
                nodes += inNodes;
            }
        }
    }
    ThreadPoolRegistry::removeUser();
    const double frames = static_cast<double>(state.iterations());
    if (frames <= 0.0) return;
    state.counters["own_us"] = 1e6 * own / frames;
    state.counters["nodes_us"] = 1e6 * nodes / frames;
}

}  // namespace

BENCHMARK(BM_GraphOwnWork)
    ->Args({256, 144, 1})
    ->Args({2880, 1620, 1})
    ->Args({2880, 1620, 0})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
