/*
 * Checks that a newly constructed manager holds no scripts and that its runner has a null script,
 * a null context and an empty name.
 */
#include "engine/ScriptManager.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptManager, StartsEmptyWithAnEmptyRunner) {
    const ScriptManager manager;
    EXPECT_EQ(manager.getErrorObjectName(), "ScriptManager");
    EXPECT_TRUE(manager.getScripts().empty());
    const JobScriptRunner& runner = manager.getJobScriptRunner();
    EXPECT_EQ(runner.getErrorObjectName(), "JobScriptRunner");
    EXPECT_FALSE(runner.getScript());
    EXPECT_FALSE(runner.getContext());
    EXPECT_EQ(runner.getName(), "");
}

}  // namespace
