// The work around the graph of one frame, phase by phase as KorvaneImageDecoder::read does it:
// the handler's frame buffer, the unpack, the hand-over to the input node, the graph run and the
// copy into the host's interleaved 16-bit RGB image. Each phase's milliseconds and the pages it
// touched for the first time (minor faults: fresh memory the system zeroes) are given per frame.
//
// Between frames the calling thread is away for a while (idle_us, as a host that reads the next
// frame from disk), so that the workers of the pool are asleep when the frame starts, as they are
// in a real clip.
#include <chrono>
#include <thread>

#include <benchmark/benchmark.h>

#include <korvane/Korvane.h>

#include "api/frontend/VexaInternalImageHandler.h"
#include "bench/api/BenchFrames.h"
#include "foundation/parallel/ThreadPoolRegistry.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kHeaderBytes = 4096;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

struct Phase {
    double seconds = 0.0;
    long faults = 0;
};

// args: width, height, threads (0: all cores), factor in hundredths (0: the default), idle_us.
void BM_ReadPath(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const int threads = state.range(2) == 0 ? KorvaneBench::allCores() : static_cast<int>(state.range(2));
    const double factor = static_cast<double>(state.range(3)) / 100.0;
    const auto idle = std::chrono::microseconds(state.range(4));
    const std::vector<std::uint8_t>& f = KorvaneBench::frame(width, height);
    const uint32_t* packed = reinterpret_cast<const uint32_t*>(f.data() + kHeaderBytes);
    const size_t samples = static_cast<size_t>(width) * height;
    Phase unpack, input, graph, copy;
    {
        KorvanePrivate::VexaInternalImageHandler handler;
        handler.initRenderingEngine();
        handler.setThreading(threads);
        Korvane::KorvaneDecoderSettings settings;
        if (factor > 0.0) settings.setDownsamplingSetting(factor, 1.0, 100);
        Korvane::RgbImageData image;
        bool ok = !handler.setup(settings).isError();
        int w = 0, h = 0;
        Korvane::KorvaneImageDecoder sizes(settings);
        ok = ok && !sizes.getFinalDimensions(width, height, w, h).isError() &&
             !image.allocInterleavedImage(h, w, "RGB", 0).isError();
        auto frameOnce = [&](bool timed) {
            const long f0 = KorvaneBench::minorFaults();
            const Clock::time_point t0 = Clock::now();
            std::uint16_t* buffer = handler.frameBuffer(samples);
            Korvane::ErrorValue err = buffer == nullptr ? Korvane::ErrorValue("no frame buffer")
                                                        : handler.unpack(packed, buffer, width, height);
            const long f1 = KorvaneBench::minorFaults();
            const Clock::time_point t1 = Clock::now();
            if (!err.isError()) err = handler.setImageData(buffer, width, height);
            const long f2 = KorvaneBench::minorFaults();
            const Clock::time_point t2 = Clock::now();
            Orvik::img<unsigned short> out;
            if (!err.isError()) err = handler.process(out);
            const long f3 = KorvaneBench::minorFaults();
            const Clock::time_point t3 = Clock::now();
            if (!err.isError()) err = handler.copyImageData(out, image);
            const long f4 = KorvaneBench::minorFaults();
            const Clock::time_point t4 = Clock::now();
            if (timed) {
                unpack.seconds += seconds(t0, t1), unpack.faults += f1 - f0;
                input.seconds += seconds(t1, t2), input.faults += f2 - f1;
                graph.seconds += seconds(t2, t3), graph.faults += f3 - f2;
                copy.seconds += seconds(t3, t4), copy.faults += f4 - f3;
                state.SetIterationTime(seconds(t0, t4));
            }
            return !err.isError();
        };
        // One frame to bring pools and tables to their working size.
        ok = ok && frameOnce(false);
        if (!ok) state.SkipWithError("set-up or first frame failed");
        for (auto _ : state) {
            if (!ok) break;
            std::this_thread::sleep_for(idle);
            if (!frameOnce(true)) {
                state.SkipWithError("decode failed");
                break;
            }
        }
    }
    ThreadPoolRegistry::removeUser();
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["threads"] = threads;
    const std::pair<const char*, const Phase*> phases[] = {
        {"unpack", &unpack}, {"input", &input}, {"graph", &graph}, {"copy", &copy}};
    for (const auto& p : phases) {
        state.counters[std::string(p.first) + "_ms"] = 1e3 * p.second->seconds / n;
        state.counters[std::string(p.first) + "_faults"] = static_cast<double>(p.second->faults) / n;
    }
}

}  // namespace

BENCHMARK(BM_ReadPath)
    ->ArgNames({"w", "h", "threads", "factor", "idle_us"})
    ->Args({2880, 1620, 1, 0, 2000})
    ->Args({2880, 1620, 0, 0, 2000})
    ->Args({2880, 1620, 0, 100, 2000})
    ->Args({4448, 3096, 1, 0, 2000})
    ->Args({4448, 3096, 0, 0, 2000})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
