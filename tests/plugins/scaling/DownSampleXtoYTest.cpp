/*
 * Checks the class that shrinks multi-plane images by the ratio X:Y, from exact sample values to
 * threading settings and memory reuse. Direction 0 of process runs both passes, 1 the horizontal
 * and 2 the vertical one. The result of one thread working by planes is the reference for the
 * other strategies and thread counts, and process in turn is the reference for the row-wise calls
 * beginRows, runRows and endRows. Stripes need a thread count set beforehand, because without one
 * process returns an error.
 */
#include "plugins/scaling/DownSampleXtoY.h"

#include <gtest/gtest.h>

#include <memory>

#include "ScalingFixtures.h"

namespace {

using namespace scalingtest;

const Vexa::Memory::StandardMemAllocator kHeap;

// Refuses every block.
class FailingAllocator : public Vexa::Memory::MemAllocator {
public:
    // The block is set to null before the error goes back, so the caller is not left with an old
    // pointer.
    ErrorValue allocate(void** block, size_t) override
    {
        *block = nullptr;
        return ErrorValue("no memory today");
    }
    // allocate never hands out memory, so there is nothing to release and the call can report
    // success.
    ErrorValue free(void** block, size_t) override
    {
        *block = nullptr;
        return ErrorValue();
    }
    // A clone refuses as well, so the failure does not depend on whether the allocator itself or a
    // copy of it is asked.
    MemAllocator* clone() const override { return new FailingAllocator; }
    std::string name() const override { return "FailingAllocator"; }
};

// Plane p of the 3-plane fixtures: noise + 1000 p.
Image16 noiseImage(int planes, int rows, int cols) { return makeImage(planes, rows, cols, noise); }

// One list for each plane, so that a failed comparison also shows in which plane the samples
// differ.
std::vector<Values> planeValues(const Image16& im)
{
    std::vector<Values> v;
    for (int p = 0; p < im.numPlanes(); ++p) v.push_back(values(im[p]));
    return v;
}

TEST(DownSampleXtoY, AgainstReferenceByDirection)
{
    // The output size follows from the direction: at 3:2, 7 rows become 14 / 3 = 4 and 8 columns
    // become 16 / 3 = 5, while a direction that is not filtered keeps its length. want holds one
    // list per plane, row by row.
    struct Case {
        const char* name;
        int direction, taps, sharpness, rows, cols, outRows, outCols;
        std::vector<Values> want;
    };
    const Case cases[] = {
        {"both", 0, 7, 100, 7, 8, 4, 5,
         {{3121, 12764, 21842, 31228, 40010, 15523, 25484, 34988, 44360, 57498,
           27098, 37133, 45896, 65535, 34277, 39596, 52605, 47106, 14541, 11853},
          {4121, 13764, 22842, 32228, 41010, 16523, 26484, 35564, 47967, 58408,
           28098, 38133, 50075, 48646, 35954, 40596, 53605, 50815, 0, 13430},
          {5121, 14764, 23842, 33228, 42010, 17523, 27484, 36564, 48967, 59408,
           29098, 39133, 51075, 49646, 36954, 41596, 54605, 51815, 0, 14430}}},
        {"horizontal, 9 taps, limiter on", 1, 9, 300, 7, 8, 7, 5,
         {{0, 10154, 19429, 29091, 43430, 4003, 18289, 27761, 37629, 52274, 11840, 26425, 36094, 46168, 61118, 19678,
           34560, 45227, 49938, 57642, 27515, 42695, 47512, 65535, 0, 36152, 46062, 48773, 0, 19506, 37942, 65535, 0,
           15154, 25006},
          {0, 11154, 20429, 30091, 44430, 5003, 19289, 28761, 38629, 53274, 12840, 27425, 37094, 47168, 62118, 20678,
           35560, 46227, 50938, 58642, 28515, 42335, 65535, 30757, 9566, 37152, 47062, 49773, 0, 20506, 38942, 65535, 0,
           16154, 26006},
          {0, 12154, 21429, 31091, 45430, 6003, 20289, 29761, 39629, 54274, 13840, 28425, 38094, 48168, 63118, 21678,
           36560, 47227, 51938, 59642, 29515, 43335, 65535, 31757, 10566, 38152, 48062, 50773, 0, 21506, 39942, 65535, 0,
           17154, 27006}}},
        {"vertical", 2, 7, 100, 7, 8, 4, 8,
         {{1753, 7933, 14113, 20293, 26473, 32653, 38833, 42453, 14109, 20493, 26878, 33262, 39647, 46031, 55632, 61280,
           25742, 32319, 38896, 42913, 58129, 64706, 47171, 3684, 37998, 44777, 51557, 60816, 14156, 20935, 7171, 22351},
          {2753, 8933, 15113, 21293, 27473, 33653, 39833, 43453, 15109, 21493, 27878, 34262, 40647, 50247, 56632, 62280,
           26742, 33319, 39896, 43913, 59129, 41594, 48171, 4684, 38998, 45777, 52557, 61816, 15156, 1391, 8171, 23351},
          {3753, 9933, 16113, 22293, 28473, 34653, 40833, 44453, 16109, 22493, 28878, 35262, 41647, 51247, 57632, 63280,
           27742, 34319, 40896, 44913, 60129, 42594, 49171, 5684, 39998, 46777, 53557, 62816, 16156, 2391, 9171,
           24351}}},
    };
    for (const Case& c : cases) {
        DownSampleXtoY<unsigned short, 3, 2> ds;
        ASSERT_FALSE(ds.setNumThreads(1).isError());
        const Image16 src = noiseImage(3, c.rows, c.cols);
        Image16 dst;
        // The limit is 200 in these three cases, so the one with sharpness 300 is the one that
        // brings in the limiter.
        const ErrorValue err = ds.process(src, dst, c.sharpness, 200, c.taps, c.direction, kHeap);
        ASSERT_FALSE(err.isError()) << c.name << ": " << err.getMsg();
        EXPECT_EQ(dst.numPlanes(), 3);
        EXPECT_EQ(dst.height(), c.outRows) << c.name;
        EXPECT_EQ(dst.width(), c.outCols) << c.name;
        EXPECT_EQ(planeValues(dst), c.want) << c.name;
        // dst started out empty, so this is the alignment process chose for the planes it set up.
        EXPECT_EQ(dst.alignment(), Orvik::ImgAlignment(64, 16, 0, 8, 1));
    }
}

TEST(DownSampleXtoY, SizesOfOtherRatios)
{
    // 45:32 on 5 x 9: (5 * 32) / 45 = 3 rows, (9 * 32) / 45 = 6 columns.
    DownSampleXtoY<unsigned short, 45, 32> ds4532;
    ASSERT_FALSE(ds4532.setNumThreads(1).isError());
    Image16 dst;
    ASSERT_FALSE(ds4532.process(noiseImage(1, 5, 9), dst, 100, 200, 7, 0, kHeap).isError());
    EXPECT_EQ(planeValues(dst), (std::vector<Values>{{109, 8567, 18656, 25884, 36605, 54526, 10997, 19702, 30087,
                                                      39537, 57744, 52295, 24716, 33733, 44489, 59923, 56863, 20100}}));

    // 1:1 keeps the size and filters.
    DownSampleXtoY<unsigned short, 1, 1> ds11;
    ASSERT_FALSE(ds11.setNumThreads(1).isError());
    const Image16 src = noiseImage(1, 4, 4);
    // dst still holds the 3 x 6 result of the 45:32 run and has to change to 4 x 4 here.
    ASSERT_FALSE(ds11.process(src, dst, 100, 200, 7, 0, kHeap).isError());
    EXPECT_EQ(planeValues(dst), (std::vector<Values>{{0, 4515, 12268, 18229, 6229, 12317, 20230, 26314, 16135, 22464,
                                                      30585, 36831, 23917, 30264, 38548, 44916}}));
    EXPECT_NE(values(dst[0]), values(src[0]));
    EXPECT_EQ(ds11.getX(), 1);
    EXPECT_EQ(ds4532.getY(), 32);
}

// Every ratio, direction, strategy and thread count gives the one-thread planes result.
template <int X, int Y>
void checkThreadingGivesSameResult()
{
    // 37 and 45 do not divide evenly for many of the ratios (37 * 2 / 3 = 24, remainder 2), so the
    // rounding of sizes and uneven stripes are covered as well.
    const Image16 src = noiseImage(3, 37, 45);
    for (int direction : {0, 1, 2}) {
        // The reference keeps the default strategy, which is planes, and the default model.
        // Sharpness 250 over a limit of 200 makes the limiter part of the comparison.
        DownSampleXtoY<unsigned short, X, Y> ref;
        ASSERT_FALSE(ref.setNumThreads(1).isError());
        Image16 want;
        ASSERT_FALSE(ref.process(src, want, 250, 200, 9, direction, kHeap).isError());
        for (const char* strategy : {"planes", "stripes"})
            for (const char* model : {"default", "pthread-pool", "None"})
                for (int threads : {1, 2, 3, 4, 7}) {
                    // A new object for each run keeps the strategy, model and count of one
                    // combination out of the next. Two strategies, three models and five counts
                    // make 30 runs per direction.
                    DownSampleXtoY<unsigned short, X, Y> ds;
                    ASSERT_FALSE(ds.setThreadingStrategy(strategy).isError());
                    ASSERT_FALSE(ds.setThreadingModel(model).isError());
                    ASSERT_FALSE(ds.setNumThreads(threads).isError());
                    Image16 got;
                    const ErrorValue err = ds.process(src, got, 250, 200, 9, direction, kHeap);
                    ASSERT_FALSE(err.isError()) << err.getMsg();
                    EXPECT_TRUE(samePixels(got, want)) << X << ":" << Y << " direction " << direction << " "
                                                       << strategy << " " << model << " threads " << threads;
                }
    }
}

TEST(DownSampleXtoY, StrategiesAndThreadCountsAgree)
{
    // X and Y are template arguments, so a table read at run time cannot drive these calls and
    // each ratio is spelled out.
    checkThreadingGivesSameResult<1, 1>();
    checkThreadingGivesSameResult<3, 2>();
    checkThreadingGivesSameResult<7, 5>();
    checkThreadingGivesSameResult<45, 32>();
    checkThreadingGivesSameResult<5, 4>();
    checkThreadingGivesSameResult<2, 1>();
    checkThreadingGivesSameResult<3, 1>();
    checkThreadingGivesSameResult<15, 4>();
    checkThreadingGivesSameResult<8, 5>();
    checkThreadingGivesSameResult<5, 3>();
    checkThreadingGivesSameResult<7, 4>();
    checkThreadingGivesSameResult<16, 9>();
    checkThreadingGivesSameResult<9, 5>();
}

TEST(DownSampleXtoY, PlaneCountsOtherThanThreeWithManyThreads)
{
    // The threaded planes path serves one plane per thread; other plane counts run plane by plane,
    // so a fourth plane is filtered and a single plane is not read past.
    for (int planes : {1, 2, 4, 5}) {
        const Image16 src = noiseImage(planes, 20, 30);
        DownSampleXtoY<unsigned short, 3, 2> one, many;
        ASSERT_FALSE(one.setNumThreads(1).isError());
        // Eight threads are more than any of the plane counts tried here, so there are threads
        // left over in each round.
        ASSERT_FALSE(many.setNumThreads(8).isError());
        Image16 want, got;
        ASSERT_FALSE(one.process(src, want, 100, 200, 7, 0, kHeap).isError());
        ASSERT_FALSE(many.process(src, got, 100, 200, 7, 0, kHeap).isError());
        EXPECT_TRUE(samePixels(got, want)) << planes << " planes";
    }
}

TEST(DownSampleXtoY, ThreadingSettings)
{
    DownSampleXtoY<unsigned short, 3, 2> ds;
    // Nothing configured yet: the processors keep the base's thread count of 0.
    EXPECT_EQ(ds.getNumThreads(), 1);
    EXPECT_EQ(ds.planesProcessor().getNumThreads(), 0);
    EXPECT_EQ(ds.stripesProcessorHorizontal().getNumThreads(), 0);
    // The stored name: nothing is handed on.
    EXPECT_FALSE(ds.setThreadingModel("default").isError());
    // The group id behaves like the model: the name equals the stored one, so the processor
    // checked next still reports 0 threads.
    EXPECT_FALSE(ds.setThreadGroupId("default").isError());
    EXPECT_EQ(ds.stripesProcessorVertical().getNumThreads(), 0);

    // Refusals change nothing.
    EXPECT_EQ(ds.setThreadingModel("fibres").getMsg(), "invalid threading model 'fibres'");
    EXPECT_EQ(ds.getThreadingModel(), "default");
    // Strategy names are compared with their case, so "Planes" is not taken for "planes".
    EXPECT_EQ(ds.setThreadingStrategy("Planes").getMsg(), "invalid threading strategy Planes");
    EXPECT_TRUE(ds.usesPlanes());
    EXPECT_EQ(ds.setNumThreads(0).getMsg(), "Number of threads for downsampling is to low!");
    EXPECT_EQ(ds.getNumThreads(), 1);

    ASSERT_FALSE(ds.setNumThreads(5).isError());
    EXPECT_EQ(ds.getNumThreads(), 5);
    // The planes processors serve one plane per thread, so a count of 5 is cut to 3 for them,
    // while the stripes processors below take the full 5.
    for (const GenericParallelProcessor* p :
         {&ds.planesProcessor(), &ds.planesProcessorVertical(), &ds.planesProcessorHorizontal()})
        EXPECT_EQ(p->getNumThreads(), 3);
    EXPECT_EQ(ds.stripesProcessorHorizontal().getNumThreads(), 5);
    EXPECT_EQ(ds.stripesProcessorVertical().getNumThreads(), 5);
    // The refused -2 must leave the stored 5 in place, just as the refused 0 left the initial 1.
    EXPECT_EQ(ds.setNumThreads(-2).getMsg(), "Number of threads for downsampling is to low!");
    EXPECT_EQ(ds.getNumThreads(), 5);

    // A new model or group goes to every processor with the stored thread count.
    ASSERT_FALSE(ds.setThreadingModel("None").isError());
    EXPECT_EQ(ds.stripesProcessorVertical().getThreadingModel(), GenericParallelProcessor::kModelNone);
    EXPECT_EQ(ds.planesProcessor().getThreadingModel(), GenericParallelProcessor::kModelNone);
    ASSERT_FALSE(ds.setThreadingModel("shared-pthread-pool").isError());
    ASSERT_FALSE(ds.setThreadGroupId("scaling-test-group").isError());
    EXPECT_EQ(ds.planesProcessorHorizontal().getThreadGroupId(), "scaling-test-group");
    EXPECT_EQ(ds.stripesProcessorHorizontal().getThreadGroupId(), "scaling-test-group");
    ASSERT_FALSE(ds.setThreadingStrategy("stripes").isError());
    EXPECT_FALSE(ds.usesPlanes());
    Image16 dst;
    // The settings made above one after another must also work together: stripes, five threads and
    // a shared pool with its own group.
    EXPECT_FALSE(ds.process(noiseImage(3, 9, 9), dst, 100, 200, 7, 0, kHeap).isError());
}

TEST(DownSampleXtoY, StripesBeforeAnyThreadCount)
{
    DownSampleXtoY<unsigned short, 3, 2> ds;
    ASSERT_FALSE(ds.setThreadingStrategy("stripes").isError());
    Image16 dst;
    // getNumThreads reports 1 on a new object, but the stripes processors hold 0 until
    // setNumThreads hands a count on. Direction 1 takes the horizontal one, whose complaint about
    // the 0 comes back through process.
    EXPECT_EQ(ds.process(noiseImage(3, 9, 9), dst, 100, 200, 7, 1, kHeap).getMsg(), "Invalid number of threads 0");
}

TEST(DownSampleXtoY, KernelRebuiltOnlyWhenSharpnessOrSizeChange)
{
    DownSampleXtoY<unsigned short, 3, 2> ds;
    // k refers to the object's own kernel, so it shows later rebuilds without being fetched again.
    // Row pointers are asked for anew after an init that may have rebuilt it.
    const FilterKernel& k = ds.getFilterKernel();
    ASSERT_EQ(k.getNumTaps(), 7);
    const int* first = k.getRow(0);
    EXPECT_EQ(std::vector<int>(first, first + 7), (std::vector<int>{85, -130, -115, 3129, 1507, -540, 160}));

    // Right after construction, 100 and 7 are what the kernel was built for.
    ASSERT_FALSE(ds.init(100, 7).isError());
    // The unchanged address shows that init left the existing rows alone.
    EXPECT_EQ(k.getRow(0), first);
    // A new iteration limit waits for the next rebuild.
    ASSERT_FALSE(ds.setMaxIterations(0, -1).isError());
    ASSERT_FALSE(ds.init(100, 7).isError());
    EXPECT_EQ(std::vector<int>(k.getRow(0), k.getRow(0) + 7),
              (std::vector<int>{85, -130, -115, 3129, 1507, -540, 160}));

    struct Case {
        int sharpness, taps, wantSharpness;
    };
    // Sharpness is held to the range 10 to 500: 5 and -3 become 10, and 600 becomes 500. The
    // filter size is taken as given.
    for (const Case& c : {Case{5, 7, 10}, Case{10, 7, 10}, Case{600, 9, 500}, Case{500, 9, 500}, Case{-3, 7, 10}}) {
        ASSERT_FALSE(ds.init(c.sharpness, c.taps).isError());
        EXPECT_EQ(ds.getSharpness(), c.wantSharpness);
        EXPECT_EQ(ds.getFilterSize(), c.taps);
        EXPECT_EQ(k.getNumTaps(), c.taps);
    }
    // Sharpness 5 and 10 give one kernel set, as do 600 and 500.
    DownSampleXtoY<unsigned short, 3, 2> a, b;
    ASSERT_FALSE(a.init(5, 9).isError());
    ASSERT_FALSE(b.init(10, 9).isError());
    // A 3:2 kernel has two phases with one row of 9 taps each, so the loop covers the complete
    // set.
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(std::vector<int>(a.getFilterKernel().getRow(p), a.getFilterKernel().getRow(p) + 9),
                  std::vector<int>(b.getFilterKernel().getRow(p), b.getFilterKernel().getRow(p) + 9));
    // The single-pass kernel of the stored iteration limit 0, built by the sharpness change above.
    ASSERT_FALSE(ds.init(100, 7).isError());
    // The loop above ended at sharpness 10, so the return to 100 is a real change and rebuilds the
    // kernel. The taps differ slightly from the first set, 84 instead of 85 and 1510 instead of
    // 1507, yet both sets add up to 4096.
    EXPECT_EQ(std::vector<int>(k.getRow(0), k.getRow(0) + 7), (std::vector<int>{84, -130, -116, 3128, 1510, -540, 160}));
}

TEST(DownSampleXtoY, DirectionsWithoutAPassAndRefusedInput)
{
    DownSampleXtoY<unsigned short, 3, 2> ds;
    ASSERT_FALSE(ds.setNumThreads(1).isError());
    const Image16 src = noiseImage(3, 9, 9);
    // One 2 x 2 plane of 42s matches neither the size nor the plane count of a result from src, so
    // any resize or write to dst would show.
    Image16 dst = makeImage(1, 2, 2, [](int, int) { return 42; });

    // Direction 3 is no direction: success, dst as it was.
    EXPECT_FALSE(ds.process(src, dst, 100, 200, 7, 3, kHeap).isError());
    EXPECT_EQ(dst.numPlanes(), 1);
    EXPECT_EQ(values(dst[0]), (Values{42, 42, 42, 42}));

    // Only 7 and 9 taps have passes; another size is refused before dst is touched.
    EXPECT_EQ(ds.process(src, dst, 100, 200, 8, 0, kHeap).getMsg(),
              "unsupported filter size 8 for downsampling (7 or 9 taps)");
    EXPECT_EQ(ds.process(src, dst, 100, 200, 0, 0, kHeap).getMsg(),
              "unsupported filter size 0 for downsampling (7 or 9 taps)");
    EXPECT_EQ(values(dst[0]), (Values{42, 42, 42, 42}));
    // The refused sizes 8 and 0 were not stored; 7 is still in force.
    EXPECT_EQ(ds.getFilterSize(), 7);

    // Outputs that cannot be allocated.
    const FailingAllocator failing;
    // Direction 1 turns 9 x 9 into 6 columns and 9 rows in 3 planes, hence 6x9x3 with the width
    // first. The check below fixes just the start of the message.
    const ErrorValue err = ds.process(src, dst, 100, 200, 7, 1, failing);
    ASSERT_TRUE(err.isError());
    EXPECT_EQ(err.getMsg().rfind("Failed to adjust image to 6x9x3", 0), 0u) << err.getMsg();
}

TEST(DownSampleXtoY, TinyAndEmptyImages)
{
    DownSampleXtoY<unsigned short, 3, 2> ds;
    ASSERT_FALSE(ds.setNumThreads(4).isError());
    struct Case {
        int planes, rows, cols, direction, outPlanes, outRows, outCols;
    };
    // Two rows and two columns give 4 / 3 = 1 output sample, with 9 taps spread over 2 input
    // samples. The vertical pass alone keeps a single column, so 5 x 1 becomes 10 / 3 = 3 rows of
    // 1, whereas the same input loses its column in directions 0 and 1.
    const Case cases[] = {
        // (1 * 2) / 3 = 0 columns: an output without samples is an image without planes.
        {3, 5, 1, 0, 0, 0, 0},
        {3, 5, 1, 1, 0, 0, 0},
        {3, 5, 1, 2, 3, 3, 1},
        {3, 2, 2, 0, 3, 1, 1},
        {3, 3, 4, 0, 3, 2, 2},
        {0, 0, 0, 0, 0, 0, 0},
    };
    for (const char* strategy : {"planes", "stripes"}) {
        ASSERT_FALSE(ds.setThreadingStrategy(strategy).isError());
        for (const Case& c : cases) {
            // A plane count of 0 stands for a default-constructed image, which must give success
            // and an empty output.
            const Image16 src = c.planes ? makeImage(c.planes, c.rows, c.cols, [](int, int) { return 1234; }) : Image16();
            Image16 dst;
            const ErrorValue err = ds.process(src, dst, 100, 200, 9, c.direction, kHeap);
            ASSERT_FALSE(err.isError()) << err.getMsg();
            EXPECT_EQ(dst.numPlanes(), c.outPlanes);
            EXPECT_EQ(dst.height(), c.outRows);
            EXPECT_EQ(dst.width(), c.outCols);
            // The planes hold 1234, 2234 and 3234, and a constant has to survive even where taps
            // fall outside the image. For an output without planes the loop does not run.
            for (int p = 0; p < dst.numPlanes(); ++p) EXPECT_EQ(values(dst[p]), Values(c.outRows * c.outCols, 1234 + 1000 * p));
        }
    }
}

TEST(DownSampleXtoY, InputPlanesOfDifferentSizesAreRefused)
{
    Image16 src = noiseImage(3, 9, 9);
    // Plane 2 becomes 4 x 4 while planes 0 and 1 stay 9 x 9, so looking at the first plane alone
    // would not reveal the mismatch.
    src[2].resize(4, 4, Orvik::ImgAlignment(), kHeap, "test", __LINE__);
    DownSampleXtoY<unsigned short, 3, 2> ds;
    ASSERT_FALSE(ds.setNumThreads(1).isError());
    Image16 dst = makeImage(1, 2, 2, [](int, int) { return 42; });
    const ErrorValue err = ds.process(src, dst, 100, 200, 7, 0, kHeap);
    ASSERT_TRUE(err.isError());
    EXPECT_NE(err.getMsg().find("inconsistent image sizes"), std::string::npos) << err.getMsg();
    // The sizes are checked before dst is adjusted, so its old samples are still there.
    EXPECT_EQ(values(dst[0]), (Values{42, 42, 42, 42}));
}

template <int X, int Y>
void checkOutputIntoTheInputImage(int rows, int cols) {
    const Image16 original = noiseImage(3, rows, cols);
    // By planes on the calling thread and by stripes on four threads, both passes and each alone.
    for (const char* strategy : {"planes", "stripes"}) {
        for (int direction : {0, 1, 2}) {
            DownSampleXtoY<unsigned short, X, Y> ds;
            ASSERT_FALSE(ds.setThreadingModel("pthread-pool").isError());
            ASSERT_FALSE(ds.setThreadingStrategy(strategy).isError());
            // The first letter of the strategy selects the count: one thread for "planes", four
            // for "stripes".
            ASSERT_FALSE(ds.setNumThreads(strategy[0] == 'p' ? 1 : 4).isError());
            Image16 want;
            // The expected result is computed into a separate image, where reading and writing
            // cannot overlap.
            ASSERT_FALSE(ds.process(original, want, 250, 200, 9, direction, kHeap).isError());
            // The input is made anew for each run because the next call overwrites it with its own
            // output.
            Image16 image = noiseImage(3, rows, cols);
            ASSERT_FALSE(ds.process(image, image, 250, 200, 9, direction, kHeap).isError());
            EXPECT_TRUE(samePixels(image, want)) << X << ":" << Y << " " << strategy << " direction " << direction;
        }
    }
}

TEST(DownSampleXtoY, OutputIntoTheInputImage) {
    // dst may be the source image itself: it is read through a view that keeps its memory. At 1:1
    // the output has the input's size, so it would keep the input's planes; only both passes by
    // planes write over rows they have read (over several chunks of rows here) without harm.
    checkOutputIntoTheInputImage<3, 2>(12, 15);
    checkOutputIntoTheInputImage<1, 1>(70, 23);
}

TEST(DownSampleXtoY, ReusesAnOutputOfTheRightSize)
{
    DownSampleXtoY<unsigned short, 2, 1> ds;
    ASSERT_FALSE(ds.setNumThreads(1).isError());
    Image16 dst;
    ASSERT_FALSE(ds.process(noiseImage(3, 10, 10), dst, 100, 200, 7, 0, kHeap).isError());
    // Both calls produce 5 x 5 planes, so the second one must write into the memory it finds
    // instead of allocating again.
    const unsigned short* memory = dst[0].data();
    ASSERT_FALSE(ds.process(noiseImage(3, 10, 10), dst, 100, 200, 7, 0, kHeap).isError());
    EXPECT_EQ(dst[0].data(), memory);
}

TEST(DownSampleXtoY, ThroughTheBase)
{
    // Code that holds the base pointer does not know the ratio at compile time and asks getX and
    // getY for it.
    std::unique_ptr<DownSampleXtoYBase<unsigned short>> ds(new DownSampleXtoY<unsigned short, 15, 4>);
    EXPECT_EQ(ds->getX(), 15);
    EXPECT_EQ(ds->getY(), 4);
    // The kernel has one phase per output sample of a ratio cycle, so their number equals Y: 4 for
    // 15:4, which also turns 30 into 30 * 4 / 15 = 8 below.
    EXPECT_EQ(ds->getFilterKernel().getNumPhases(), 4);
    ASSERT_FALSE(ds->setNumThreads(2).isError());
    Image16 dst;
    ASSERT_FALSE(ds->process(noiseImage(3, 30, 30), dst, 100, 200, 7, 0, kHeap).isError());
    EXPECT_EQ(dst.width(), 8);
    EXPECT_EQ(dst.height(), 8);
}

}  // namespace

namespace {

// A constant input into an output of the right size filled with a sentinel: every sample must come
// out as the constant, whatever the ratio, direction, strategy and thread count.
template <int X, int Y>
void expectEverySampleWritten()
{
    const Image16 src = scalingtest::makeImage(3, 23, 41, [](int, int) { return 4321; });
    const struct {
        const char* strategy;
        int threads;
    } runs[] = {{"planes", 3}, {"stripes", 1}, {"stripes", 8}};
    for (int direction : {0, 1, 2}) {
        for (const auto& run : runs) {
            DownSampleXtoY<unsigned short, X, Y> ds;
            ASSERT_FALSE(ds.setThreadingModel("pthread-pool").isError());
            ASSERT_FALSE(ds.setThreadingStrategy(run.strategy).isError());
            ASSERT_FALSE(ds.setNumThreads(run.threads).isError());
            // A pass that does not run leaves its direction at full length. At 3:2, direction 0
            // gives 23 * 2 / 3 = 15 rows and 41 * 2 / 3 = 27 columns. These sizes must agree with
            // those process works out, or it would resize dst and the sentinel would be lost.
            const int rows = direction == 1 ? 23 : 23 * Y / X;
            const int cols = direction == 2 ? 41 : 41 * Y / X;
            Image16 dst(3, rows, cols, Orvik::ImgAlignment(64, 16, 0, 8, 1), kHeap);
            // A sample that is skipped would still read 0xBEEF = 48879, which is none of the
            // expected 4321, 5321 and 6321.
            for (int p = 0; p < 3; ++p) dst[p].fill(0xBEEF);
            ASSERT_FALSE(ds.process(src, dst, 100, 200, 7, direction, kHeap).isError());
            for (int p = 0; p < 3; ++p)
                for (int s : scalingtest::values(dst[p]))
                    ASSERT_EQ(4321 + 1000 * p, s)
                        << X << ":" << Y << " direction " << direction << " " << run.strategy << " " << run.threads;
        }
    }
}

// The ratio list takes this macro by name and expands it for its pairs. The semicolon belongs to
// the macro so that the expansions form a row of statements in the test body.
#define KORVANE_EVERY_SAMPLE(x, y) expectEverySampleWritten<x, y>();
TEST(DownSampleXtoY, EverySampleOfAnOddSizeIsWritten) { KORVANE_DOWNSAMPLE_RATIOS(KORVANE_EVERY_SAMPLE) }
#undef KORVANE_EVERY_SAMPLE

}  // namespace

namespace {

// Ranges of out rows, given in any order and of any size, give the samples of process; a range
// that follows the one before it takes over its filtered rows, any other starts afresh, and a second
// frame finds nothing of the first.
template <int X, int Y>
void checkRowRunsGiveTheSamplesOfProcess() {
    const int rows = 75, cols = 90;
    // The splits below need more than 48 output rows. The three ratios in use give 75, 50 and 53;
    // a ratio such as 2:1 would give 37, and the range {32, 48} would run past the end.
    const int outRows = rows * Y / X;
    // One call; one thread's bands one after the other; two threads taking turns; odd sizes out of
    // order, with a range given twice.
    const std::vector<std::vector<std::pair<int, int>>> splits = {
        {{0, outRows}},
        {{0, 16}, {16, 32}, {32, 48}, {48, outRows}},
        {{0, 16}, {32, 48}, {16, 32}, {48, outRows}},
        {{0, 5}, {5, 6}, {6, 17}, {40, outRows}, {5, 6}, {17, 40}},
    };
    for (int taps : {7, 9}) {
        // The same object runs the four splits and the process calls between them, so rows kept
        // from one frame would have the chance to leak into the next.
        DownSampleXtoY<unsigned short, X, Y> ds;
        ASSERT_FALSE(ds.setNumThreads(1).isError());
        for (size_t split = 0; split < splits.size(); ++split) {
            // Each split gets a frame shifted by another 4099, so filtered rows left from an
            // earlier frame would give different samples instead of matching by chance.
            const int shift = 4099 * static_cast<int>(split);
            const Image16 src =
                makeImage(3, rows, cols, [shift](int r, int c) { return (noise(r, c) + shift) % 65536; });
            Image16 want;
            // Direction 0 is the one to compare with: beginRows takes no direction, and its rows
            // go through both passes.
            ASSERT_FALSE(ds.process(src, want, 250, 200, taps, 0, kHeap).isError());
            Image16 got;
            // beginRows receives the images and settings and gives got its size; runRows then
            // names nothing but rows, and endRows closes the frame before the samples are
            // compared.
            ASSERT_FALSE(ds.beginRows(src, got, 250, 200, taps, kHeap).isError());
            ASSERT_EQ(3, got.numPlanes());
            ASSERT_EQ(outRows, got.height());
            // The ranges of a split together cover the rows from 0 to outRows, so got is complete
            // after the loop whatever their order.
            for (const std::pair<int, int>& range : splits[split])
                ASSERT_FALSE(ds.runRows(range.first, range.second).isError()) << range.first << " .. " << range.second;
            ds.endRows();
            EXPECT_TRUE(samePixels(got, want)) << X << ":" << Y << " taps " << taps << " split " << split;
        }
    }
}

}  // namespace

TEST(DownSampleXtoY, RowRunsGiveTheSamplesOfProcess) {
    checkRowRunsGiveTheSamplesOfProcess<1, 1>();
    checkRowRunsGiveTheSamplesOfProcess<3, 2>();
    checkRowRunsGiveTheSamplesOfProcess<7, 5>();
}
