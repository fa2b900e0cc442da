#include "engine/MeState.h"

#include <ace/Guard_T.h>

#include "foundation/Logger.h"
#include "foundation/TimeUtils.h"

namespace {

const Vexa::DummyLogReplacement sLog;
const Vexa::TimeOfDay sLoadTime = Vexa::getCurrentTime();

}  // namespace

MeState::MeState() : ErrorObject(0, "MeState"), mGlobalError(), mHasError(false) {}

MeState::~MeState() {}

bool MeState::hasError() const {
    return mHasError.load(std::memory_order_acquire);
}

ErrorValue MeState::getError() const {
    // The copy is taken under the writers' lock: a std::string read while another thread assigns
    // it could come out torn.
    ACE_Guard<ACE_Thread_Mutex> guard(mLock);
    return mGlobalError;
}

void MeState::setError(ErrorValue error) {
    if (!error.isError()) {
        return;
    }
    {
        ACE_Guard<ACE_Thread_Mutex> guard(mLock);
        mGlobalError = error;
        mHasError.store(true, std::memory_order_release);
    }
    mStateSignal(error);
}

boost::signals2::connection MeState::connectStateSignal(const StateSignal::slot_type& slot) {
    return mStateSignal.connect(slot);
}
