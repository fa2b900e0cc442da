// Fixed-point Resample of a 2880 x 1620 16-bit plane by 1/2 and 2/3, on one thread and on all cores
// (rows cut into chunks shared out among the threads), beside OpenCV's cv::resize (INTER_CUBIC, INTER_AREA) on the
// same plane when OpenCV is installed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "imagelib/Resample.h"

#if KORVANE_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr long kSrcRows = 1620, kSrcCols = 2880;
constexpr long kChunkRows = 16;

struct Frame {
    Frame() : src(kSrcRows * kSrcCols) {
        uint32_t s = 12345;
        for (auto& v : src) {
            s = s * 1664525u + 1013904223u;
            v = static_cast<uint16_t>(s >> 16);
        }
    }
    std::vector<uint16_t> src;
};

const Frame& frame() {
    static const Frame f;
    return f;
}

// Scale index 0: 1/2 (1440 x 810), 1: 2/3 (1920 x 1080).
double scaleOf(int64_t i) { return i == 0 ? 0.5 : 2.0 / 3.0; }
long dstRows(int64_t i) { return i == 0 ? 810 : 1080; }
long dstCols(int64_t i) { return i == 0 ? 1440 : 1920; }
int threadsOf(int64_t t) {
    return t == 0 ? static_cast<int>(std::max(1u, std::thread::hardware_concurrency())) : static_cast<int>(t);
}

// Work sharing for the all-cores figures: the caller and threads - 1 workers take chunks from one
// counter, and a run ends when every chunk is done, not when every thread has checked in, so a worker
// the system has not scheduled yet (on a shared machine) does not hold up the frame. The job is the
// same for the whole benchmark, so a worker late from one run that takes chunks of the next does the
// right work.
class ChunkPool {
public:
    explicit ChunkPool(int threads) {
        for (int i = 1; i < threads; ++i) mThreads.emplace_back([this] { worker(); });
    }
    ~ChunkPool() {
        {
            std::lock_guard<std::mutex> lock(mLock);
            mStop = true;
        }
        mWake.notify_all();
        for (auto& t : mThreads) t.join();
    }
    void run(long chunks, const std::function<void(long)>& job) {
        {
            std::lock_guard<std::mutex> lock(mLock);
            mJob = job;
            mChunks = chunks;
            mDone.store(0);
            mNext.store(0);
            ++mGeneration;
        }
        mWake.notify_all();
        work(job, chunks);
        while (mDone.load() < chunks) std::this_thread::yield();
    }

private:
    void work(const std::function<void(long)>& job, long chunks) {
        for (long k = mNext.fetch_add(1); k < chunks; k = mNext.fetch_add(1)) {
            job(k);
            mDone.fetch_add(1);
        }
    }
    void worker() {
        uint64_t seen = 0;
        for (;;) {
            std::function<void(long)> job;
            long chunks;
            {
                std::unique_lock<std::mutex> lock(mLock);
                mWake.wait(lock, [&] { return mStop || mGeneration != seen; });
                if (mStop) return;
                seen = mGeneration;
                job = mJob;
                chunks = mChunks;
            }
            work(job, chunks);
        }
    }
    std::vector<std::thread> mThreads;
    std::mutex mLock;
    std::condition_variable mWake;
    std::function<void(long)> mJob;
    long mChunks = 0;
    uint64_t mGeneration = 0;
    bool mStop = false;
    std::atomic<long> mNext{0};
    std::atomic<long> mDone{0};
};

void BM_Resample(benchmark::State& state) {
    const double scale = scaleOf(state.range(0));
    const long rows = dstRows(state.range(0)), cols = dstCols(state.range(0));
    const int threads = threadsOf(state.range(1));
    std::vector<uint16_t> dst(rows * cols);
    const uint16_t* src = frame().src.data();
    ChunkPool pool(threads);
    for (auto _ : state) {
        Orvik::ResamplePlan plan;
        const ErrorValue e = plan.prepare(kSrcRows, kSrcCols, rows, cols, scale, scale, 0.0, 0.0, 0);
        if (e.isError()) state.SkipWithError(e.getMsg().c_str());
        const long chunks = (rows + kChunkRows - 1) / kChunkRows;
        pool.run(chunks, [&](long k) {
            const long y0 = k * kChunkRows, y1 = std::min(rows, y0 + kChunkRows);
            plan.run(dst.data(), cols * 2, src, kSrcCols * 2, y0, y1);
        });
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * rows * cols);
    state.counters["threads"] = threads;
}
BENCHMARK(BM_Resample)
    ->ArgNames({"scale", "threads"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#if KORVANE_HAVE_OPENCV
void cvResize(benchmark::State& state, int interpolation) {
    const long rows = dstRows(state.range(0)), cols = dstCols(state.range(0));
    const int threads = threadsOf(state.range(1));
    cv::setNumThreads(threads);
    const cv::Mat src(kSrcRows, kSrcCols, CV_16UC1, const_cast<uint16_t*>(frame().src.data()));
    cv::Mat dst(rows, cols, CV_16UC1);
    for (auto _ : state) {
        cv::resize(src, dst, cv::Size(cols, rows), 0, 0, interpolation);
        benchmark::DoNotOptimize(dst.data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * rows * cols);
    state.counters["threads"] = threads;
}
void BM_CvResizeCubic(benchmark::State& state) { cvResize(state, cv::INTER_CUBIC); }
void BM_CvResizeArea(benchmark::State& state) { cvResize(state, cv::INTER_AREA); }
BENCHMARK(BM_CvResizeCubic)
    ->ArgNames({"scale", "threads"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CvResizeArea)
    ->ArgNames({"scale", "threads"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

} // namespace
