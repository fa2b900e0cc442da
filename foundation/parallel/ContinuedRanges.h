#pragma once
// The working states of runs over ranges of rows that threads ask for band by band, each thread's
// bands one after the other: a range that starts where an earlier one ended takes that one's state
// back and goes on from where it stopped; any other range gets an idle state (a new one when every
// state is busy), which it must start afresh. The states live as long as the set, so that later
// frames reuse them. Claimed and released from any thread.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

template <typename State>
class ContinuedRanges {
public:
    struct Slot {
        State state;
        // The row a range must start at to continue this slot's; -1: none.
        int nextRow = -1;
        bool busy = false;
    };

    // The slot that continues at first (its nextRow is first); else an idle one, the first for which
    // preferred says true where there is one (its nextRow is -1); else a new one, made by make.
    Slot& claim(int first, const std::function<bool(const State&)>& preferred = nullptr,
                const std::function<void(State&)>& make = nullptr) {
        std::lock_guard<std::mutex> lock(mMutex);
        Slot* idle = nullptr;
        for (const std::unique_ptr<Slot>& slot : mSlots) {
            if (slot->busy) continue;
            if (slot->nextRow == first) {
                slot->busy = true;
                return *slot;
            }
            if (idle == nullptr || (preferred && !preferred(idle->state) && preferred(slot->state))) idle = slot.get();
        }
        if (idle == nullptr) {
            mSlots.push_back(std::unique_ptr<Slot>(new Slot()));
            idle = mSlots.back().get();
            if (make) make(idle->state);
        }
        idle->busy = true;
        idle->nextRow = -1;
        return *idle;
    }

    // The slot's range ended: a range starting at nextRow continues it (-1: none does).
    void release(Slot& slot, int nextRow) {
        std::lock_guard<std::mutex> lock(mMutex);
        slot.nextRow = nextRow;
        slot.busy = false;
    }

    // No slot continues any more (a new frame).
    void restart() {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const std::unique_ptr<Slot>& slot : mSlots) slot->nextRow = -1;
    }

private:
    std::mutex mMutex;
    std::vector<std::unique_ptr<Slot>> mSlots;
};
