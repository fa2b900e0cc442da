// The two frame sizes of the downscale node, three 16-bit planes each: 3:2 of 2880 x 1620 (to
// 1920 x 1080) and 1:1.40 (45:32) of 4448 x 3096 (to 3163 x 2201), on one thread and on all cores,
// by the fixed-ratio downsamplers (7 taps, sharpness 100, limiter off; and sharpness 200 at the
// limit 200, the overshoot limiter on, as the decoder's default graphs run them), by the 3:2 nine-tap
// downscaler, each with its SIMD form and its scalar twin, and by cv::resize (INTER_AREA,
// INTER_LANCZOS4, plane by plane) in the same run. Images come from a pooling allocator, as the
// engine gives its nodes, so that the per-call temporary image is not a fresh mapping every time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <utility>
#include <thread>

#include "foundation/MemoryManager.h"
#include "imagelib/Img.h"
#include "plugins/scaling/DownSampleXtoY.h"
#include "plugins/scaling/TapSums.h"
#include "plugins/scaling/downscale/DownScale3to2.h"

#ifdef KORVANE_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using Image16 = Orvik::img<unsigned short>;

// Builds the source image of one size on the first request and returns the same cached one
// afterwards, so that benchmarks of equal size read identical samples. Callers fetch it before
// their timed loop. The references stay valid while other sizes are added, because a std::map does
// not move its elements.
const Image16& frame(int cols, int rows)
{
    static std::map<std::pair<int, int>, Image16> frames;
    Image16& im = frames[{cols, rows}];
    // operator[] has just inserted an empty image if the size is new; having no planes marks it as
    // not yet filled.
    if (im.numPlanes() == 0) {
        im.map(3, rows, cols, Orvik::ImgAlignment(), Vexa::Memory::StandardMemAllocator());
        // A fixed pattern that varies along rows, columns and planes, the same in every run: plane
        // 1, row 2, column 3 gives 15838 + 18453 + 786 + 1000 = 36077. The sum is formed in int
        // before the modulo; at the last sample of 4448 x 3096 it reaches about 1.85 billion, so a
        // much larger frame would need wider arithmetic.
        for (int p = 0; p < 3; ++p)
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c)
                    im[p](r, c) = static_cast<unsigned short>((r * 7919 + c * 6151 + r * c * 131 + p * 1000) % 65536);
    }
    return im;
}

// hardware_concurrency() may answer 0 when the count is unknown; the max turns that into one
// thread.
int allCores() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

// Common body of the X:Y downsampler benchmarks. Everything up to the loop is set-up and is not
// timed; the loop holds nothing but process() and its error check. The callers use direction 0 for
// both passes, 1 for the horizontal and 2 for the vertical one. The defaults are the plain case,
// so a wrapper names just what it changes, but the arguments are positional: to reach filterSize
// it must also give direction, sharpness and limit.
template <int X, int Y>
void fixedRatio(benchmark::State& state, int cols, int rows, int threads, bool scalar, int direction = 0,
                int sharpness = 100, int sharpnessLimit = 200, int filterSize = 7, const char* strategy = "stripes") {
    const Image16& src = frame(cols, rows);
    // Declared outside the loop, so each iteration hands process() the same output image instead
    // of a new empty one.
    Image16 dst;
    const Vexa::Memory::ManagedMemAllocator pool;
    DownSampleXtoY<unsigned short, X, Y> ds;
    // Without this call the downsampler keeps its own choice of instruction set, which is what the
    // SIMD benchmarks measure.
    if (scalar) ds.setIsa(TapSums::Isa::Scalar);
    ds.setThreadingModel("pthread-pool");
    ds.setThreadingStrategy(strategy);
    ds.setNumThreads(threads);
    for (auto _ : state) {
        const ErrorValue err = ds.process(src, dst, sharpness, sharpnessLimit, filterSize, direction, pool);
        if (err.isError()) {
            // SkipWithError marks the run as failed but does not leave the loop, hence the break.
            state.SkipWithError(err.getMsg().c_str());
            break;
        }
        // Lets the output pointer escape, so that the compiler must treat the result as used.
        benchmark::DoNotOptimize(dst[0].data());
    }
    // Items are source samples, not output samples: 3 x 2880 x 1620 = 13,996,800 per iteration.
    // Rates can therefore be compared between ratios and frame sizes. The 3LL makes the product 64
    // bits wide.
    state.SetItemsProcessed(state.iterations() * 3LL * cols * rows);
}

// Counterpart of fixedRatio for the 3:2 nine-tap class, which takes its allocator at construction
// and only a sharpness per call. The frame size is fixed, and the same cached source serves it as
// serves the 3:2 runs of fixedRatio.
void nineTap(benchmark::State& state, int threads, bool scalar)
{
    const Image16& src = frame(2880, 1620);
    Image16 dst;
    // The braces matter: with round brackets this line would declare a function named ds rather
    // than an object.
    DownScale3to2<unsigned short> ds{Vexa::Memory::ManagedMemAllocator()};
    if (scalar) ds.setIsa(TapSums::Isa::Scalar);
    ds.setThreadingModel("pthread-pool");
    ds.setNumThreads(threads);
    for (auto _ : state) {
        const ErrorValue err = ds.process(src, dst, 100);
        if (err.isError()) {
            state.SkipWithError(err.getMsg().c_str());
            break;
        }
        benchmark::DoNotOptimize(dst[0].data());
    }
    // The same measure as in fixedRatio, source samples of three planes, so the two downscalers'
    // rates stand side by side.
    state.SetItemsProcessed(state.iterations() * 3LL * 2880 * 1620);
}

// The plain runs take every default of fixedRatio: both passes, sharpness 100, 7 taps, stripes.
// The scalar twin differs in the last argument alone, so the quotient of the two times is the gain
// from SIMD.
void BM_Fixed3to2_2880_OneThread(benchmark::State& s) { fixedRatio<3, 2>(s, 2880, 1620, 1, false); }
void BM_Fixed3to2_2880_OneThreadScalar(benchmark::State& s) { fixedRatio<3, 2>(s, 2880, 1620, 1, true); }
void BM_Fixed3to2_2880_AllCores(benchmark::State& s) { fixedRatio<3, 2>(s, 2880, 1620, allCores(), false); }
// By thread count, to tell the scaling from the load of a shared machine.
void BM_Fixed3to2_2880_Threads(benchmark::State& s)
{
    // The count comes from the Arg values at the registration: 2, 4 and 8. One thread and all
    // cores have benchmarks of their own.
    fixedRatio<3, 2>(s, 2880, 1620, static_cast<int>(s.range(0)), false);
}
// Neither side of this frame is a multiple of 45 (4448 = 98 x 45 + 38, 3096 = 68 x 45 + 36), so
// the last group of the ratio is incomplete in both directions.
void BM_Fixed45to32_4448_OneThread(benchmark::State& s) { fixedRatio<45, 32>(s, 4448, 3096, 1, false); }
void BM_Fixed45to32_4448_OneThreadScalar(benchmark::State& s) { fixedRatio<45, 32>(s, 4448, 3096, 1, true); }
void BM_Fixed45to32_4448_AllCores(benchmark::State& s) { fixedRatio<45, 32>(s, 4448, 3096, allCores(), false); }
// One pass alone, to see where the time goes.
void BM_Fixed45to32_4448_HorizontalOneThread(benchmark::State& s) { fixedRatio<45, 32>(s, 4448, 3096, 1, false, 1); }
// Direction 2 runs the vertical pass alone; all else equals the horizontal run above and the run
// of both passes.
void BM_Fixed45to32_4448_VerticalOneThread(benchmark::State& s) { fixedRatio<45, 32>(s, 4448, 3096, 1, false, 2); }
// The limiter on (sharpness 200 at the limit 200), SIMD and scalar, one thread and all cores.
template <int X, int Y>
void limited(benchmark::State& s, int cols, int rows, bool allThreads, bool scalar)
{
    // Sets direction 0 and sharpness 200 and leaves the limit (200), the 7 taps and the stripes
    // strategy to the defaults of fixedRatio. Against the plain run of the same size and thread
    // count, the sharpness is thus the only argument that differs.
    fixedRatio<X, Y>(s, cols, rows, allThreads ? allCores() : 1, scalar, 0, 200);
}
void BM_Limited3to2_2880_OneThread(benchmark::State& s) { limited<3, 2>(s, 2880, 1620, false, false); }
void BM_Limited3to2_2880_OneThreadScalar(benchmark::State& s) { limited<3, 2>(s, 2880, 1620, false, true); }
void BM_Limited3to2_2880_AllCores(benchmark::State& s) { limited<3, 2>(s, 2880, 1620, true, false); }
void BM_Limited3to2_2880_AllCoresScalar(benchmark::State& s) { limited<3, 2>(s, 2880, 1620, true, true); }
void BM_Limited45to32_4448_OneThread(benchmark::State& s) { limited<45, 32>(s, 4448, 3096, false, false); }
void BM_Limited45to32_4448_OneThreadScalar(benchmark::State& s) { limited<45, 32>(s, 4448, 3096, false, true); }
void BM_Limited45to32_4448_AllCores(benchmark::State& s) { limited<45, 32>(s, 4448, 3096, true, false); }
void BM_Limited45to32_4448_AllCoresScalar(benchmark::State& s) { limited<45, 32>(s, 4448, 3096, true, true); }
// Here the ratio divides the frame evenly: 2880 / 45 = 64 and 1620 / 45 = 36 groups, which gives
// 2048 x 1152 with no remainder, unlike 4448 x 3096.
void BM_Limited45to32_2880_OneThread(benchmark::State& s) { limited<45, 32>(s, 2880, 1620, false, false); }
void BM_Limited45to32_2880_OneThreadScalar(benchmark::State& s) { limited<45, 32>(s, 2880, 1620, false, true); }
void BM_Limited45to32_2880_AllCores(benchmark::State& s) { limited<45, 32>(s, 2880, 1620, true, false); }
void BM_Limited45to32_2880_AllCoresScalar(benchmark::State& s) { limited<45, 32>(s, 2880, 1620, true, true); }
// At 1:1 the frame keeps its size, so the run shows the cost of filter and limiter without a
// reduction.
void BM_Limited1to1_2880_OneThread(benchmark::State& s) { limited<1, 1>(s, 2880, 1620, false, false); }
// As the decoder's default graph runs the node on a 4448 x 3096 frame: no downscale (1:1), nine
// taps, the limiter on (limit 0).
void BM_Limited1to1_4448_NineTaps_OneThread(benchmark::State& s) { fixedRatio<1, 1>(s, 4448, 3096, 1, false, 0, 90, 0, 9); }
// The decoder gives the node the planes strategy on one (and three) threads.
void BM_Limited1to1_4448_NineTaps_OneThreadPlanes(benchmark::State& s) {
    // Differs from the benchmark above only in the strategy, so the pair shows what planes cost or
    // save against stripes on one thread.
    fixedRatio<1, 1>(s, 4448, 3096, 1, false, 0, 90, 0, 9, "planes");
}
void BM_Limited1to1_4448_NineTaps_ThreePlaneThreads(benchmark::State& s) {
    // Three threads because the frame has three planes.
    fixedRatio<1, 1>(s, 4448, 3096, 3, false, 0, 90, 0, 9, "planes");
}
void BM_Limited45to32_4448_NineTaps_OneThreadPlanes(benchmark::State& s) {
    // The 45:32 partner of the 1:1 planes run on one thread: same frame, sharpness 90, limit 0 and
    // nine taps.
    fixedRatio<45, 32>(s, 4448, 3096, 1, false, 0, 90, 0, 9, "planes");
}
void BM_Limited1to1_4448_NineTaps_AllCores(benchmark::State& s)
{
    // Leaves the strategy at its default, stripes, so its one-thread reference is the
    // NineTaps_OneThread run and not the planes one.
    fixedRatio<1, 1>(s, 4448, 3096, allCores(), false, 0, 90, 0, 9);
}
void BM_Limited1to1_2880_OneThreadScalar(benchmark::State& s) { limited<1, 1>(s, 2880, 1620, false, true); }
void BM_Limited1to1_2880_AllCores(benchmark::State& s) { limited<1, 1>(s, 2880, 1620, true, false); }
void BM_Limited1to1_2880_AllCoresScalar(benchmark::State& s) { limited<1, 1>(s, 2880, 1620, true, true); }
// The node as the decoder's default graphs run it (nine taps, limiter on at limit 0): planes on one
// thread, stripes on all cores, at 1:1.40 (45:32) and 1:1, on both frame sizes.
template <int X, int Y>
void asNode(benchmark::State& s, int cols, int rows, bool allThreads) {
    // allThreads selects both the thread count and the strategy. The quotient of the one-thread
    // and the all-cores time therefore contains the change from planes to stripes as well as the
    // added threads.
    fixedRatio<X, Y>(s, cols, rows, allThreads ? allCores() : 1, false, 0, 90, 0, 9, allThreads ? "stripes" : "planes");
}
void BM_Node45to32_2880_OneThread(benchmark::State& s) {
    asNode<45, 32>(s, 2880, 1620, false);
}
void BM_Node45to32_2880_AllCores(benchmark::State& s) {
    asNode<45, 32>(s, 2880, 1620, true);
}
void BM_Node1to1_2880_OneThread(benchmark::State& s) {
    asNode<1, 1>(s, 2880, 1620, false);
}
void BM_Node1to1_2880_AllCores(benchmark::State& s) {
    asNode<1, 1>(s, 2880, 1620, true);
}
// A frame of 48 rows, whose input and output stay in the caches from run to run: against the
// full frame's time per row, what memory costs the node on one thread.
void BM_Node45to32_2880x48_OneThread(benchmark::State& s) {
    // Input is 2880 x 48 x 3 planes x 2 bytes = 829,440 bytes, against about 28 million for 1620
    // rows. To compare, multiply this time by 1620 / 48 = 33.75; what the full frame takes beyond
    // that is the cost of memory.
    asNode<45, 32>(s, 2880, 48, false);
}
void BM_Node1to1_2880x48_OneThread(benchmark::State& s) {
    asNode<1, 1>(s, 2880, 48, false);
}
void BM_Node45to32_4448_OneThread(benchmark::State& s) {
    asNode<45, 32>(s, 4448, 3096, false);
}
void BM_Node45to32_4448_AllCores(benchmark::State& s) {
    asNode<45, 32>(s, 4448, 3096, true);
}
void BM_Node1to1_4448_OneThread(benchmark::State& s) {
    asNode<1, 1>(s, 4448, 3096, false);
}
void BM_Node1to1_4448_AllCores(benchmark::State& s) {
    asNode<1, 1>(s, 4448, 3096, true);
}
// The node's two passes one at a time (planes, one thread), to see where its time goes.
template <int X, int Y>
void nodePass(benchmark::State& s, int direction) {
    // The arguments equal those of asNode on one thread except for the direction, so the two
    // passes can be set against the 2880 one-thread node run of the same ratio.
    fixedRatio<X, Y>(s, 2880, 1620, 1, false, direction, 90, 0, 9, "planes");
}
void BM_Node45to32_2880_HorizontalOneThread(benchmark::State& s) {
    nodePass<45, 32>(s, 1);
}
void BM_Node45to32_2880_VerticalOneThread(benchmark::State& s) {
    nodePass<45, 32>(s, 2);
}
void BM_Node1to1_2880_HorizontalOneThread(benchmark::State& s) {
    nodePass<1, 1>(s, 1);
}
void BM_Node1to1_2880_VerticalOneThread(benchmark::State& s) {
    nodePass<1, 1>(s, 2);
}
// Seven taps of the fixed-ratio 3:2 run against nine here, on the same frame and at the same
// sharpness of 100.
void BM_NineTap3to2_2880_OneThread(benchmark::State& s) { nineTap(s, 1, false); }
void BM_NineTap3to2_2880_OneThreadScalar(benchmark::State& s) { nineTap(s, 1, true); }
// The planes strategy: one thread per plane.
void BM_NineTap3to2_2880_ThreePlaneThreads(benchmark::State& s) { nineTap(s, 3, false); }

#ifdef KORVANE_HAVE_OPENCV
// Resizes the three planes one after the other; with several threads the parallel work is thus
// inside each cv::resize call, not across planes. The caller gives the output size, which must
// match that of the downsampler for a fair comparison.
void openCv(benchmark::State& state, int cols, int rows, int outCols, int outRows, int interpolation, bool oneThread)
{
    const Image16& src = frame(cols, rows);
    cv::Mat in[3];
    cv::Mat out[3];
    for (int p = 0; p < 3; ++p) {
        // A cv::Mat header over the plane's own memory, without a copy; the source image must
        // outlive it. The last argument is the row step in bytes, which keeps row padding out of
        // the picture. The const_cast is needed because the constructor takes a non-const pointer;
        // resize only reads its input.
        in[p] = cv::Mat(rows, cols, CV_16UC1, const_cast<unsigned short*>(src[p].data()),
                        static_cast<size_t>(src[p].bps()));
        // Allocated up front: cv::resize finds size and type already right and does not allocate
        // in the timed loop.
        out[p].create(outRows, outCols, CV_16UC1);
    }
    // OpenCV's thread count is global to the process, so the old value is kept and put back after
    // the loop; otherwise later benchmarks would inherit this one's setting.
    const int before = cv::getNumThreads();
    cv::setNumThreads(oneThread ? 1 : allCores());
    for (auto _ : state) {
        // With an explicit output size, the zero scale factors tell OpenCV to derive them from the
        // sizes, 2880 / 1920 = 1.5 for example.
        for (int p = 0; p < 3; ++p) cv::resize(in[p], out[p], out[p].size(), 0, 0, interpolation);
        benchmark::DoNotOptimize(out[0].data);
    }
    cv::setNumThreads(before);
    state.SetItemsProcessed(state.iterations() * 3LL * cols * rows);
}

void BM_CvArea3to2_2880_OneThread(benchmark::State& s) { openCv(s, 2880, 1620, 1920, 1080, cv::INTER_AREA, true); }
void BM_CvArea3to2_2880_AllCores(benchmark::State& s) { openCv(s, 2880, 1620, 1920, 1080, cv::INTER_AREA, false); }
// Lanczos4 weighs 8 x 8 source samples per output sample, which makes it the closer match to the 7
// and 9 taps.
void BM_CvLanczos3to2_2880_OneThread(benchmark::State& s)
{
    openCv(s, 2880, 1620, 1920, 1080, cv::INTER_LANCZOS4, true);
}
void BM_CvLanczos3to2_2880_AllCores(benchmark::State& s)
{
    openCv(s, 2880, 1620, 1920, 1080, cv::INTER_LANCZOS4, false);
}
// The output is 32/45 of each side, rounded down: 4448 x 32 / 45 = 3163.02 and 3096 x 32 / 45 =
// 2201.6. OpenCV derives its scale from these whole numbers, so it works at about 1.4063 across
// and 1.4066 down instead of exactly 1.40625.
void BM_CvArea45to32_4448_OneThread(benchmark::State& s) { openCv(s, 4448, 3096, 3163, 2201, cv::INTER_AREA, true); }
void BM_CvArea45to32_4448_AllCores(benchmark::State& s) { openCv(s, 4448, 3096, 3163, 2201, cv::INTER_AREA, false); }
void BM_CvLanczos45to32_4448_OneThread(benchmark::State& s)
{
    openCv(s, 4448, 3096, 3163, 2201, cv::INTER_LANCZOS4, true);
}
void BM_CvLanczos45to32_4448_AllCores(benchmark::State& s)
{
    openCv(s, 4448, 3096, 3163, 2201, cv::INTER_LANCZOS4, false);
}
#endif

}  // namespace

// UseRealTime is needed throughout because the work may run on pool threads: by default the
// library goes by the CPU time of the calling thread, which would leave the workers' share out of
// the rates and the iteration count.
BENCHMARK(BM_Node45to32_2880_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Node45to32_2880_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Node1to1_2880_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Node1to1_2880_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
// Microseconds, since 48 rows are about a thirtieth of the full frame's work.
BENCHMARK(BM_Node45to32_2880x48_OneThread)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Node1to1_2880x48_OneThread)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Node45to32_2880_HorizontalOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Node45to32_2880_VerticalOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Node1to1_2880_HorizontalOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Node1to1_2880_VerticalOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Node45to32_4448_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Node45to32_4448_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Node1to1_4448_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Node1to1_4448_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fixed3to2_2880_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fixed3to2_2880_OneThreadScalar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fixed3to2_2880_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
// Each Arg makes a separate run and is what state.range(0) returns in it.
BENCHMARK(BM_Fixed3to2_2880_Threads)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NineTap3to2_2880_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NineTap3to2_2880_OneThreadScalar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NineTap3to2_2880_ThreePlaneThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fixed45to32_4448_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fixed45to32_4448_OneThreadScalar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fixed45to32_4448_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fixed45to32_4448_HorizontalOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fixed45to32_4448_VerticalOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Limited3to2_2880_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Limited3to2_2880_OneThreadScalar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Limited3to2_2880_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Limited3to2_2880_AllCoresScalar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Limited45to32_4448_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Limited1to1_4448_NineTaps_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Limited1to1_4448_NineTaps_OneThreadPlanes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Limited1to1_4448_NineTaps_ThreePlaneThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Limited45to32_4448_NineTaps_OneThreadPlanes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Limited1to1_4448_NineTaps_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Limited45to32_4448_OneThreadScalar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Limited45to32_4448_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Limited45to32_4448_AllCoresScalar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Limited45to32_2880_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Limited45to32_2880_OneThreadScalar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Limited45to32_2880_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Limited45to32_2880_AllCoresScalar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Limited1to1_2880_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Limited1to1_2880_OneThreadScalar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Limited1to1_2880_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Limited1to1_2880_AllCoresScalar)->Unit(benchmark::kMillisecond)->UseRealTime();
#ifdef KORVANE_HAVE_OPENCV
// Under the same condition as the functions themselves, which do not exist in a build without
// OpenCV.
BENCHMARK(BM_CvArea3to2_2880_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CvArea3to2_2880_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CvLanczos3to2_2880_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CvLanczos3to2_2880_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CvArea45to32_4448_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CvArea45to32_4448_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CvLanczos45to32_4448_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CvLanczos45to32_4448_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
