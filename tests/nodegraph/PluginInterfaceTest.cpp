#include "nodegraph/PluginInterface.h"

#include <gtest/gtest.h>

#include <memory>

#include "PluginTestPlugins.h"

namespace {

// What a plug-in gets from the interface when it overrides only what it must.
TEST(NodePluginInterface, BaseAnswersAreNeutral) {
    plugintest::CountedPlugin plugin(7, {"Gamma"}, nullptr);
    NodePluginInterface& base = plugin;
    EXPECT_EQ(base.getParameterDescription("Gamma", "gamma"), nullptr);
    EXPECT_EQ(base.getParameterDefault("Gamma", "gamma"), nullptr);
    EXPECT_TRUE(base.getParameterValues("Gamma", "gamma").empty());
    EXPECT_TRUE(base.getAuxObject("sampleFlag").empty());
    EXPECT_TRUE(base.getCategories("Gamma").empty());
    EXPECT_FALSE(base.getTypeFlag("Gamma"));
}

TEST(NodePluginInterface, BaseConfigureIgnoresTheAttributeAndReleasesTheValue) {
    plugintest::CountedPlugin plugin(7, {}, nullptr);
    auto payload = std::make_shared<int>(5);
    const ErrorValue result = plugin.configure("anything", boost::any(payload));
    EXPECT_FALSE(result.isError());
    EXPECT_EQ(result.getErrorCode(), 0);
    EXPECT_EQ(result.getMsg(), "");
    EXPECT_EQ(payload.use_count(), 1);
}

TEST(MessageDescriptor, HoldsNameAndValueType) {
    const MessageDescriptor fresh;
    EXPECT_EQ(fresh.name, "");
    EXPECT_EQ(fresh.valueType, 0);
    const MessageDescriptor gamma("setGamma", 1);
    EXPECT_EQ(gamma, MessageDescriptor("setGamma", 1));
    EXPECT_NE(gamma, MessageDescriptor("setGamma", 0));
    EXPECT_NE(gamma, MessageDescriptor("setGain", 1));
}

}  // namespace
