/*
 * Sets up what all processors share: an empty preflight table, a mutex and the hub link.
 */
#include "engine/Processor.h"

#include "foundation/Logger.h"
#include "foundation/TimeUtils.h"

namespace {

const Vexa::DummyLogReplacement sLog;
const Vexa::TimeOfDay sLoadTime = Vexa::getCurrentTime();

}  // namespace

Processor::Processor(NodeComHub* hub) : mPreflightTable(), mMutex(), mHubLink(hub) {}

Processor::~Processor() {}
