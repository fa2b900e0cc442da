// Whole decodes from memory under named settings: "default" is the library's own default
// (KorvaneDecoderSettings(): ITU709, video encoding, downscale 1.4), the others the settings hosts
// commonly choose beside it. Frames per second on one thread and on all cores, the share of each
// node in a frame and the memory over 200 decodes (both at the default).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <korvane/Korvane.h>

#include "api/frontend/VexaInternalImageHandler.h"
#include "bench/api/BenchFrames.h"
#include "engine/ProcessorIpGraph.h"
#include "foundation/parallel/ThreadPoolRegistry.h"

namespace {

using KorvaneBench::allCores;
using KorvaneBench::frame;
using KorvaneBench::peakMegabytes;
using KorvaneBench::residentMegabytes;

// The name ends up in the benchmark's registered name, so it has to be unique within the list for
// results to be told apart or picked with a filter.
struct NamedSettings {
    const char* name;
    Korvane::KorvaneDecoderSettings settings;
};

// Starts from the library's defaults and changes the colour space, the encoding and the downscale
// factor, so whatever else a named case measures is the same as in the default one.
Korvane::KorvaneDecoderSettings with(Korvane::ColorSpace space, Korvane::ColorEncoding encoding, double downscale) {
    Korvane::KorvaneDecoderSettings s;
    s.setColorSpace(space);
    s.setColorEncoding(encoding);
    s.setDownsamplingSetting(downscale, 1.0, 100);
    return s;
}

// The default downscale is left in place, so this case measures the proxy on top of it, not a
// proxy of the full-size picture.
Korvane::KorvaneDecoderSettings halfSizeProxy() {
    Korvane::KorvaneDecoderSettings s;
    s.setProxyMode(true);
    s.setProxyFactor(2);
    return s;
}

Korvane::KorvaneDecoderSettings cameraDebayer() {
    Korvane::KorvaneDecoderSettings s;
    s.setDeBayeringMode(Korvane::Camera);
    return s;
}

// The list is a function-local static because the registration at the end of the file runs during
// static initialization: it is built on first use, and the references handed out stay valid
// afterwards.
const std::vector<NamedSettings>& namedSettings() {
    static const std::vector<NamedSettings> all = {
        {"default", Korvane::KorvaneDecoderSettings()},
        {"itu709_video_full_size", with(Korvane::ITU709, Korvane::Video, 1.0)},
        {"p3_video_full_size", with(Korvane::P3, Korvane::Video, 1.0)},
        {"wide_gamut_log_full_size", with(Korvane::WideGamut, Korvane::Cevra, 1.0)},
        {"camera_native_log_full_size", with(Korvane::CameraNative, Korvane::Cevra, 1.0)},
        {"camera_debayer", cameraDebayer()},
        {"half_size_proxy", halfSizeProxy()},
    };
    return all;
}

// Relies on the entry named "default" staying first in the list; node shares and memory figures
// are both taken with it.
const Korvane::KorvaneDecoderSettings& defaultSettings() { return namedSettings().front().settings; }

// args: width, height, threads (0: all cores)
void BM_Decode(benchmark::State& state, const Korvane::KorvaneDecoderSettings& settings) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const int threads = state.range(2) == 0 ? allCores() : static_cast<int>(state.range(2));
    // Fetched before the loop, since the first call for a size builds the scene and that must not
    // count as decoding time.
    const std::vector<std::uint8_t>& f = frame(width, height);
    Korvane::KorvaneImageDecoder decoder;
    decoder.setNumCpus(threads);
    if (decoder.setup(settings).isError()) {
        state.SkipWithError("setup failed");
        return;
    }
    Korvane::RgbImageData image;
    for (auto _ : state) {
        const Korvane::ErrorValue err = decoder.read(image, f.data(), f.size());
        if (err.isError()) {
            state.SkipWithError(err.getMsg());
            return;
        }
        // Uses a pixel of the result, so the compiler cannot treat the decoded picture as
        // unneeded.
        benchmark::DoNotOptimize(image.pix(0, 0, 0));
    }
    // A rate counter is divided by the elapsed time, which is wall time here because of
    // UseRealTime: 50 iterations in 2 s give 25 fps.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["threads"] = threads;
}

// The share of each node in the time of the graph run (the engine's own per-node times), the
// unpacking and the copy; same steps as a decode.
void BM_NodeShares(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const int threads = state.range(2) == 0 ? allCores() : static_cast<int>(state.range(2));
    const std::vector<std::uint8_t>& f = frame(width, height);
    std::map<std::string, double> seconds;
    double total = 0.0;
    {
        // The inner scope destroys the handler before the thread pool user is removed below.
        KorvanePrivate::VexaInternalImageHandler handler;
        handler.initRenderingEngine();
        handler.setThreading(threads);
        if (handler.setup(defaultSettings()).isError()) {
            // No return here: control must still reach removeUser, and the total left at zero then
            // ends the function before any counter is written.
            state.SkipWithError("setup failed");
        } else {
            std::vector<std::uint16_t> samples(static_cast<size_t>(width) * height);
            Korvane::RgbImageData image;
            for (auto _ : state) {
                auto t0 = std::chrono::steady_clock::now();
                handler.unpack(reinterpret_cast<const uint32_t*>(f.data() + 4096), samples.data(), width, height);
                auto t1 = std::chrono::steady_clock::now();
                handler.setImageData(samples.data(), width, height);
                Orvik::img<unsigned short> out;
                handler.process(out);
                auto t2 = std::chrono::steady_clock::now();
                // Copying as a step of its own, apart from process, lets the copy be timed
                // separately from the graph.
                handler.copyImageData(out, image);
                auto t3 = std::chrono::steady_clock::now();
                seconds["unpack"] += std::chrono::duration<double>(t1 - t0).count();
                seconds["copy"] += std::chrono::duration<double>(t3 - t2).count();
                // Read after process, once per frame, and summed by name, so nodes that share a
                // name share one counter.
                for (const Graph::NodeTime& n : handler.renderManager().getProcessor(0)->getGraph().getNodeTimes())
                    seconds[n.node] += n.time;
                // The whole span also holds setImageData and the graph's work between nodes, which
                // get no row. With 2 ms unpacking, 1 ms copying and 15 ms in nodes out of 20 ms,
                // the counters read 10, 5 and 75 and add up to 90, not 100.
                total += std::chrono::duration<double>(t3 - t0).count();
            }
        }
    }
    ThreadPoolRegistry::removeUser();
    if (total <= 0.0) return;
    for (const auto& s : seconds) state.counters[s.first + " %"] = 100.0 * s.second / total;
}

// 200 decodes: resident memory after the first, after 50 (the pools and the threads' heaps have
// grown to their working size by then) and after all 200, and the process's peak.
void BM_Memory200(benchmark::State& state) {
    // Made before the decoder, so the raw frame's roughly 7 MB are already part of the first
    // resident figure and do not show up as growth.
    const std::vector<std::uint8_t>& f = frame(2880, 1620);
    for (auto _ : state) {
        Korvane::KorvaneImageDecoder decoder;
        decoder.setNumCpus(allCores());
        decoder.setup(defaultSettings());
        Korvane::RgbImageData image;
        double after1 = 0.0, after50 = 0.0;
        for (int i = 0; i < 200; ++i) {
            if (decoder.read(image, f.data(), f.size()).isError()) {
                state.SkipWithError("decode failed");
                return;
            }
            if (i == 0) after1 = residentMegabytes();
            // The index counts from zero, so 49 is the fiftieth decode.
            if (i == 49) after50 = residentMegabytes();
        }
        const double after200 = residentMegabytes();
        state.counters["rss_after_1_MB"] = after1;
        state.counters["rss_after_50_MB"] = after50;
        state.counters["rss_after_200_MB"] = after200;
        // Covers the last 150 decodes: 15 MB of growth would mean 0.1 MB a decode. It can be
        // negative if memory goes back to the system.
        state.counters["growth_50_to_200_MB"] = after200 - after50;
    }
    // The peak belongs to the whole process, so benchmarks run earlier can have set it.
    state.counters["peak_MB"] = peakMegabytes();
}

}  // namespace

// BM_Decode/<settings name>/width/height/threads
const bool kDecodesRegistered = [] {
    // Seven settings with four argument sets each give 28 benchmarks. They must be registered
    // before the benchmark main runs, hence the initializer of a namespace-scope constant.
    for (const NamedSettings& named : namedSettings())
        benchmark::RegisterBenchmark((std::string("BM_Decode/") + named.name).c_str(), BM_Decode, named.settings)
            ->Args({2880, 1620, 1})
            ->Args({2880, 1620, 0})
            ->Args({4448, 3096, 1})
            ->Args({4448, 3096, 0})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    return true;
}();
BENCHMARK(BM_NodeShares)->Args({2880, 1620, 1})->Args({2880, 1620, 0})->Args({4448, 3096, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
// One iteration, because the body already loops over its 200 decodes; further ones would overwrite
// the counters and start from a process that has already grown.
BENCHMARK(BM_Memory200)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
