/*
 * Compares the debayer node's row-wise run with its whole-frame process, sample by sample and
 * without tolerance. A row-wise frame is beginRows, then runRows for ranges that together cover
 * the frame, then endRows with the outcome. The wanted samples come from runNode, which uses a
 * fresh node for each call, while RowsNode keeps one node over several frames so that leftovers
 * would show. Other tests run ranges from several threads, and check methods that decline and
 * errors in set-up or in a range.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "plugins/bayer/debayer/DebayerNodeSupport.h"

namespace {

using namespace debayertest;

// The methods for which these tests expect beginRows to accept; the others tried below decline.
const char* const kMixMethods[] = {"AMC-VEXA-mix-1A", "AMC-VEXA-mix-1B", "AMC-VEXA-mix-1C"};

// A node on its own source; process and the row calls see the same mosaic.
struct RowsNode {
    explicit RowsNode(const Image16& input)
        : source(copyOf(input)), node(ElementIdHashedString("debayering", "db"), alignment(), heap()) {
        node.inPort().connect(&source.out());
    }
    // Declared before node, so it is built first and destroyed last, and the port that node is
    // connected to exists as long as node does.
    ImageSource source;
    NodeImgProcDeBayering node;
};

// The frame by row ranges [first, end) in the given order, with begin and end as the graph calls them.
Image16 byRows(NodeImgProcDeBayering& node, const std::vector<std::pair<int, int>>& ranges) {
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(node.beginRows(nullptr, nullptr));
    for (const auto& r : ranges) EXPECT_FALSE(node.runRows(r.first, r.second).isError()) << r.first;
    // A default ErrorValue carries no error and ends the frame as a success.
    node.endRows(ErrorValue());
    // Copied, so that the next run on the same node cannot alter samples already returned.
    return copyOf(node.outPort().getImage());
}

// Ranges of the given sizes (repeated) over rows, in order.
std::vector<std::pair<int, int>> bands(int rows, const std::vector<int>& sizes) {
    std::vector<std::pair<int, int>> out;
    for (int first = 0, i = 0; first < rows; ++i) {
        // The last range is cut at the frame's end: 58 rows with sizes 6, 10, 4 end in [40, 46),
        // [46, 56) and [56, 58).
        const int end = std::min(rows, first + sizes[static_cast<size_t>(i) % sizes.size()]);
        out.push_back({first, end});
        first = end;
    }
    return out;
}

TEST(DebayerRows, RangesInAnyOrderGiveTheSamplesOfProcess) {
    // Bands in order, in reverse, shuffled, of odd sizes and one call over the whole frame, at 12 and
    // 16 bits, on frames shorter and taller than the ring of working rows: every sample is that of
    // process. A second frame of other content (and then another threshold) on the same node keeps
    // nothing of the first.
    const struct { int rows, cols; } sizes[] = {{8, 12}, {58, 70}, {100, 36}};
    for (const auto& size : sizes)
        for (const char* method : kMixMethods)
            for (const int depth : {12, 16}) {
                const std::string where = std::string(method) + " " + std::to_string(size.rows) + "x" +
                                          std::to_string(size.cols) + " at " + std::to_string(depth);
                const int limit = depth == 12 ? 4096 : 65536;
                // The two seeds give different content at the same size, so samples kept from the
                // first frame would differ from those wanted for the second.
                const Image16 frames[2] = {texturedMosaic(size.rows, size.cols, limit, 1),
                                           texturedMosaic(size.rows, size.cols, limit, 2)};
                auto configure = [&](NodeImgProcDeBayering& n) {
                    send(n, "DebayerMethod", std::string(method));
                    send(n, "ImageBitDepth", depth);
                };
                // The sizes are even, so ranges start on an even row; the last test shows a range
                // with odd bounds being refused.
                std::vector<std::vector<std::pair<int, int>>> plans = {
                    bands(size.rows, {16}), bands(size.rows, {2}), bands(size.rows, {6, 10, 4}), {{0, size.rows}}};
                // From the bottom up, a range cannot rely on the one above it having run already.
                std::vector<std::pair<int, int>> reversed = bands(size.rows, {8});
                std::reverse(reversed.begin(), reversed.end());
                plans.push_back(reversed);
                std::vector<std::pair<int, int>> shuffled = bands(size.rows, {4});
                // Swaps the first and third of each three, so 0 1 2 3 4 5 becomes 2 1 0 5 4 3. The
                // bound is written as i + 2 because size() - 2 would wrap around for fewer than
                // two bands.
                for (size_t i = 0; i + 2 < shuffled.size(); i += 3) std::swap(shuffled[i], shuffled[i + 2]);
                plans.push_back(shuffled);

                RowsNode rows(frames[0]);
                configure(rows.node);
                // Frame 0 is the first content, frame 1 the second, and frame 2 the second again
                // with threshold 40 instead of 128, so content and setting change one at a time.
                for (int frame = 0; frame < 3; ++frame) {
                    const Image16& input = frames[frame == 0 ? 0 : 1];
                    const int threshold = frame == 2 ? 40 : 128;
                    const std::vector<uint16_t> want = samples(runNode(input, [&](NodeImgProcDeBayering& n) {
                        configure(n);
                        send(n, "threshold", threshold);
                    }));
                    // The node stays connected and has to pick up the replaced image at its next
                    // beginRows.
                    rows.source.out().setImage(copyOf(input));
                    send(rows.node, "threshold", threshold);
                    // The plans follow one another on the same node, so each one also starts from
                    // what the previous order of ranges left behind.
                    for (size_t p = 0; p < plans.size(); ++p)
                        ASSERT_EQ(want, samples(byRows(rows.node, plans[p])))
                            << where << " frame " << frame << " plan " << p;
                }
            }
}

TEST(DebayerRows, ThreadsWalkingTheirStripesGiveTheSamplesOfProcess) {
    // As the row chain calls it: each of several threads its stripe of 16-row bands, at the same time.
    const Image16 input = texturedMosaic(150, 64, 4096, 5);
    RowsNode rows(input);
    send(rows.node, "DebayerMethod", std::string("AMC-VEXA-mix-1B"));
    // Sent before beginRows, as four threads will call runRows during the frame.
    send(rows.node, "setNumCpuThreads", 4);
    // The reference node does not get the thread setting: the number of threads must not change a
    // sample.
    const std::vector<uint16_t> want = samples(
        runNode(input, [](NodeImgProcDeBayering& n) { send(n, "DebayerMethod", std::string("AMC-VEXA-mix-1B")); }));
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(rows.node.beginRows(nullptr, nullptr));
        EXPECT_EQ(150, rows.node.rowCount());
        EXPECT_EQ(0, rows.node.rowAlignment() % 2);
        // Stripes start at multiples of 16 and cover the 150 rows without overlap; the last one
        // runs as [128, 144) and [144, 150).
        const int stripes[][2] = {{0, 48}, {48, 96}, {96, 128}, {128, 150}};
        std::vector<std::thread> threads;
        // Sized before the threads start, and each thread writes to its own slot, so no lock is
        // needed.
        std::vector<ErrorValue> results(4);
        // The stripe number is captured by value, because the loop goes on changing s while the
        // threads run.
        for (int s = 0; s < 4; ++s)
            threads.emplace_back([&, s] {
                for (int r = stripes[s][0]; r < stripes[s][1]; r += 16) {
                    const ErrorValue e = rows.node.runRows(r, std::min(stripes[s][1], r + 16));
                    if (e.isError()) results[static_cast<size_t>(s)] = e;
                }
            });
        // Joining must come before endRows and before the results are read, as the threads may
        // still be working on the frame.
        for (std::thread& t : threads) t.join();
        for (const ErrorValue& e : results) EXPECT_FALSE(e.isError()) << e.getMsg();
        rows.node.endRows(ErrorValue());
        EXPECT_EQ(want, samples(rows.node.outPort().getImage())) << "frame " << frame;
    }
}

TEST(DebayerRows, OtherMethodsAndTheDisabledNodeDeclineAndProcessRuns) {
    const Image16 input = texturedMosaic(20, 16, 4096);
    for (const char* method : {"AMC-VEXA-1A", "AMC-VEXA-hw", "VerySimple", "Bilinear", "HighSpeedA", "K30"}) {
        RowsNode rows(input);
        send(rows.node, "DebayerMethod", std::string(method));
        EXPECT_FALSE(rows.node.beginRows(nullptr, nullptr)) << method;
        // Declining is a plain false, not an exception, and must leave the out port without an
        // image.
        EXPECT_EQ(0, rows.node.outPort().getImage().numPlanes()) << method << ": nothing set up";
    }
    RowsNode rows(input);
    send(rows.node, "DebayerMethod", std::string("AMC-VEXA-mix-1B"));
    // The method would accept rows, so here the decline comes from the disabled state alone.
    send(rows.node, "disable", true);
    EXPECT_FALSE(rows.node.beginRows(nullptr, nullptr));
}

TEST(DebayerRows, SetUpFailuresThrowAsProcessThrows) {
    // The checks of process, with its messages; the node can run rows again afterwards.
    const Image16 good = texturedMosaic(16, 16, 4096);
    // Each case has a single fault: 10 bits, the pattern rggb, 15 rows or 6 rows. The other
    // settings are ones that the methods accept.
    const struct {
        const char* what;
        Image16 input;
        int depth;
        const char* pattern;
    } cases[] = {
        {"bit depth", good, 10, "grbg"},
        {"pattern", good, 12, "rggb"},
        {"odd size", texturedMosaic(15, 16, 4096), 12, "grbg"},
        {"too short", texturedMosaic(6, 16, 4096), 12, "grbg"},
    };
    for (const auto& c : cases) {
        auto configure = [&](NodeImgProcDeBayering& n) {
            send(n, "DebayerMethod", std::string("AMC-VEXA-mix-1A"));
            send(n, "ImageBitDepth", c.depth);
            send(n, "pattern", std::string(c.pattern));
        };
        // The wanted text is taken from process itself, so the two ways of running cannot drift
        // apart in their messages.
        const std::string want = thrownText([&] { runNode(c.input, configure); });
        // thrownText gives the same placeholder whenever nothing is thrown, so without this check
        // two runs that both succeed would compare equal.
        ASSERT_NE("<nothing thrown>", want) << c.what;
        RowsNode rows(c.input);
        configure(rows.node);
        EXPECT_EQ(want, thrownText([&] { rows.node.beginRows(nullptr, nullptr); })) << c.what;
        // The same node is put right, not replaced, to show that a failed beginRows leaves nothing
        // behind that spoils the next frame.
        send(rows.node, "ImageBitDepth", 12);
        send(rows.node, "pattern", std::string("grbg"));
        rows.source.out().setImage(copyOf(good));
        EXPECT_EQ(
            samples(runNode(
                good, [](NodeImgProcDeBayering& n) { send(n, "DebayerMethod", std::string("AMC-VEXA-mix-1A")); })),
            samples(byRows(rows.node, bands(16, {16}))))
            << c.what;
    }
    // A failed row range comes back from endRows with the node named, the out port dirty.
    RowsNode rows(good);
    send(rows.node, "DebayerMethod", std::string("AMC-VEXA-mix-1C"));
    ASSERT_TRUE(rows.node.beginRows(nullptr, nullptr));
    // The range starts and ends on odd rows. runRows returns its error instead of throwing, so a
    // caller on another thread can carry it to endRows.
    const ErrorValue odd = rows.node.runRows(3, 9);
    ASSERT_TRUE(odd.isError());
    // endRows puts the node's name in front of the error it is given and throws the result.
    EXPECT_EQ("Processing failed in node ElementID(debayering:db)\n  - " + odd.getMsg(),
              thrownText([&] { rows.node.endRows(odd); }));
    // The port stays dirty, so the failed frame is not marked as up to date.
    EXPECT_TRUE(rows.node.outPort().isDirty());
}

}  // namespace
