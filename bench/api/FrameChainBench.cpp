// A whole frame through the public decoder beside a plain OpenCV chain on the same frame (12-bit
// unpack, edge-aware 16-bit demosaic, a 3 x 3 colour transform, a 16-bit tone curve through a
// 65536-entry table, all on cv::parallel_for_), timed in the same iterations so that the ratio holds
// on a busy machine; each node's share of a frame and its speed-up from one thread to all cores; and
// what creating, using and destroying decoders costs in time and in resident memory.
//
// The development is the library's default settings (ITU709, Video, downscale 1.4) and the same at
// factor 1.0. Run the lifecycle case on its own (--benchmark_filter=Lifecycle) for the true memory
// figures: frames and pools of earlier cases are part of the process then.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <korvane/Korvane.h>

#ifdef KORVANE_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include "api/frontend/CopyImageData.h"
#include "api/frontend/VexaInternalImageHandler.h"
#include "bench/api/BenchFrames.h"
#include "engine/ProcessorIpGraph.h"
#include "foundation/parallel/ThreadPoolRegistry.h"

namespace {

using KorvaneBench::allCores;
using KorvaneBench::frame;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kHeaderBytes = 4096;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The library's defaults with a downscale factor; factor 0 keeps the default one.
Korvane::KorvaneDecoderSettings development(double factor) {
    Korvane::KorvaneDecoderSettings s;
    if (factor > 0.0) s.setDownsamplingSetting(factor, 1.0, 100);
    return s;
}

// Factor arguments are given in hundredths: 0 is the default (1.4), 100 is 1.0.
double factorOf(benchmark::State& state, int index) { return static_cast<double>(state.range(index)) / 100.0; }
int threadsOf(benchmark::State& state, int index) {
    return state.range(index) == 0 ? allCores() : static_cast<int>(state.range(index));
}

#ifdef KORVANE_HAVE_OPENCV
// The yardstick: what a host would write with OpenCV for a comparable development.
class OpenCvChain {
public:
    OpenCvChain(int width, int height) : mWidth(width), mHeight(height), mBayer(height, width, CV_16UC1) {
        // A camera-to-Rec.709-like matrix whose rows sum to 1, and a gamma-shaped tone curve.
        mMatrix = cv::Matx33f(1.62f, -0.48f, -0.14f, -0.19f, 1.37f, -0.18f, 0.02f, -0.41f, 1.39f);
        mCurve.resize(65536);
        for (int i = 0; i < 65536; ++i)
            mCurve[static_cast<size_t>(i)] = static_cast<std::uint16_t>(65535.0 * std::pow(i / 65535.0, 1.0 / 2.4) + 0.5);
    }

    void run(const std::uint8_t* packed) {
        unpack(packed);
        // Our mosaic has green at (0, 0) and red at (0, 1): OpenCV's BayerGB.
        cv::cvtColor(mBayer, mRgb, cv::COLOR_BayerGB2RGB_EA);
        cv::transform(mRgb, mMixed, mMatrix);
        const std::uint16_t* curve = mCurve.data();
        cv::Mat& mixed = mMixed;
        cv::parallel_for_(cv::Range(0, mHeight), [&](const cv::Range& rows) {
            for (int y = rows.start; y < rows.end; ++y) {
                std::uint16_t* p = mixed.ptr<std::uint16_t>(y);
                for (int x = 0; x < mWidth * 3; ++x) p[x] = curve[p[x]];
            }
        });
    }
    const cv::Mat& result() const { return mMixed; }

private:
    // Eight samples from every 12 bytes (the layout of rawformat/UnpackerKernels.h); rows hold whole
    // groups for the widths measured here.
    void unpack(const std::uint8_t* packed) {
        const int groupsPerRow = mWidth / 8;
        cv::parallel_for_(cv::Range(0, mHeight), [&](const cv::Range& rows) {
            for (int y = rows.start; y < rows.end; ++y) {
                const std::uint8_t* b = packed + static_cast<size_t>(y) * groupsPerRow * 12;
                std::uint16_t* p = mBayer.ptr<std::uint16_t>(y);
                for (int g = 0; g < groupsPerRow; ++g, b += 12, p += 8) {
                    p[0] = static_cast<std::uint16_t>((b[1] | b[2] << 8) & 0xFFF);
                    p[1] = static_cast<std::uint16_t>((b[2] | b[3] << 8) >> 4);
                    p[2] = static_cast<std::uint16_t>((b[6] | b[7] << 8) & 0xFFF);
                    p[3] = static_cast<std::uint16_t>((b[7] | b[0] << 8) >> 4);
                    p[4] = static_cast<std::uint16_t>((b[11] | b[4] << 8) & 0xFFF);
                    p[5] = static_cast<std::uint16_t>((b[4] | b[5] << 8) >> 4);
                    p[6] = static_cast<std::uint16_t>((b[8] | b[9] << 8) & 0xFFF);
                    p[7] = static_cast<std::uint16_t>((b[9] | b[10] << 8) >> 4);
                }
            }
        });
    }

    int mWidth, mHeight;
    cv::Mat mBayer, mRgb, mMixed;
    cv::Matx33f mMatrix;
    std::vector<std::uint16_t> mCurve;
};
#endif

// Frames developed before any timing; see BM_VersusChain.
constexpr int kWarmFrames = 2;

// args: width, height, threads (0: all cores), factor in hundredths (0: the default).
// Each iteration decodes through the public decoder, then runs the chain on the same frame; the
// reported time is ours, the counters give both and their ratio.
void BM_VersusChain(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const int threads = threadsOf(state, 2);
    const std::vector<std::uint8_t>& f = frame(width, height);
    Korvane::KorvaneImageDecoder decoder;
    decoder.setNumCpus(threads);
    if (decoder.setup(development(factorOf(state, 3))).isError()) {
        state.SkipWithError("setup failed");
        return;
    }
#ifdef KORVANE_HAVE_OPENCV
    cv::setNumThreads(threads);
    OpenCvChain chain(width, height);
#endif
    Korvane::RgbImageData image;
    // Two frames each before the timing: pools, tables and the host's picture reach their working
    // size, as they are for every frame of a clip after its first two (nodes that alternate between
    // two output images touch the second one in the second frame).
    for (int warm = 0; warm < kWarmFrames; ++warm) {
        if (decoder.read(image, f.data(), f.size()).isError()) {
            state.SkipWithError("decode failed");
            return;
        }
#ifdef KORVANE_HAVE_OPENCV
        chain.run(f.data() + kHeaderBytes);
#endif
    }
    double ours = 0.0, theirs = 0.0;
    long faults = 0;
    for (auto _ : state) {
        const long faults0 = KorvaneBench::minorFaults();
        const Clock::time_point t0 = Clock::now();
        const Korvane::ErrorValue err = decoder.read(image, f.data(), f.size());
        const Clock::time_point t1 = Clock::now();
        faults += KorvaneBench::minorFaults() - faults0;
        if (err.isError()) {
            state.SkipWithError(err.getMsg());
            break;
        }
        benchmark::DoNotOptimize(image.pix(0, 0, 0));
#ifdef KORVANE_HAVE_OPENCV
        chain.run(f.data() + kHeaderBytes);
        benchmark::DoNotOptimize(chain.result().data);
        theirs += seconds(t1, Clock::now());
#endif
        ours += seconds(t0, t1);
        state.SetIterationTime(seconds(t0, t1));
    }
#ifdef KORVANE_HAVE_OPENCV
    cv::setNumThreads(-1);
#endif
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["threads"] = threads;
    state.counters["ours_ms"] = 1e3 * ours / n;
    state.counters["fps"] = ours > 0.0 ? n / ours : 0.0;
    // Pages the decode touched for the first time: fresh memory is zeroed by the system, a cost no
    // node's own figure shows.
    state.counters["faults/frame"] = static_cast<double>(faults) / n;
    if (theirs > 0.0) {
        state.counters["chain_ms"] = 1e3 * theirs / n;
        state.counters["ours/chain"] = ours / theirs;
    }
}

// Accumulated seconds by row over the frames of one thread count.
struct Shares {
    std::map<std::string, double> rows;
    double total = 0.0;
    int frames = 0;
};

const char* const kUnpack = "unpack";
const char* const kGraph = "(no node) graph's own work";
const char* const kCopy = KorvanePrivate::HostImageRowSink::kTimeName;
const char* const kInput = "(no node) frame buffer and input";

// One frame as KorvaneImageDecoder::read develops it (the handler's frame buffer, unpack, input,
// graph run with the output copy), with the engine's per-node times of the run.
Korvane::ErrorValue developTimed(KorvanePrivate::VexaInternalImageHandler& handler, const std::vector<std::uint8_t>& f,
                                 int width, int height, Korvane::RgbImageData& image, Shares& shares) {
    const Clock::time_point t0 = Clock::now();
    std::uint16_t* samples = handler.frameBuffer(static_cast<size_t>(width) * height);
    const Clock::time_point t1 = Clock::now();
    if (samples == nullptr) return Korvane::ErrorValue("no frame buffer");
    Korvane::ErrorValue err = handler.unpack(reinterpret_cast<const uint32_t*>(f.data() + kHeaderBytes), samples,
                                             width, height);
    const Clock::time_point t2 = Clock::now();
    if (!err.isError()) err = handler.setImageData(samples, width, height);
    const Clock::time_point t3 = Clock::now();
    // The copy into the host's image runs inside the graph's last row chain and reaches the node
    // times under the copy's own row name; a graph that ends in no chain copies after its run, and
    // that copy then counts with the graph's own work.
    Orvik::img<unsigned short> out;
    if (!err.isError()) err = handler.process(out, image);
    const Clock::time_point t4 = Clock::now();
    out = Orvik::img<unsigned short>();
    const Clock::time_point t5 = Clock::now();
    if (err.isError()) return err;

    double inNodes = 0.0;
    for (const Graph::NodeTime& n : handler.renderManager().getProcessor(0)->getGraph().getNodeTimes()) {
        shares.rows[n.node] += n.time;
        inNodes += n.time;
    }
    shares.rows[kUnpack] += seconds(t1, t2);
    shares.rows[kInput] += seconds(t0, t1) + seconds(t2, t3);
    shares.rows[kGraph] += seconds(t3, t4) - inNodes;
    shares.rows[kCopy] += seconds(t4, t5);
    shares.total += seconds(t0, t5);
    ++shares.frames;
    return err;
}

// args: width, height, factor in hundredths (0: the default).
// Frames alternate between a one-thread and an all-core handler; the table gives every node's share
// of an all-core frame, its milliseconds on both and its speed-up, and the rows that belong to no
// node. The counters repeat the all-core shares.
void BM_NodeShares(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const double factor = factorOf(state, 2);
    const int cores = allCores();
    const std::vector<std::uint8_t>& f = frame(width, height);
    Shares one, all;
    {
        KorvanePrivate::VexaInternalImageHandler single, multi;
        single.initRenderingEngine();
        multi.initRenderingEngine();
        single.setThreading(1);
        multi.setThreading(cores);
        if (single.setup(development(factor)).isError() || multi.setup(development(factor)).isError()) {
            state.SkipWithError("setup failed");
        } else {
            Korvane::RgbImageData image1, imageAll;
            // Two frames each to reach the working size of pools, tables and alternating outputs.
            Shares warm;
            for (int w = 0; w < kWarmFrames; ++w) {
                developTimed(single, f, width, height, image1, warm);
                developTimed(multi, f, width, height, imageAll, warm);
            }
            for (auto _ : state) {
                Korvane::ErrorValue err = developTimed(single, f, width, height, image1, one);
                if (!err.isError()) err = developTimed(multi, f, width, height, imageAll, all);
                if (err.isError()) {
                    state.SkipWithError(err.getMsg());
                    break;
                }
            }
        }
    }
    ThreadPoolRegistry::removeUser();
    ThreadPoolRegistry::removeUser();
    if (one.frames == 0 || all.frames == 0) return;

    std::printf("\n%dx%d, factor %.2f, %d frames: share of a frame on %d cores, ms on 1 thread and on %d, speed-up\n",
                width, height, factor > 0.0 ? factor : 1.4, all.frames, cores, cores);
    std::printf("  %-52s %7s %9s %9s %8s\n", "", "share", "ms 1", "ms all", "speed-up");
    std::vector<std::pair<double, std::string>> order;
    for (const auto& row : all.rows) order.emplace_back(-row.second, row.first);
    std::sort(order.begin(), order.end());
    double noNode = 0.0, noNodeOne = 0.0;
    for (const auto& o : order) {
        const std::string& name = o.second;
        const double a = all.rows[name] / all.frames, s = one.rows[name] / one.frames;
        if (name.compare(0, 9, "(no node)") == 0) {
            noNode += a;
            noNodeOne += s;
        }
        std::printf("  %-52s %6.1f%% %9.2f %9.2f %7.1fx\n", name.c_str(), 100.0 * a / (all.total / all.frames),
                    1e3 * s, 1e3 * a, a > 0.0 ? s / a : 0.0);
        state.counters[name + " %"] = 100.0 * all.rows[name] / all.total;
    }
    const double totalAll = all.total / all.frames, totalOne = one.total / one.frames;
    std::printf("  %-52s %6.1f%% %9.2f %9.2f %7.1fx\n", "(no node) together", 100.0 * noNode / totalAll,
                1e3 * noNodeOne, 1e3 * noNode, noNode > 0.0 ? noNodeOne / noNode : 0.0);
    std::printf("  %-52s %6.1f%% %9.2f %9.2f %7.1fx\n", "frame", 100.0, 1e3 * totalOne, 1e3 * totalAll,
                totalOne / totalAll);
    std::fflush(stdout);
    state.counters["frame_ms_1"] = 1e3 * totalOne;
    state.counters["frame_ms_all"] = 1e3 * totalAll;
}

// 20 decoders in turn, each set up with the defaults on all cores and used for one 2880 x 1620
// frame: how long each destruction takes, and the resident memory and heap before the first and
// after the last, with the process's peak. The host keeps its one picture throughout (allocated
// before the first figure), as a host decoding clip after clip would.
void BM_Lifecycle(benchmark::State& state) {
    const std::vector<std::uint8_t>& f = frame(2880, 1620);
    constexpr int kDecoders = 20;
    for (auto _ : state) {
        Korvane::RgbImageData image;
        // The default downscale 1.4 develops 2880 x 1620 into 2048 x 1152 (32 / 45).
        if (image.allocPlanarImage(1152, 2048, 0).isError()) {
            state.SkipWithError("no host picture");
            return;
        }
        for (int c = 0; c < 3; ++c)  // resident before the first figure
            std::memset(image.channelData(c).data, 0, static_cast<size_t>(image.channelData(c).rowStride) * 1152);
        const double rssBefore = KorvaneBench::residentMegabytes();
        const double heapBefore = KorvaneBench::heapInUseMegabytes();
        std::vector<double> destroy;
        for (int i = 0; i < kDecoders; ++i) {
            auto decoder = std::make_unique<Korvane::KorvaneImageDecoder>();
            decoder->setNumCpus(allCores());
            if (decoder->setup(development(0.0)).isError() || decoder->read(image, f.data(), f.size()).isError()) {
                state.SkipWithError("decode failed");
                return;
            }
            const Clock::time_point t0 = Clock::now();
            decoder.reset();
            destroy.push_back(seconds(t0, Clock::now()));
        }
        std::sort(destroy.begin(), destroy.end());
        state.counters["destroy_median_ms"] = 1e3 * destroy[destroy.size() / 2];
        state.counters["destroy_max_ms"] = 1e3 * destroy.back();
        state.counters["rss_before_MB"] = rssBefore;
        state.counters["rss_after_MB"] = KorvaneBench::residentMegabytes();
        state.counters["rss_growth_MB"] = KorvaneBench::residentMegabytes() - rssBefore;
        state.counters["heap_growth_MB"] = KorvaneBench::heapInUseMegabytes() - heapBefore;
    }
    state.counters["peak_MB"] = KorvaneBench::peakMegabytes();
}

}  // namespace

// Factor 0: the default (1.4); 100: factor 1.0.
BENCHMARK(BM_VersusChain)
    ->ArgNames({"w", "h", "threads", "factor"})
    ->Args({2880, 1620, 1, 0})
    ->Args({2880, 1620, 0, 0})
    ->Args({4448, 3096, 1, 0})
    ->Args({4448, 3096, 0, 0})
    ->Args({2880, 1620, 1, 100})
    ->Args({2880, 1620, 0, 100})
    ->Args({4448, 3096, 1, 100})
    ->Args({4448, 3096, 0, 100})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_NodeShares)
    ->ArgNames({"w", "h", "factor"})
    ->Args({2880, 1620, 0})
    ->Args({2880, 1620, 100})
    ->Args({4448, 3096, 0})
    ->Args({4448, 3096, 100})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Lifecycle)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
