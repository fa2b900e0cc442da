/*
 * Checks how a quantization table is dumped as text to /tmp and how a node sets off that dump. The
 * file name is made of the points text and the direction, and the file holds one line of index and
 * value per entry. A dump replaces a file only if this process wrote it; path parts in the text, a
 * symbolic link and another writer's file are refused. Through the node, a changed text gives one
 * dump, and a refusal is logged while processing goes on.
 */
#include "plugins/curves/nodes/QLutDumpFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "plugins/curves/nodes/CurveCpuNodes.h"
#include "plugins/colour/support/ColourTestSupport.h"
#include "plugins/curves/support/CurveTestSupport.h"

namespace {

// A points text unique to this test process, so parallel runs do not meet in /tmp.
std::string uniquePoints(const char* tail) { return "4095,65535," + std::to_string(::getpid()) + tail; }

// Works from a destructor so that the file also goes when an ASSERT leaves the test early. For a
// symbolic link, std::remove takes away the link and not its target.
struct RemoveAtEnd {
    std::string path;
    ~RemoveAtEnd() { std::remove(path.c_str()); }
};

// Entries 0, 12, 25.
struct SmallTable : ELlut<unsigned short> {
    // Entry 0 is not set here; the first dump below expects it to read 0.
    SmallTable() : ELlut<unsigned short>(1, 3) {
        set(0, 1, 12);
        set(0, 2, 25);
    }
};

TEST(QLutDumpFile, WritesTheTextTableAndReplacesOnlyItsOwnFile) {
    const std::string points = uniquePoints(",dump");
    RemoveAtEnd file{qlutDumpFileName(points, true)};
    EXPECT_EQ(file.path, "/tmp/" + points + "-16to12.lut");
    EXPECT_EQ(qlutDumpFileName("1", false), "/tmp/1-12to16.lut");
    SmallTable table;
    ASSERT_FALSE(writeQLutDump(table, points, true).isError());
    EXPECT_EQ(curvetest::readFile(file.path), "0 0\n1 12\n2 25\n");
    // Entry 0 goes from 0 to 7 so that the second dump differs from the first and a skipped write
    // would be noticed.
    table.set(0, 0, 7);
    ASSERT_FALSE(writeQLutDump(table, points, true).isError());  // this process's own earlier dump
    EXPECT_EQ(curvetest::readFile(file.path), "0 7\n1 12\n2 25\n");

    // Replaced behind our back by another file: left alone.
    std::remove(file.path.c_str());
    { std::ofstream(file.path) << "someone else's"; }
    // This process did write to this path before, so remembering the name alone is not enough: the
    // file now there has to be told apart from the one that was written.
    EXPECT_TRUE(writeQLutDump(table, points, true).isError());
    EXPECT_EQ(curvetest::readFile(file.path), "someone else's");
}

TEST(QLutDumpFile, RefusesPathsLinksAndForeignFiles) {
    const SmallTable table;
    // The text becomes part of the path: "../etc/x,dump" would give
    // "/tmp/../etc/x,dump-16to12.lut", which lies outside /tmp.
    for (const char* points : {"../etc/x,dump", "a/b,dump", "..,dump", "x\\y"}) {
        const ErrorValue result = writeQLutDump(table, points, true);
        ASSERT_TRUE(result.isError()) << points;
        EXPECT_NE(result.getMsg().find("path separator or '..'"), std::string::npos);
    }

    curvetest::TempDir dir;
    const std::string target = dir.file("target");
    { std::ofstream(target) << "keep"; }
    const std::string points = uniquePoints(",1,dump");
    RemoveAtEnd link{qlutDumpFileName(points, false)};
    // The link has exactly the name the dump would use, so a write that followed it would replace
    // "keep" in the target.
    ASSERT_EQ(::symlink(target.c_str(), link.path.c_str()), 0);
    EXPECT_TRUE(writeQLutDump(table, points, false).isError());
    EXPECT_EQ(curvetest::readFile(target), "keep");

    // The process id is the same for all tests of one run, so the extra ",2" is what keeps this
    // name apart from the others.
    const std::string foreign = uniquePoints(",2,dump");
    RemoveAtEnd existing{qlutDumpFileName(foreign, true)};
    { std::ofstream(existing.path) << "earlier"; }
    EXPECT_TRUE(writeQLutDump(table, foreign, true).isError());
    EXPECT_EQ(curvetest::readFile(existing.path), "earlier");
}

TEST(QLutDumpFile, TheNodeDumpsOncePerChangeAndStillProcessesWhenRefused) {
    curvetest::LineCapture& log = curvetest::logCapture();
    QLutCpuNode node(ElementIdHashedString("QLut16to12", "q"), colourtest::engineAlignment(), colourtest::heap(), true);
    const Orvik::img<unsigned short> input = colourtest::makeImage(1, 2, {{0, 65535}});
    colourtest::ImageSource source(input);
    node.inPort().connect(&source.out());

    const std::string points = uniquePoints(",dump");
    RemoveAtEnd file{qlutDumpFileName(points, true)};
    node.receiveMsg(NodeMessage("setQuantizationPoints", boost::any(points)));
    node.process(nullptr, nullptr);
    ASSERT_TRUE(curvetest::fileExists(file.path));
    // With the first dump gone, a file found after the second process call could only be a new
    // dump.
    std::remove(file.path.c_str());
    node.process(nullptr, nullptr);  // nothing changed: no new dump
    EXPECT_FALSE(curvetest::fileExists(file.path));

    // A file of that name the process did not write: refused and logged, the frame still runs.
    const std::string other = uniquePoints(",3,dump");
    RemoveAtEnd foreign{qlutDumpFileName(other, true)};
    { std::ofstream(foreign.path) << "earlier"; }
    log.clear();
    node.receiveMsg(NodeMessage("setQuantizationPoints", boost::any(other)));
    node.inPort().setCopyMark(true);
    ASSERT_NO_THROW(node.process(nullptr, nullptr));
    EXPECT_EQ(curvetest::readFile(foreign.path), "earlier");
    // The table counts as built even though its dump was refused.
    EXPECT_FALSE(node.isDirty());
    bool logged = false;
    // Searches for a part of the line, since has() would need the whole logged text.
    for (const std::string& line : log.texts())
        logged = logged || line.find("refused to dump the quantization table") != std::string::npos;
    EXPECT_TRUE(logged);
}

}  // namespace
