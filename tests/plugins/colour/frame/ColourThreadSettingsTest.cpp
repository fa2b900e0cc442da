#include <gtest/gtest.h>

#include "plugins/colour/frame/ColourThreadSettings.h"
#include "plugins/colour/support/ColourTestSupport.h"

namespace {

class NullProcessor : public GenericParallelProcessor {
public:
    ErrorValue processThread(int) override { return ErrorValue(); }
};

TEST(ColourThreadSettings, MessagesStoreChangesAndLeaveTheReplyCode) {
    ColourThreadSettings settings;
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
        reply.set(Node::MsgUnknown, "kept");
        EXPECT_TRUE(settings.receive(reply, NodeMessage(c.name, c.value)));
        EXPECT_EQ(reply.isDataChanged(), c.dirty);
        EXPECT_EQ(reply.getResult(), Node::MsgUnknown);
        EXPECT_EQ(reply.getMsg(), "kept");
    }
    NodeMsgResponse reply;
    EXPECT_FALSE(settings.receive(reply, NodeMessage("setGain", boost::any(1.0))));
    EXPECT_EQ(settings.getThreadCount(), 4);
    EXPECT_EQ(settings.getModelName(), "None");
    EXPECT_EQ(settings.getGroupId(), "colour");
}

TEST(ColourThreadSettings, BadModelsAndValuesLeaveAsExceptionsAndChangeNothing) {
    ColourThreadSettings settings;
    NodeMsgResponse reply;
    EXPECT_EQ(colourtest::thrownText([&] {
                  settings.receive(reply, NodeMessage("setThreadingModel", boost::any(std::string("boost"))));
              }),
              "invalid threading model 'boost'");
    EXPECT_THROW(settings.receive(reply, NodeMessage("setNumCpuThreads", boost::any(2.0))), std::bad_cast);
    EXPECT_THROW(settings.receive(reply, NodeMessage("setThreadingGroupId", boost::any(3))), std::bad_cast);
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
    EXPECT_EQ(other.getNumThreads(), 1);
}

} // namespace
