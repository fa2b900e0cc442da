#include "engine/ScriptManager.h"

#include "foundation/Logger.h"
#include "foundation/TimeUtils.h"

namespace {

const Vexa::DummyLogReplacement sLog;
const Vexa::TimeOfDay sLoadTime = Vexa::getCurrentTime();

}  // namespace

JobScriptRunner::JobScriptRunner() : ErrorObject(0, "JobScriptRunner") {}

JobScriptRunner::~JobScriptRunner() {}

ScriptManager::ScriptManager() : ErrorObject(0, "ScriptManager") {}

ScriptManager::~ScriptManager() {}
