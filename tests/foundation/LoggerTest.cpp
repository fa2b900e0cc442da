/*
 * Tests the logger from the single pieces of a line up to many threads writing at once. A call by
 * level name passes the logger's switch and then that of each output, and reaches an output as
 * stamp, level word, text and newline; the output's hook gets the text alone. Tests with a
 * BasicLogger of their own also use their own captures, while those of the free functions share
 * the process-wide logger, so they clear its capture first and cannot assume a starting line
 * number.
 */
#include "foundation/Logger.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"

namespace {

using testutil::CaptureOutput;

TEST(Logger, LineIsStampLevelWordTextNewlineInFourPieces) {
    BasicLogger logger;
    CaptureOutput out;
    logger.addOutput(&out);
    logger.error("T%d", 1);
    logger.warning("T%d", 2);
    logger.message("T%d", 3);
    logger.debug("T%d", 4);

    const std::vector<std::string> pieces = out.pieces();
    // Four lines of four pieces each; piece 4 * i starts line i.
    ASSERT_EQ(pieces.size(), 16u);
    const char* words[] = {" ERR: ", " WAR: ", " MSG: ", " DBG: "};
    // The stamp has 19 characters, 10 for the date, a space and 8 for the time, the same 19 that
    // bodies() cuts off.
    const std::regex stamp(R"(\d{4}\.(0[1-9]|1[0-2])\.(0[1-9]|[12]\d|3[01]) ([01]\d|2[0-3]):[0-5]\d:[0-5]\d)");
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(std::regex_match(pieces[4 * i], stamp)) << pieces[4 * i];
        EXPECT_EQ(pieces[4 * i + 1], words[i]);
        EXPECT_EQ(pieces[4 * i + 2], "T" + std::to_string(i + 1));
        EXPECT_EQ(pieces[4 * i + 3], "\n");
    }
    const std::vector<std::string> hooked = {"T1", "T2", "T3", "T4"};
    EXPECT_EQ(out.hooked(), hooked);
}

TEST(Logger, LevelSwitchesReachOutputs) {
    BasicLogger logger;
    CaptureOutput early;
    logger.addOutput(&early);
    // A null output is accepted, and the lines written later still reach the other outputs.
    logger.addOutput(nullptr);

    logger.setDebugEnabled(false);
    logger.debug("d1");
    logger.setWarningEnabled(false);

    // Added while WAR is off: takes the logger's switches at that moment.
    CaptureOutput late;
    logger.addOutput(&late);
    // This output was not there for the setWarningEnabled call, so it must have copied the switch
    // when it was added.
    EXPECT_FALSE(late.isLevelEnabled(BasicLogger::LevelWarning));
    EXPECT_FALSE(late.isLevelEnabled(BasicLogger::LevelDebug));
    EXPECT_TRUE(late.isLevelEnabled(BasicLogger::LevelError));

    logger.warning("w1");
    logger.error("e1");
    // The core writer does not test the logger's switches, but each output's switch gates its line.
    logger.write(BasicLogger::LevelWarning, "w-core");
    logger.setWarningEnabled(true);
    logger.setDebugEnabled(true);
    logger.warning("w2");
    logger.debug("d2");

    const std::vector<std::string> expected = {" ERR: e1\n", " WAR: w2\n", " DBG: d2\n"};
    EXPECT_EQ(early.bodies(), expected);
    EXPECT_EQ(late.bodies(), expected);

    logger.setAllEnabled(false);
    for (int level = 0; level < 4; ++level) {
        EXPECT_FALSE(logger.isEnabled(level));
        EXPECT_FALSE(early.isLevelEnabled(level));
    }
    logger.error("none");
    logger.setAllEnabled(true);
    logger.message("m");
    EXPECT_EQ(early.bodies().back(), " MSG: m\n");
    // Three lines from before plus m; the error written with all levels off adds none.
    EXPECT_EQ(early.bodies().size(), 4u);
}

TEST(Logger, OutputSwitchAloneSilencesThatOutput) {
    BasicLogger logger;
    CaptureOutput a, b;
    logger.addOutput(&a);
    logger.addOutput(&b);
    b.setLevelEnabled(BasicLogger::LevelMessage, false);
    logger.message("m");
    EXPECT_EQ(a.bodies().size(), 1u);
    EXPECT_TRUE(b.bodies().empty());
    EXPECT_TRUE(b.hooked().empty());
}

TEST(Logger, TextIsCutAt511Characters) {
    BasicLogger logger;
    CaptureOutput out;
    logger.addOutput(&out);
    // 511 characters is the longest text kept whole; the level word and the newline are not
    // counted.
    const std::string t511(511, 'a');
    const std::string t600(600, 'b');
    logger.error("%s", t511.c_str());
    logger.error("%s", t600.c_str());
    ASSERT_EQ(out.bodies().size(), 2u);
    EXPECT_EQ(out.bodies()[0], " ERR: " + t511 + "\n");
    EXPECT_EQ(out.bodies()[1], " ERR: " + std::string(511, 'b') + "\n");
}

TEST(Logger, LevelsOutsideRangeWriteNothing) {
    BasicLogger logger;
    CaptureOutput out;
    logger.addOutput(&out);
    // Valid levels run from 0 to 3, so -1 and 4 are the nearest ones outside.
    logger.write(-1, "x");
    logger.write(4, "x");
    EXPECT_TRUE(out.pieces().empty());
}

TEST(Logger, GetLoggerCreatesOneLoggerOnceUnderConcurrentFirstUse) {
    std::vector<BasicLogger*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        // Each thread writes a slot of its own, so the vector needs no lock; the joins come before
        // the slots are read.
        threads.emplace_back([&seen, i] { seen[i] = getLogger(); });
    }
    for (auto& t : threads) {
        t.join();
    }
    ASSERT_NE(seen[0], nullptr);
    for (BasicLogger* l : seen) {
        EXPECT_EQ(l, seen[0]);
    }
    EXPECT_EQ(getLogger(), seen[0]);
}

TEST(Logger, FreeFunctionsNumberTheirLinesAndReturnFalse) {
    CaptureOutput& capture = testutil::globalCapture();
    // The counter is process-wide: read the first number, then expect consecutive ones.
    EXPECT_FALSE(logError("first %d", 1));
    EXPECT_FALSE(logWarning("second"));
    EXPECT_FALSE(logError("third"));
    getLogger()->setDebugEnabled(false);
    EXPECT_FALSE(logDebug("hidden"));  // takes a number, writes nothing
    getLogger()->setDebugEnabled(true);
    EXPECT_FALSE(logDebug("fifth"));

    const std::vector<std::string> bodies = capture.bodies();
    ASSERT_EQ(bodies.size(), 4u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(bodies[0], m, std::regex(R"( ERR: \[(\d+)\] ERR: first 1\n)")));
    const unsigned long n = std::stoul(m[1]);
    EXPECT_EQ(bodies[1], " WAR: [" + std::to_string(n + 1) + "] WAR: second\n");
    EXPECT_EQ(bodies[2], " ERR: [" + std::to_string(n + 2) + "] ERR: third\n");
    // n + 3 went to the hidden debug line, so the fifth call has n + 4.
    EXPECT_EQ(bodies[3], " DBG: [" + std::to_string(n + 4) + "] DBG: fifth\n");
}

TEST(Logger, FreeFunctionsNumberConcurrentLinesWithoutGapsOrRepeats) {
    CaptureOutput& capture = testutil::globalCapture();
    constexpr int kThreads = 6;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                if (i % 2 == 0) {
                    logWarning("t%d", t);
                } else {
                    logError("t%d", t);
                }
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    const std::vector<std::string> bodies = capture.bodies();
    ASSERT_EQ(bodies.size(), static_cast<size_t>(kThreads * kLines));
    std::set<unsigned long> numbers;
    // The \1 demands that the word after the number repeats the level word in front of it.
    const std::regex line(R"( (ERR|WAR): \[(\d+)\] \1: t\d\n)");
    for (const std::string& b : bodies) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(b, m, line)) << b;
        numbers.insert(std::stoul(m[2]));
    }
    // Every call took a number of its own, and together they form one unbroken run.
    ASSERT_EQ(numbers.size(), bodies.size());
    // Distinct numbers whose span equals their count have no gap: 1200 lines must run from some n
    // to n + 1199.
    EXPECT_EQ(*numbers.rbegin() - *numbers.begin() + 1, bodies.size());
}

TEST(Logger, FreeFunctionsKeep2047CharactersBeforeTheLineCut) {
    CaptureOutput& capture = testutil::globalCapture();
    const std::string text(3000, 'z');
    logWarning("%s", text.c_str());
    ASSERT_EQ(capture.bodies().size(), 1u);
    // The 3000 characters are cut to 2047 first, and the numbered text then to 511 by the logger:
    // 6 for the level word, 511 of text and 1 newline make 518.
    EXPECT_EQ(capture.bodies()[0].size(), 6u + 511u + 1u);
}

TEST(Logger, LogErrorTextIsNotAFormat) {
    CaptureOutput& capture = testutil::globalCapture();
    logErrorText("50%s %d %n");
    // The text comes out behind a bare :: with its percent signs untouched; the dummy below does
    // format.
    const std::vector<std::string> expected = {" ERR: ::50%s %d %n\n"};
    EXPECT_EQ(capture.bodies(), expected);

    capture.clear();
    Vexa::DummyLogReplacement dummy;
    dummy.logWarning("w %d", 3);
    EXPECT_EQ(capture.bodies(), std::vector<std::string>{" WAR: ::w 3\n"});
}

TEST(Logger, ConcurrentWritersLoseAndInterleaveNoLine) {
    BasicLogger logger;
    CaptureOutput out;
    logger.addOutput(&out);
    constexpr int kThreads = 6;
    constexpr int kLines = 300;
    // Sized once and never grown: a CaptureOutput holds a mutex and cannot be moved, and the
    // logger is given pointers to the elements.
    std::vector<CaptureOutput> late(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&logger, &late, t] {
            for (int i = 0; i < kLines; ++i) {
                if (i == kLines / 2) {
                    logger.addOutput(&late[t]);  // added while the others write
                }
                if (t % 2 == 0) {
                    logger.error("thread %d line %d", t, i);
                } else {
                    logger.write(BasicLogger::LevelMessage, "thread %d line %d", t, i);
                }
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    const std::vector<std::string> bodies = out.bodies();
    ASSERT_EQ(bodies.size(), static_cast<size_t>(kThreads * kLines));
    std::set<std::string> unique;
    const std::regex line(R"( (ERR|MSG): thread (\d) line (\d+)\n)");
    for (const std::string& b : bodies) {
        EXPECT_TRUE(std::regex_match(b, line)) << b;
        unique.insert(b);
    }
    // Each pair of thread and line number is written once, so 1800 different lines mean that none
    // was lost or written twice.
    EXPECT_EQ(unique.size(), bodies.size());
    // Every piece of a line arrives in order: the capture's pieces group by four.
    const std::vector<std::string> pieces = out.pieces();
    for (size_t i = 3; i < pieces.size(); i += 4) {
        EXPECT_EQ(pieces[i], "\n");
    }
    for (const CaptureOutput& c : late) {
        EXPECT_GE(c.lines().size(), static_cast<size_t>(kLines - kLines / 2));
    }
}

}  // namespace
