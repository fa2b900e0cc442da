#include "engine/DataSourceFactory.h"

#include <gtest/gtest.h>

#include "engine/DataSourcePluginManager.h"
#include "foundation/LogCapture.h"
#include "support/DataSourceTestSupport.h"

using datasourcetest::CountingSourcePlugin;
using datasourcetest::LengthSource;

namespace {

TEST(DataSourceFactoryTest, NothingIsFoundWhileNoPluginIsRegistered) {
    DataSourcePluginManager manager;
    DataSourceFactory factory(&manager);
    EXPECT_EQ(factory.getDataSource("Curve", nullptr), nullptr);
    EXPECT_EQ(factory.getDataSource("", nullptr), nullptr);

    // Releasing a source of an unknown type (or none at all) does nothing and succeeds.
    testutil::CaptureOutput& capture = testutil::globalCapture();
    LengthSource source("Curve", "c");
    EXPECT_FALSE(factory.releaseDataSource(&source).isError());
    EXPECT_FALSE(factory.releaseDataSource(nullptr).isError());
    EXPECT_TRUE(capture.bodies().empty());
}

TEST(DataSourceFactoryTest, RegisteredPluginCreatesAndReleasesSources) {
    CountingSourcePlugin plugin;
    DataSourcePluginManager manager;
    ASSERT_FALSE(manager.addPlugin(&plugin, {"Curve"}, nullptr).isError());
    DataSourceFactory factory(&manager);

    auto* record = reinterpret_cast<ParameterRecord*>(&plugin);  // only passed through
    DataSource* source = factory.getDataSource("Curve", record);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(plugin.lastRecord, record);
    EXPECT_EQ(source->getTypeName(), "Curve");
    EXPECT_EQ(factory.getDataSource("Other", record), nullptr);

    testutil::CaptureOutput& capture = testutil::globalCapture();
    plugin.releaseResult = ErrorValue("release failed");
    const ErrorValue err = factory.releaseDataSource(source);
    EXPECT_TRUE(err.isError());
    EXPECT_EQ(err.getMsg(), "release failed");
    EXPECT_EQ(plugin.released, 1);
    ASSERT_EQ(capture.bodies().size(), 1u);
    EXPECT_EQ(capture.bodies()[0], " DBG: DataSourceFactory::releaseDataSource: releasing data source Curve/source1\n");
}

}  // namespace
