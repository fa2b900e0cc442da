/*
 * Checks MeState, which keeps the latest error and tells listeners about it. setError stores a
 * failing value and passes it to the connected handlers, while a success value is ignored
 * altogether, so an error stays until another replaces it. The last test lets two writers and one
 * reader share a state to show that copies are whole.
 */
#include "engine/MeState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// The tests connect it through a lambda holding a reference; a copied functor would collect into
// its own vectors and leave the test's log empty.
struct SignalLog {
    std::vector<std::string> messages;
    std::vector<int> codes;
    void operator()(ErrorValue error) {
        messages.push_back(error.getMsg());
        codes.push_back(error.getErrorCode());
    }
};

TEST(MeState, FreshStateHoldsNoError) {
    MeState state;
    EXPECT_FALSE(state.hasError());
    EXPECT_FALSE(state.getError().isError());
    EXPECT_EQ(state.getError().getMsg(), "");
    EXPECT_EQ(state.getErrorObjectName(), "MeState");
}

TEST(MeState, SuccessValueChangesNothingAndFiresNothing) {
    MeState state;
    SignalLog log;
    state.connectStateSignal([&log](ErrorValue e) { log(e); });
    state.setError(ErrorValue());
    EXPECT_FALSE(state.hasError());
    EXPECT_TRUE(log.messages.empty());

    // Also once an error is set: a success value does not clear it.
    state.setError(ErrorValue(7, "frame %d failed", 7));
    state.setError(ErrorValue());
    EXPECT_TRUE(state.hasError());
    EXPECT_EQ(state.getError().getMsg(), "frame 7 failed");
    EXPECT_EQ(log.messages.size(), 1u);
}

TEST(MeState, EachErrorReplacesTheLastAndIsBroadcast) {
    MeState state;
    SignalLog log;
    state.connectStateSignal([&log](ErrorValue e) { log(e); });
    state.setError(ErrorValue(3, "first"));
    state.setError(ErrorValue(9, "second"));
    EXPECT_TRUE(state.hasError());
    EXPECT_EQ(state.getError().getMsg(), "second");
    EXPECT_EQ(state.getError().getErrorCode(), 9);
    EXPECT_EQ(log.messages, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(log.codes, (std::vector<int>{3, 9}));
}

TEST(MeState, ListenerMayReadTheStateItWasToldAbout) {
    MeState state;
    std::string seen;
    bool flagSeen = false;
    // The error has to be stored before the handlers run, and no lock may be held then that would
    // block these reads on the same thread.
    state.connectStateSignal([&](ErrorValue) {
        flagSeen = state.hasError();
        seen = state.getError().getMsg();
    });
    state.setError(ErrorValue("broken"));
    EXPECT_TRUE(flagSeen);
    EXPECT_EQ(seen, "broken");
}

// Workers record errors while another thread polls the state, as the render manager does between
// asynchronous frames: every copy read is whole and is one of the messages written.
TEST(MeState, ConcurrentWritersAndReadersSeeWholeValues) {
    MeState state;
    // The texts differ in letter and length, so a copy mixed from two writes equals neither of
    // them.
    const std::string messages[2] = {std::string(300, 'a'), std::string(700, 'b')};
    std::atomic<bool> stop(false);
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < 2000; ++i) {
                state.setError(ErrorValue(w, "%s", messages[w].c_str()));
            }
        });
    }
    // A plain int is enough: only the reader thread changes it, and it is read after the join.
    int bad = 0;
    std::thread reader([&] {
        while (!stop.load()) {
            if (state.hasError()) {
                const ErrorValue copy = state.getError();
                if (!copy.isError() || (copy.getMsg() != messages[0] && copy.getMsg() != messages[1])) {
                    ++bad;
                }
            }
        }
    });
    for (std::thread& t : writers) {
        t.join();
    }
    // Set after the writers have finished, so the reader keeps polling for as long as writes can
    // happen.
    stop = true;
    reader.join();
    EXPECT_EQ(bad, 0);
    EXPECT_TRUE(state.hasError());
}

}  // namespace
