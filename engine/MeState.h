#pragma once

#include <atomic>

#include <ace/Thread_Mutex.h>
#include <boost/signals2/signal.hpp>

#include "foundation/ErrorObject.h"
#include "foundation/ErrorValue.h"

// The engine's global error. The render thread pool records the first error of an asynchronous
// frame here; every later single run of the render manager refuses to work and returns it. Nothing
// clears it: the state lives as long as the render manager.
//
// Listeners connect to the state signal, which fires with a copy of each error that is set.
class MeState : public ErrorObject {
public:
    typedef boost::signals2::signal<void(ErrorValue)> StateSignal;

    MeState();
    ~MeState() override;

    MeState(const MeState&) = delete;
    MeState& operator=(const MeState&) = delete;

    // Whether an error has been set. Lock-free: it may be polled from any thread.
    bool hasError() const;
    // A copy of the global error (a success value while none is set).
    ErrorValue getError() const;
    // Only an error value changes anything: it replaces the global error, then the state signal
    // fires with a copy. The signal fires after the lock is released, so that a listener may read
    // the state again.
    void setError(ErrorValue error);

    boost::signals2::connection connectStateSignal(const StateSignal::slot_type& slot);

private:
    mutable ACE_Thread_Mutex mLock;
    ErrorValue mGlobalError;
    // Mirrors mGlobalError.isError(); published after the value is in place.
    std::atomic<bool> mHasError;
    StateSignal mStateSignal;
};
