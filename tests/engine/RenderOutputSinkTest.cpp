/*
 * Checks how a sink passes a render output set on: the connected slots run in connection order on
 * the caller's set, and whatever a slot throws reaches the caller of send.
 */
#include "engine/RenderOutputSink.h"

#include <gtest/gtest.h>

#include <boost/function.hpp>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/RenderOutputSet.h"

namespace {

TEST(RenderOutputSink, SendsTheSetToEverySlotInOrder) {
    RenderOutputSink sink;
    RenderOutputSet set(7, ErrorValue(), GraphRunStatistics());
    std::vector<std::string> calls;
    sink.connect([&](RenderOutputSet* s) { calls.push_back("first " + std::to_string(s->getFrameNumber())); });
    sink.connect([&](RenderOutputSet* s) { calls.push_back("second " + std::to_string(s->getFrameNumber())); });
    EXPECT_FALSE(sink.send(&set).isError());
    EXPECT_EQ(calls, (std::vector<std::string>{"first 7", "second 7"}));

    // With no slot connected, send has nothing to call and still reports success.
    RenderOutputSink unconnected;
    EXPECT_FALSE(unconnected.send(&set).isError());
}

TEST(RenderOutputSink, SlotExceptionsPassOn) {
    RenderOutputSet set(0, ErrorValue(), GraphRunStatistics());
    {
        RenderOutputSink sink;
        sink.connect([](RenderOutputSet*) { throw ErrorValue("receiver refused"); });
        try {
            sink.send(&set);
            // FAIL returns from the test function, so it is reached only if send swallowed the
            // exception.
            FAIL() << "no exception";
        } catch (const ErrorValue& e) {
            EXPECT_EQ(e.getMsg(), "receiver refused");
        }
    }
    {
        RenderOutputSink sink;
        // An empty function can be connected without complaint; the failure appears only when send
        // tries to call it.
        sink.connect(boost::function<void(RenderOutputSet*)>());
        try {
            sink.send(&set);
            FAIL() << "no exception";
        } catch (const boost::bad_function_call& e) {
            EXPECT_STREQ(e.what(), "call to empty boost::function");
        }
    }
}

}  // namespace
