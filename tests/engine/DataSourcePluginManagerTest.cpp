#include "engine/DataSourcePluginManager.h"

#include <gtest/gtest.h>

#include "support/DataSourceTestSupport.h"

using datasourcetest::CountingSourcePlugin;

namespace {

TEST(DataSourcePluginManagerTest, LookupByTypeAndFirstRegistrationWins) {
    CountingSourcePlugin first;
    CountingSourcePlugin second;
    DataSourcePluginManager manager;
    EXPECT_EQ(manager.getPlugin("Curve"), nullptr);
    ASSERT_FALSE(manager.addPlugin(&first, {"Curve", "Table"}, nullptr).isError());
    ASSERT_FALSE(manager.addPlugin(&second, {"Table", "Map"}, nullptr).isError());
    EXPECT_EQ(manager.getPlugin("Curve"), &first);
    EXPECT_EQ(manager.getPlugin("Table"), &first);
    EXPECT_EQ(manager.getPlugin("Map"), &second);
    EXPECT_EQ(manager.getPlugin("curve"), nullptr);
    EXPECT_TRUE(manager.addPlugin(nullptr, {"X"}, nullptr).isError());
    EXPECT_EQ(manager.getPlugin("X"), nullptr);
}

TEST(DataSourcePluginManagerTest, DestructionDisposesOfEachPluginOnceThroughItsDestroyFunction) {
    int destroyedWithFunction = 0;
    int destroyedByCaller = 0;
    auto* owned = new CountingSourcePlugin(&destroyedWithFunction);
    CountingSourcePlugin kept(&destroyedByCaller);
    {
        DataSourcePluginManager manager;
        ASSERT_FALSE(manager.addPlugin(owned, {"A", "B", "C"}, &datasourcetest::destroyCountingPlugin).isError());
        ASSERT_FALSE(manager.addPlugin(&kept, {"D", "E"}, nullptr).isError());
    }
    EXPECT_EQ(destroyedWithFunction, 1);
    // Without a destroy function the plug-in stays with its owner.
    EXPECT_EQ(destroyedByCaller, 0);
}

}  // namespace
