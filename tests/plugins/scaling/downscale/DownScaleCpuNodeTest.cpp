/*
 * Runs two downscaling nodes end to end, from messages through connected ports to the output
 * image. send() applies a setting and run() feeds one image through process(), so most tests need
 * no wiring of their own. The tests cover copying and pass-through, output sizes, error texts and
 * flat images over many ratios and thread counts. The row-wise path, beginRows(), runRows() and
 * endRows(), must give the same samples as process() for the settings it accepts and decline the
 * others.
 */
#include "plugins/scaling/downscale/DownScaleCpuNode.h"

#include <gtest/gtest.h>

#include "../ScalingFixtures.h"
#include "../ScalingNodeFixtures.h"
#include "plugins/scaling/downscale/DownScale32CpuNode.h"

namespace {

using scalingtest::Image16;

const ElementIdHashedString kId("DownScale", "ds");

void send(Node& node, const char* name, boost::any value)
{
    // The value must already have the type the node expects, because boost::any does not convert;
    // that is why callers wrap text in std::string. A failed ASSERT leaves only this helper, and
    // the calling test goes on.
    const NodeMsgResponse reply = node.receiveMsg(NodeMessage(name, value));
    ASSERT_EQ(Node::MsgHandled, reply.getResult()) << name << ": " << reply.getMsg();
}

Image16 run(Node& node, NodePortInImg& in, NodePortOutImg& out, const Image16& input)
{
    // The source lives only as long as this call, so the node needs a new connection before it is
    // processed again. Another call to run() makes one.
    scalingtest::ImageSource source(input);
    in.connect(&source.out());
    node.process(nullptr, nullptr);
    // Results must carry the "frame" entry as well as pixels. EXPECT is used because ASSERT cannot
    // return from a function that yields a value.
    EXPECT_NE(nullptr, out.getMetaData().getMetaDatum("frame"));
    return out.getImage();
}

TEST(DownScaleCpuNode, OffCopiesTheInputIntoANewImage)
{
    DownScaleCpuNode node(kId, scalingtest::nodeAlignment(), scalingtest::heap());
    send(node, "setDownScale", std::string("off"));
    const Image16 input = scalingtest::makeImage(3, 5, 7, scalingtest::noise);
    const Image16 out = run(node, node.inPort(), node.outPort(), input);
    EXPECT_TRUE(scalingtest::samePixels(input, out));
    // Equal pixels alone would also pass if the input were handed through; differing addresses
    // prove that the samples were copied.
    EXPECT_NE(input[0].data(), out[0].data());
}

TEST(DownScaleCpuNode, FilterSetMethodGivesTheDownsamplerSize)
{
    const Image16 input = scalingtest::makeImage(3, 31, 43, scalingtest::noise);
    DownScaleCpuNode fixed(kId, scalingtest::nodeAlignment(), scalingtest::heap());
    send(fixed, "setNumCpuThreads", 1);
    DownScaleCpuNode filterSet(kId, scalingtest::nodeAlignment(), scalingtest::heap());
    // No thread count is sent here, and the run must still succeed: this method does not depend on
    // the setting that the other node needs.
    send(filterSet, "setMethod", 10);
    const Image16 a = run(fixed, fixed.inPort(), fixed.outPort(), input);
    const Image16 b = run(filterSet, filterSet.inPort(), filterSet.outPort(), input);
    EXPECT_EQ(a.width(), b.width());
    EXPECT_EQ(a.height(), b.height());
    // A 3:2 reduction of 43 columns gives 2 * 43 / 3 = 28, already even.
    EXPECT_EQ(28, b.width());
}

TEST(DownScaleCpuNode, FailedRunNamesTheNode)
{
    // The thread count is deliberately left unset. The downsampler's error must come out as an
    // exception with the node's name in front.
    DownScaleCpuNode node(kId, scalingtest::nodeAlignment(), scalingtest::heap());
    scalingtest::ImageSource source(scalingtest::makeImage(3, 6, 6, scalingtest::noise));
    node.inPort().connect(&source.out());
    EXPECT_EQ("Processing failed in node " + kId.toString() + "\n  - Number of threads for downsampling is to low!",
              scalingtest::thrownText([&] { node.process(nullptr, nullptr); }));
}

TEST(DownScaleCpuNode, DisableReachesTheMonadicBase)
{
    DownScaleCpuNode node(kId, scalingtest::nodeAlignment(), scalingtest::heap());
    const NodeMsgResponse reply = node.receiveMsg(NodeMessage("disable", true));
    EXPECT_EQ(Node::MsgHandled, reply.getResult());
    EXPECT_TRUE(node.isDisabled());
    const Image16 input = scalingtest::makeImage(3, 5, 7, scalingtest::noise);
    const Image16 out = run(node, node.inPort(), node.outPort(), input);
    // The same address means the input went through untouched, in contrast to "off", which makes a
    // copy. It also works without a thread count.
    EXPECT_EQ(input[0].data(), out[0].data());
}

// Odd sizes into an output pre-filled with a sentinel: a constant input must come out constant in
// every sample, on every thread count and both strategies.
TEST(DownScaleCpuNode, EverySampleIsWrittenOnEveryThreadCount)
{
    const char* ratios[] = {"1_00", "1_25", "1_40", "1_50", "1_60", "1_66", "1_75", "1_78", "1_80", "2_00", "3_00",
                            "3_75"};
    // A flat image gives the same expected value at any ratio, so no model of the filters is
    // needed. 23 rows by 41 columns do not divide evenly among the threads, and 33 threads are
    // more than there are rows.
    const Image16 input = scalingtest::makeImage(3, 23, 41, [](int, int) { return 4321; });
    for (const char* ratio : ratios) {
        // Every ratio on one and eight threads, two of them on all the thread counts.
        const bool all = std::string(ratio) == "1_40" || std::string(ratio) == "1_50";
        for (const char* strategy : {"planes", "stripes"}) {
            for (int threads : {1, 2, 3, 8, 33}) {
                // This keeps the run time down: two ratios use five thread counts and the other
                // ten use two, for 60 runs over both strategies.
                if (!all && threads != 1 && threads != 8) continue;
                // A new node per combination keeps settings and buffers of an earlier run from
                // hiding a sample that was not written.
                DownScaleCpuNode node(kId, scalingtest::nodeAlignment(), scalingtest::heap());
                send(node, "setDownScale", std::string(ratio));
                send(node, "setThreadingModel", std::string("pthread-pool"));
                send(node, "setThreadingStrategy", std::string(strategy));
                send(node, "setNumCpuThreads", threads);
                const Image16 out = run(node, node.inPort(), node.outPort(), input);
                ASSERT_EQ(3, out.numPlanes());
                // Plane p is offset by 1000 * p in the fixture, so mixed-up planes would show as
                // well: 4321, 5321, 6321.
                for (int p = 0; p < 3; ++p)
                    for (int s : scalingtest::values(out[p]))
                        ASSERT_EQ(4321 + 1000 * p, s) << ratio << " " << strategy << " " << threads;
            }
        }
    }
}

// The node runs by rows where its process would do nothing but downsample 1:1 in both directions,
// with process's samples; any other setting leaves the frame to process, and a failed set-up names
// the node as process does.
TEST(DownScaleCpuNode, RowsWhereProcessWouldOnlyDownsample) {
    // The messages are sent in order on top of the common settings, and rows is the answer
    // expected from beginRows().
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, boost::any>> messages;
        bool rows;
    };
    const Case cases[] = {
        {"1:1", {{"setDownScale", std::string("1_00")}}, true},
        {"1:1, nine taps", {{"setDownScale", std::string("1_00")}, {"setFilterSize", std::string("9")}}, true},
        // At the other ratios rows are no faster: process runs.
        {"1.4", {{"setDownScale", std::string("1_40")}}, false},
        {"3:2 by the downsampler", {{"setDownScale", std::string("1_50")}}, false},
        {"3:2 nine-tap method", {{"setDownScale", std::string("1_50")}, {"setMethod", 1}}, false},
        {"off", {{"setDownScale", std::string("off")}}, false},
        {"filter set", {{"setMethod", 10}}, false},
        {"squeezed", {{"setAnamorph", std::string("compress")}}, false},
        {"cropped", {{"setCropmode", std::string("crop")}}, false},
        {"HD", {{"setWorkflow", std::string("HD")}}, false},
        {"one direction", {{"setDirection", std::string("Horizontal")}}, false},
        {"disabled", {{"disable", true}}, false},
    };
    const Image16 input = scalingtest::makeImage(3, 37, 45, scalingtest::noise);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DownScaleCpuNode byRows(kId, scalingtest::nodeAlignment(), scalingtest::heap());
        DownScaleCpuNode whole(kId, scalingtest::nodeAlignment(), scalingtest::heap());
        // Both nodes get identical settings, so a difference in the pixels can only come from the
        // way the frame is run.
        for (DownScaleCpuNode* node : {&byRows, &whole}) {
            send(*node, "setNumCpuThreads", 2);
            send(*node, "setSharpness", 250);
            for (const auto& m : k.messages) send(*node, m.first, m.second);
        }
        scalingtest::ImageSource source(input);
        byRows.inPort().connect(&source.out());
        // A false answer means that no row run has begun, so runRows() and endRows() must not
        // follow; the case ends there.
        ASSERT_EQ(k.rows, byRows.beginRows(&byRows.outPort(), nullptr));
        if (!k.rows) continue;
        // Blocks of 16 rows check that results do not depend on where a range starts. The end is
        // exclusive and the last block may be short: 37 rows are split at 16 and 32, leaving 5.
        for (int r = 0; r < byRows.rowCount(); r += 16)
            ASSERT_FALSE(byRows.runRows(r, std::min(r + 16, byRows.rowCount())).isError());
        // The output is read after this call, once all the rows have been run.
        byRows.endRows(ErrorValue());
        EXPECT_NE(nullptr, byRows.outPort().getMetaData().getMetaDatum("frame"));
        const Image16 want = run(whole, whole.inPort(), whole.outPort(), input);
        EXPECT_TRUE(scalingtest::samePixels(want, byRows.outPort().getImage()));
    }

    DownScaleCpuNode failing(kId, scalingtest::nodeAlignment(), scalingtest::heap());
    // With 1:1 the row path applies, but the thread count is unset. beginRows() must throw here
    // instead of returning false, with the same text as process().
    send(failing, "setDownScale", std::string("1_00"));
    scalingtest::ImageSource source(input);
    failing.inPort().connect(&source.out());
    EXPECT_EQ("Processing failed in node " + kId.toString() + "\n  - Number of threads for downsampling is to low!",
              scalingtest::thrownText([&] { failing.beginRows(&failing.outPort(), nullptr); }));
}

TEST(DownScale32CpuNode, PresetRunAndPassThroughWhileDisabled)
{
    DownScale32CpuNode node(kId, scalingtest::nodeAlignment(), scalingtest::heap());
    // The policy follows the disabled state: read-only while the node makes its own output,
    // propagate once it hands the input on.
    EXPECT_EQ(DataAccessReadOnly, node.getDataAccessPolicy());
    send(node, "setPreset", std::string("K31Sharp1"));
    const Image16 input = scalingtest::makeImage(3, 9, 12, [](int, int) { return 800; });
    const Image16 out = run(node, node.inPort(), node.outPort(), input);
    EXPECT_EQ(8, out.width());
    EXPECT_EQ(6, out.height());
    // 12 columns and 9 rows become 8 by 6, hence 48 samples. The flat value 800 survives because
    // the taps add up to the divisor.
    EXPECT_EQ(scalingtest::Values(48, 800), scalingtest::values(out[0]));
    EXPECT_EQ(8, node.settings().getFilterCoeffs()[0]);

    send(node, "disable", true);
    EXPECT_EQ(DataAccessPropagate, node.getDataAccessPolicy());
    const Image16 same = run(node, node.inPort(), node.outPort(), input);
    EXPECT_EQ(input[0].data(), same[0].data());
}

TEST(DownScale32CpuNode, UnknownPresetFailsTheRun)
{
    DownScale32CpuNode node(kId, scalingtest::nodeAlignment(), scalingtest::heap());
    // The message itself is accepted, as send() requires MsgHandled; the name is checked when the
    // node runs. The text then nests from the outside in: node, filter set-up, preset.
    send(node, "setPreset", std::string("k31standard"));
    scalingtest::ImageSource source(scalingtest::makeImage(3, 6, 6, scalingtest::noise));
    node.inPort().connect(&source.out());
    EXPECT_EQ("Processing failed in node " + kId.toString() +
                  "\n  - downsample filter setup failed\n  - invalid filter preset 'k31standard'",
              scalingtest::thrownText([&] { node.process(nullptr, nullptr); }));
}

}  // namespace
