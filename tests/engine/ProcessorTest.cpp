/*
 * Checks the Processor interface through a small subclass that writes frames, actions and its own
 * destruction into a log the test owns. One test reads the hub link and preflight table straight
 * after construction. The other holds the processor by a base pointer, sends it frames, a
 * preflight and an action, deletes it, and compares the whole log, so the order of calls matters.
 */
#include "engine/Processor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ImageDefinition.h"
#include "engine/OutputObserver.h"

namespace {

// The smallest processor: records what the engine asks of it.
class RecordingProcessor : public Processor {
public:
    RecordingProcessor(NodeComHub* hub, std::vector<std::string>* log) : Processor(hub), mLog(log) {}
    ~RecordingProcessor() override { mLog->push_back("destroyed"); }

    // The lock is held until return, so it covers both the log entry and the preflight table. A
    // negative image number becomes the error code: -3 yields code -3, while 0 and above yield a
    // default ErrorValue, which the test reads as success.
    ErrorValue process(const ImageDefinition& request) override {
        boost::mutex::scoped_lock lock(getMutex());
        mLog->push_back(std::string("process ") + request.getFrameName());
        if (request.isPreflight()) {
            getPreflightTable()["node.out"] = PreflightResult{64, 32, 3};
        }
        return request.getImageNumber() < 0 ? ErrorValue(request.getImageNumber(), "bad frame") : ErrorValue();
    }
    ErrorValue executeNodeAction(const ElementIdHashedString& nodeId, const std::string& action) override {
        mLog->push_back("action " + nodeId.getName() + " " + action);
        return ErrorValue();
    }
    ErrorValue addOutputObserver(boost::shared_ptr<OutputObserver> observer) override {
        mObserver = observer;
        return ErrorValue();
    }

private:
    std::vector<std::string>* mLog;
    boost::shared_ptr<OutputObserver> mObserver;
};

TEST(Processor, HubLinkStartsWithTheHubAndNothingElse) {
    std::vector<std::string> log;
    // An address with no object behind it: the link only has to carry the pointer, so nothing in
    // this test may follow it.
    NodeComHub* hub = reinterpret_cast<NodeComHub*>(0x1000);
    RecordingProcessor processor(hub, &log);
    NodeComHubLink* link = processor.getHubLink();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link, processor.getHubLink());  // one link per processor, handed to every node
    EXPECT_EQ(link->hub, hub);
    EXPECT_EQ(link->id.getHash(), 0u);
    EXPECT_EQ(link->id.getPrefix(), "");
    EXPECT_TRUE(link->entries.empty());
    EXPECT_TRUE(processor.getPreflightTable().empty());
}

TEST(Processor, EngineDrivesItThroughTheBase) {
    std::vector<std::string> log;
    // Owned through the base type, so the "destroyed" entry depends on Processor having a virtual
    // destructor.
    std::unique_ptr<Processor> processor(new RecordingProcessor(nullptr, &log));

    EXPECT_FALSE(processor->process(ImageDefinition(0, 0, "good", "", 0)).isError());
    const ErrorValue failed = processor->process(ImageDefinition(-3, -3, "bad", "", 0));
    EXPECT_TRUE(failed.isError());
    EXPECT_EQ(failed.getErrorCode(), -3);

    ImageDefinition preflight(1, 1, "sizes", "", 0);
    preflight.setPreflight(true);
    processor->process(preflight);
    ASSERT_EQ(processor->getPreflightTable().count("node.out"), 1u);
    EXPECT_EQ(processor->getPreflightTable().at("node.out").width, 64);
    EXPECT_EQ(processor->getPreflightTable().at("node.out").height, 32);
    EXPECT_EQ(processor->getPreflightTable().at("node.out").planes, 3);

    EXPECT_FALSE(processor->executeNodeAction(ElementIdHashedString("Viewer", "v1"), "reset").isError());
    EXPECT_FALSE(processor->addOutputObserver(boost::shared_ptr<OutputObserver>()).isError());

    // The render manager waits for a run in progress by locking and unlocking the processor's mutex.
    { boost::mutex::scoped_lock wait(processor->getMutex()); }
    // Deleted before the comparison so that "destroyed" is already the last entry. The block above
    // has released the mutex by then; a mutex must not be destroyed while locked.
    processor.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"process good", "process bad", "process sizes",
                                             "action v1 reset", "destroyed"}));
}

}  // namespace
