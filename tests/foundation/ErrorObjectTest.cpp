/*
 * Checks the text that an object with a kind and a name puts in front of its log lines, and that
 * the result goes through the process-wide logger. Each check takes the global capture first,
 * which empties it and turns all levels on, then logs, then compares the captured lines without
 * their time stamps.
 */
#include "foundation/ErrorObject.h"

#include <gtest/gtest.h>

#include <string>

#include "LogCapture.h"

namespace {

TEST(ErrorObject, PrefixByKindAndLiteralName) {
    struct Case {
        int kind;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {0, "Graph", " ERR: Graph::value 5\n"},
        {1, "Graph", " ERR: DEVICE::Graph::value 5\n"},
        {2, "Graph", " ERR: UNKNOWN::Graph::value 5\n"},
        {-1, "Graph", " ERR: UNKNOWN::Graph::value 5\n"},
        {0, "100%s done %d", " ERR: 100%s done %d::value 5\n"},
        {0, "", " ERR: ::value 5\n"},
    };
    for (const Case& c : cases) {
        // Taken anew per case, so the capture holds just this case's line; kinds 2 and -1 both
        // print as UNKNOWN.
        testutil::CaptureOutput& capture = testutil::globalCapture();
        ErrorObject object(c.kind, c.name);
        object.logError("value %d", 5);
        ASSERT_EQ(capture.bodies().size(), 1u) << c.name;
        EXPECT_EQ(capture.bodies()[0], c.expected);
    }
}

TEST(ErrorObject, LevelsAndStringForms) {
    testutil::CaptureOutput& capture = testutil::globalCapture();
    ErrorObject object(0, "Node");
    object.logError("e");
    object.logWarning("w");
    object.logMessage("m");
    object.logDebug("d");
    // The std::string forms take the text as it is, so %s and %n arrive unchanged and read no
    // arguments.
    object.logError(std::string("%s%n text"));
    object.logWarning(std::string("sw"));
    object.logMessage(std::string("sm"));
    object.logDebug(std::string("sd"));
    const std::vector<std::string> expected = {
        " ERR: Node::e\n",  " WAR: Node::w\n",  " MSG: Node::m\n",  " DBG: Node::d\n",
        " ERR: Node::%s%n text\n", " WAR: Node::sw\n", " MSG: Node::sm\n", " DBG: Node::sd\n",
    };
    EXPECT_EQ(capture.bodies(), expected);
}

TEST(ErrorObject, LoggerSwitchGatesEachLevel) {
    testutil::CaptureOutput& capture = testutil::globalCapture();
    ErrorObject object(0, "Node");
    getLogger()->setDebugEnabled(false);
    object.logDebug("hidden %d", 1);
    object.logDebug(std::string("hidden"));
    object.logWarning("shown");
    getLogger()->setDebugEnabled(true);
    object.logDebug("again");
    const std::vector<std::string> expected = {" WAR: Node::shown\n", " DBG: Node::again\n"};
    EXPECT_EQ(capture.bodies(), expected);
}

TEST(ErrorObject, LongTextIsCutWithThePrefix) {
    testutil::CaptureOutput& capture = testutil::globalCapture();
    ErrorObject object(1, "Dev");
    const std::string text(600, 'x');
    object.logMessage("%s", text.c_str());
    // The cut counts the 13 characters of DEVICE::Dev:: but not the level word, so 498 of the 600
    // x remain.
    const std::string expected = " MSG: " + ("DEVICE::Dev::" + text).substr(0, 511) + "\n";
    ASSERT_EQ(capture.bodies().size(), 1u);
    EXPECT_EQ(capture.bodies()[0], expected);
}

}  // namespace
