#include "engine/FileOutputManager.h"

#include "engine/MeState.h"
#include "foundation/Logger.h"
#include "foundation/TimeUtils.h"

namespace {

const Vexa::DummyLogReplacement sLog;
const Vexa::TimeOfDay sLoadTime = Vexa::getCurrentTime();

}  // namespace

FileOutputManager::FileOutputManager(MeState& state)
    : ErrorObject(0, "OutputManager"), mSaveCoordinator(state, nullptr), mStatusUpdater(), mState(&state) {}

FileOutputManager::~FileOutputManager() {}

void FileOutputManager::stop() {
    mSaveCoordinator.waitForProcessing();
    mSaveCoordinator.purgeQueue();
}
