/*
 * Exercises the platform's shared-library calls: open a library, look up a function in it, release
 * it. The first test takes the working path and ends with one failed lookup; the second runs
 * through calls that must fail. Failure is reported twice, by a null or zero return value and by
 * an error text fetched afterwards, so each check reads the text before it makes another library
 * call.
 */
#include "nodegraph/platform/PluginLibrary.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

bool startsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

TEST(PluginLibrary, OpenFindAndRelease) {
    Vexa::Platform::LibraryHandle library = Vexa::Platform::loadLibrary(KORVANE_TEST_PLUGIN_ACCEPTED);
    ASSERT_NE(library, nullptr) << Vexa::Platform::libraryErrorText();
    EXPECT_NE(Vexa::Platform::getLibraryFunction(library, "createNodePlugin"), nullptr);
    EXPECT_EQ(Vexa::Platform::getLibraryFunction(library, "noSuchFunction"), nullptr);
    // Read before freeLibrary runs, so the text belongs to the failed lookup.
    const std::string text = Vexa::Platform::libraryErrorText();
    EXPECT_TRUE(startsWith(text, "Failed with error ")) << text;
    EXPECT_NE(text.find("noSuchFunction"), std::string::npos) << text;
    // Nonzero means released; the failing release below gives 0.
    EXPECT_NE(Vexa::Platform::freeLibrary(library), 0);
}

TEST(PluginLibrary, FailuresGiveNullOrZeroAndLeaveATextForTheThread) {
    struct Case {
        const char* name;
        std::function<bool()> fails;  // true when the call reported its failure
        const char* textPart;
    };
    // Each case expects a different text part, so a text left over from the case before would not
    // pass.
    const Case cases[] = {
        {"missing file", [] { return Vexa::Platform::loadLibrary("/nonexistent/libnothing.so") == nullptr; },
         "/nonexistent/libnothing.so"},
        {"not a library", [] { return Vexa::Platform::loadLibrary("/etc/hostname") == nullptr; }, "/etc/hostname"},
        {"lookup without library", [] { return Vexa::Platform::getLibraryFunction(nullptr, "f") == nullptr; },
         "no library or no function name"},
        {"release without library", [] { return Vexa::Platform::freeLibrary(nullptr) == 0; }, "no library handle"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.fails()) << c.name;
        const std::string text = Vexa::Platform::libraryErrorText();
        EXPECT_TRUE(startsWith(text, "Failed with error ")) << c.name << ": " << text;
        EXPECT_NE(text.find(c.textPart), std::string::npos) << c.name << ": " << text;
    }
}

}  // namespace
