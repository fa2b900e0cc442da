#include "nodegraph/PluginTableLuts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Four writers that log their calls; the one at failAt returns an error, the one at throwAt throws.
struct Writers {
    std::vector<std::string> calls;
    int failAt = -1;
    int throwAt = -1;

    std::vector<CurveTableWriter> make() {
        std::vector<CurveTableWriter> writers;
        const char* names[] = {"Cevrav3", "gamma", "tonemap", "camera2video"};
        for (int i = 0; i < 4; ++i) {
            writers.push_back([this, i, name = std::string(names[i])](std::string prefix) {
                calls.push_back(name + ":" + prefix);
                if (i == throwAt) {
                    throw ErrorValue(7, "cannot write %s", name.c_str());
                }
                if (i == failAt) {
                    return ErrorValue(3, "table %s failed", name.c_str());
                }
                return ErrorValue();
            });
        }
        return writers;
    }
};

TEST(ConfigureTableLuts, OnlyTheExactAttributeNameIsKnown) {
    for (const char* attribute : {"tableluts", "TableLut", "TABLELUTS", "TableLuts ", " TableLuts", "", "sampleFlag"}) {
        Writers writers;
        const ErrorValue result = configureTableLuts(attribute, boost::any(std::string("/tmp/luts/")), writers.make());
        EXPECT_TRUE(result.isError()) << attribute;
        EXPECT_EQ(result.getMsg(), std::string("unkown attribute '") + attribute + "'");
        EXPECT_TRUE(writers.calls.empty()) << attribute;
    }
}

TEST(ConfigureTableLuts, EmptyPrefixWritesNothing) {
    const boost::any empties[] = {boost::any(std::string()), boost::any(static_cast<const char*>("")),
                                  boost::any(static_cast<const char*>(nullptr))};
    for (const boost::any& value : empties) {
        Writers writers;
        const ErrorValue result = configureTableLuts("TableLuts", value, writers.make());
        EXPECT_FALSE(result.isError()) << result.getMsg();
        EXPECT_TRUE(writers.calls.empty());
    }
}

TEST(ConfigureTableLuts, WritersRunInOrderWithThePrefixOfEachTextForm) {
    char mutableText[] = "/tmp/luts/run1_";
    const boost::any values[] = {boost::any(std::string("/tmp/luts/run1_")),
                                 boost::any(static_cast<const char*>("/tmp/luts/run1_")),
                                 boost::any(static_cast<char*>(mutableText))};
    for (const boost::any& value : values) {
        Writers writers;
        const ErrorValue result = configureTableLuts("TableLuts", value, writers.make());
        EXPECT_FALSE(result.isError()) << result.getMsg();
        const std::vector<std::string> expected = {"Cevrav3:/tmp/luts/run1_", "gamma:/tmp/luts/run1_",
                                                   "tonemap:/tmp/luts/run1_", "camera2video:/tmp/luts/run1_"};
        EXPECT_EQ(writers.calls, expected);
    }
}

TEST(ConfigureTableLuts, FirstFailingWriterEndsWithItsError) {
    struct Case {
        int failAt;
        int throwAt;
        size_t calls;
        const char* message;
        int code;
    };
    const Case cases[] = {
        {0, -1, 1, "table Cevrav3 failed", 3},
        {1, -1, 2, "table gamma failed", 3},
        {3, -1, 4, "table camera2video failed", 3},
        {-1, 2, 3, "cannot write tonemap", 7},  // a thrown error becomes the result
        {2, 0, 1, "cannot write Cevrav3", 7},
    };
    for (const Case& c : cases) {
        Writers writers;
        writers.failAt = c.failAt;
        writers.throwAt = c.throwAt;
        const ErrorValue result = configureTableLuts("TableLuts", boost::any(std::string("p/")), writers.make());
        EXPECT_TRUE(result.isError());
        EXPECT_EQ(result.getMsg(), c.message);
        EXPECT_EQ(result.getErrorCode(), c.code);
        EXPECT_EQ(writers.calls.size(), c.calls) << c.message;
    }
}

TEST(ConfigureTableLuts, ValueThatIsNoTextIsAnErrorAndIsReleased) {
    auto payload = std::make_shared<int>(1);
    const boost::any values[] = {boost::any(), boost::any(42), boost::any(payload)};
    for (const boost::any& value : values) {
        Writers writers;
        const ErrorValue result = configureTableLuts("TableLuts", value, writers.make());
        EXPECT_TRUE(result.isError());
        EXPECT_EQ(result.getMsg().rfind("value of attribute 'TableLuts' is not a text (", 0), 0u) << result.getMsg();
        EXPECT_TRUE(writers.calls.empty());
    }
    // Only the table above still holds the payload: the call kept no copy.
    EXPECT_EQ(payload.use_count(), 2);
}

}  // namespace
