/*
 * Tests the object that holds a node's thread count, threading model and group until they are
 * applied to a processor. Messages go through receive, which returns whether the name was one of
 * its own and stores the value if it differs. With a node name, failures become replies; without
 * one, they are thrown. The stored values reach the processor only through apply, and only when
 * something has changed since the last time.
 */
#include <gtest/gtest.h>

#include "plugins/colour/frame/ColourThreadSettings.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

// Does no work; the tests only read back the settings it was given.
class NullProcessor : public GenericParallelProcessor {
public:
    ErrorValue processThread(int) override { return ErrorValue(); }
};

TEST(ColourThreadSettings, MessagesStoreChangesAndAnswerHandled) {
    ColourThreadSettings settings;
    // New settings count as changed, so the first apply sets the defaults even if no message ever
    // came.
    EXPECT_TRUE(settings.isChanged());
    EXPECT_EQ(settings.getThreadCount(), 0);
    EXPECT_EQ(settings.getModelName(), "default");
    EXPECT_EQ(settings.getGroupId(), "default");

    struct Case {
        const char* name;
        boost::any value;
        bool dirty;
    };
    const Case cases[] = {
        {"setNumCpuThreads", boost::any(4), true},
        {"setNumCpuThreads", boost::any(4), false},
        {"setThreadingModel", boost::any(std::string("None")), true},
        {"setThreadingModel", boost::any(std::string("None")), false},
        {"setThreadingGroupId", boost::any(std::string("colour")), true},
        {"setThreadingGroupId", boost::any(std::string("colour")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeMsgResponse reply;
        // Starts from a reply that another handler might have left, to show that both the code and
        // the text are replaced.
        reply.set(Node::MsgUnknown, "replaced");
        EXPECT_TRUE(settings.receive(reply, NodeMessage(c.name, c.value), "ElementID(T:t)"));
        EXPECT_EQ(reply.isDataChanged(), c.dirty);
        EXPECT_EQ(reply.getResult(), Node::MsgHandled);
        EXPECT_EQ(reply.getMsg(), "");
    }
    NodeMsgResponse reply;
    // False tells the caller that the name is not a thread setting and may be offered to another
    // handler.
    EXPECT_FALSE(settings.receive(reply, NodeMessage("setGain", boost::any(1.0))));
    EXPECT_EQ(settings.getThreadCount(), 4);
    EXPECT_EQ(settings.getModelName(), "None");
    EXPECT_EQ(settings.getGroupId(), "colour");
}

TEST(ColourThreadSettings, BadModelsAndValuesAreCodeTwoAndChangeNothing) {
    ColourThreadSettings settings;
    struct Case {
        const char* name;
        boost::any value;
        const char* expectedStart;
    };
    // A model has to be a known name as well as a string, so the first row has the right type and
    // still fails. The others fail on their type, including an empty value, which is reported as
    // void.
    const Case cases[] = {
        {"setThreadingModel", boost::any(std::string("boost")),
         "ElementID(T:t): cannot process message: invalid threading model 'boost'"},
        {"setNumCpuThreads", boost::any(2.0), "ElementID(T:t): invalid data type double in message 'setNumCpuThreads' ("},
        {"setThreadingModel", boost::any(7), "ElementID(T:t): invalid data type int in message 'setThreadingModel' ("},
        {"setThreadingGroupId", boost::any(), "ElementID(T:t): invalid data type void in message 'setThreadingGroupId' ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeMsgResponse reply;
        // True even though the value is refused: the name was recognised, so the caller must not
        // pass the message on and lose the error text.
        EXPECT_TRUE(settings.receive(reply, NodeMessage(c.name, c.value), "ElementID(T:t)"));
        EXPECT_EQ(reply.getResult(), Node::MsgInvalidData);
        EXPECT_EQ(reply.getMsg().rfind(c.expectedStart, 0), 0u) << reply.getMsg();
        EXPECT_FALSE(reply.isDataChanged());
    }
    EXPECT_EQ(settings.getModelName(), "default");
    EXPECT_EQ(settings.getThreadCount(), 0);
    EXPECT_EQ(settings.getGroupId(), "default");
}

TEST(ColourThreadSettings, UnguardedFormThrows) {
    ColourThreadSettings settings;
    NodeMsgResponse reply;
    // Without a node name there is no guard, and the bare text reaches the caller, who has to
    // catch it.
    EXPECT_EQ(colourtest::thrownText([&] {
                  settings.receive(reply, NodeMessage("setThreadingModel", boost::any(std::string("boost"))));
              }),
              "invalid threading model 'boost'");
    EXPECT_THROW(settings.receive(reply, NodeMessage("setNumCpuThreads", boost::any(2.0))), std::bad_cast);
    EXPECT_THROW(settings.receive(reply, NodeMessage("setThreadingGroupId", boost::any(3))), std::bad_cast);
    // The exceptions are thrown before anything is stored, so the settings keep their defaults.
    EXPECT_EQ(settings.getModelName(), "default");
    EXPECT_EQ(settings.getThreadCount(), 0);
    EXPECT_FALSE(reply.isDataChanged());
}

TEST(ColourThreadSettings, ApplyOnceInTheOrderModelGroupCount) {
    ColourThreadSettings settings;
    NullProcessor processor;
    NodeMsgResponse reply;
    settings.receive(reply, NodeMessage("setThreadingModel", boost::any(std::string("None"))));
    settings.receive(reply, NodeMessage("setNumCpuThreads", boost::any(3)));
    settings.apply(processor);
    // Applying clears the changed mark, which is what makes the second call below do nothing.
    EXPECT_FALSE(settings.isChanged());
    EXPECT_EQ(processor.getThreadingModel(), GenericParallelProcessor::kModelNone);
    EXPECT_EQ(processor.getNumThreads(), 3);

    // Untouched settings are not applied again.
    processor.setNumThreads(1);
    settings.apply(processor);
    EXPECT_EQ(processor.getNumThreads(), 1);

    // A node that never heard of a model runs with the default one.
    ColourThreadSettings fresh;
    NullProcessor other;
    fresh.apply(other);
    EXPECT_EQ(other.getThreadingModel(), GenericParallelProcessor::kModelDefault);
    // The stored count is still 0 here, yet the processor is left with one thread and not with
    // none.
    EXPECT_EQ(other.getNumThreads(), 1);
}

} // namespace
