#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "nodegraph/MetaNode.h"
#include "nodegraph/support/MetaTestNodes.h"
#include "nodegraph/support/NodeTestSupport.h"

namespace {

using metatest::Calls;
using metatest::RecordingCpuNode;
using metatest::RecordingGpuNode;

std::string thrownText(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErrorValue& e) {
        return e.getMsg();
    }
    return "<nothing thrown>";
}

// A meta node "Gain:g" with the implementations asked for.
struct Meta {
    Meta(bool cpu, bool gpu)
        : node(new MetaNode(ElementIdHashedString("Gain", "g"),
                            cpu ? new RecordingCpuNode("Gain", "g", cpuCalls) : nullptr,
                            gpu ? new RecordingGpuNode("Gain", "g", &source, gpuCalls) : nullptr)) {}

    RecordingCpuNode* cpu() const { return static_cast<RecordingCpuNode*>(node->getCpuImplementation()); }
    RecordingGpuNode* gpu() const { return static_cast<RecordingGpuNode*>(node->getGpuImplementation()); }

    Calls cpuCalls;
    Calls gpuCalls;
    GlContextSource source;
    std::unique_ptr<MetaNode> node;
};

NodeMsgResponse renderMode(MetaNode& node, const boost::any& value) {
    return node.receiveMsg(NodeMessage("rendermode", value));
}

TEST(MetaNode, ConstructionReparentsPortsAndChoosesTheSide) {
    struct Case {
        bool cpu;
        bool gpu;
        int32_t mode;
    };
    const Case cases[] = {{true, true, 1}, {true, false, 1}, {false, true, 2}, {false, false, 0}};
    for (const Case& c : cases) {
        Meta m(c.cpu, c.gpu);
        SCOPED_TRACE(testing::Message() << "cpu " << c.cpu << " gpu " << c.gpu);
        EXPECT_EQ(m.node->getRenderMode(), c.mode);
        EXPECT_EQ(m.node->isRenderingOnCpu(), c.mode == 1);
        EXPECT_EQ(m.node->isRenderingOnGpu(), c.mode == 2);
        EXPECT_EQ(m.node->hasCpuImplementation(), c.cpu);
        EXPECT_EQ(m.node->hasGpuImplementation(), c.gpu);
        if (c.cpu) {
            EXPECT_EQ(m.cpu()->inPort().getOwner(), m.node.get());
            EXPECT_EQ(m.cpu()->outPort().getOwner(), m.node.get());
        }
        if (c.gpu) {
            EXPECT_EQ(m.gpu()->inPort().getOwner(), m.node.get());
            EXPECT_EQ(m.gpu()->outPort().getOwner(), m.node.get());
        }
        const PortDependencyList deps = m.node->getPortDependencies();
        ASSERT_EQ(deps.size(), c.mode == 0 ? 0u : 1u);
        if (!deps.empty()) {
            EXPECT_EQ(deps[0].first.toString(), "ElementID(Gain:g:in)");
            EXPECT_EQ(deps[0].second.toString(), "ElementID(Gain:g:out)");
        }
        // Reparenting the meta node itself changes nothing.
        m.node->reparentPorts(nullptr);
        if (c.cpu) {
            EXPECT_EQ(m.cpu()->outPort().getOwner(), m.node.get());
        }
    }
}

TEST(MetaNode, DeletesBothImplementations) {
    Meta m(true, true);
    m.node.reset();
    EXPECT_TRUE(m.cpuCalls.deleted);
    EXPECT_TRUE(m.gpuCalls.deleted);
}

TEST(MetaNode, RenderModeMessage) {
    struct Case {
        bool cpu;
        bool gpu;
        boost::any value;
        Node::MsgReturnType code;
        std::string textStart;
        bool dataChanged;
        int32_t mode;
    };
    const Case cases[] = {
        {true, true, std::string("gpu"), Node::MsgHandled, "", true, 2},
        {true, true, std::string("cpu"), Node::MsgHandled, "", false, 1},
        // A side without implementation: the node stays where it is, but the reply says changed.
        {true, false, std::string("gpu"), Node::MsgHandled, "", true, 1},
        {false, true, std::string("cpu"), Node::MsgHandled, "", true, 2},
        {true, true, std::string("GPU"), Node::MsgInvalidData, "ElementID(Gain:g): Unknown render mode 'GPU'", false,
         1},
        {true, true, std::string(""), Node::MsgInvalidData, "ElementID(Gain:g): Unknown render mode ''", false, 1},
        {true, true, 2, Node::MsgInvalidData, "ElementID(Gain:g): invalid data type int in message 'rendermode' (",
         false, 1},
        {true, true, boost::any(), Node::MsgInvalidData,
         "ElementID(Gain:g): invalid data type void in message 'rendermode' (", false, 1},
    };
    for (const Case& c : cases) {
        Meta m(c.cpu, c.gpu);
        const NodeMsgResponse reply = renderMode(*m.node, c.value);
        SCOPED_TRACE(reply.getMsg());
        EXPECT_EQ(reply.getResult(), c.code);
        EXPECT_EQ(reply.getMsg().rfind(c.textStart, 0), 0u);
        if (c.code == Node::MsgHandled) {
            EXPECT_EQ(reply.getMsg(), "");
        }
        EXPECT_EQ(reply.isDataChanged(), c.dataChanged);
        EXPECT_EQ(m.node->getRenderMode(), c.mode);
        // The implementations never see the message.
        EXPECT_TRUE(m.cpuCalls.messages.empty());
        EXPECT_TRUE(m.gpuCalls.messages.empty());
    }

    Meta both(true, true);
    EXPECT_TRUE(renderMode(*both.node, std::string("gpu")).isDataChanged());
    EXPECT_FALSE(renderMode(*both.node, std::string("gpu")).isDataChanged());
    EXPECT_TRUE(renderMode(*both.node, std::string("cpu")).isDataChanged());
    EXPECT_TRUE(both.node->isRenderingOnCpu());
}

TEST(MetaNode, SetRenderModeAnswersAndIgnoresOtherModes) {
    Meta m(true, true);
    EXPECT_FALSE(m.node->setRenderMode(1));
    EXPECT_FALSE(m.node->setRenderMode(0));
    EXPECT_FALSE(m.node->setRenderMode(3));
    EXPECT_EQ(m.node->getRenderMode(), 1);
    EXPECT_TRUE(m.node->setRenderMode(2));
    EXPECT_EQ(m.node->getRenderMode(), 2);

    // Neither implementation: a switch lands on the GPU side, which stays empty.
    Meta none(false, false);
    EXPECT_TRUE(none.node->setRenderMode(1));
    EXPECT_EQ(none.node->getRenderMode(), 2);
}

TEST(MetaNode, SwitchingMarksTheNewSideAndTheProducersOfItsInputsDirty) {
    Meta m(true, true);
    nodetest::SourceCpuNode imageProducer("up");
    metatest::GpuSourceNode textureProducer("UpTex", "up", &m.source);
    NodePortOut* upImage = imageProducer.getOutPort("out");
    NodePortOut* upTexture = textureProducer.getOutPort("out");
    m.cpu()->inPort().connect(upImage);
    m.gpu()->inPort().connect(upTexture);
    auto clean = [&] {
        NodePort* ports[] = {upImage, upTexture, &m.cpu()->outPort(), &m.gpu()->outPort()};
        for (NodePort* p : ports)
            p->setDirty(false);
    };

    clean();
    ASSERT_TRUE(m.node->setRenderMode(2));
    EXPECT_TRUE(m.gpu()->outPort().isDirty());
    EXPECT_TRUE(upTexture->isDirty());
    EXPECT_FALSE(m.cpu()->outPort().isDirty());
    EXPECT_FALSE(upImage->isDirty());

    clean();
    ASSERT_TRUE(m.node->setRenderMode(1));
    EXPECT_TRUE(m.cpu()->outPort().isDirty());
    EXPECT_TRUE(upImage->isDirty());
    EXPECT_FALSE(m.gpu()->outPort().isDirty());
    EXPECT_FALSE(upTexture->isDirty());

    // An unlinked in port has no producer to mark.
    m.gpu()->inPort().connect(nullptr);
    clean();
    ASSERT_TRUE(m.node->setRenderMode(2));
    EXPECT_TRUE(m.gpu()->outPort().isDirty());
    EXPECT_FALSE(upTexture->isDirty());

    clean();
    m.node->setDirty();
    EXPECT_TRUE(m.cpu()->outPort().isDirty());
    EXPECT_TRUE(m.gpu()->outPort().isDirty());
}

TEST(MetaNode, ProcessAndActionsGoToTheActiveSideAndSayWhere) {
    nodetest::CaptureOutput& log = nodetest::capture();
    Meta m(true, true);
    m.node->process(nullptr, nullptr);
    EXPECT_FALSE(m.node->executeAction("x").isError());
    EXPECT_EQ(m.cpuCalls.process, 1);
    EXPECT_EQ(m.cpuCalls.actions, 1);
    EXPECT_EQ(m.gpuCalls.process, 0);
    EXPECT_TRUE(log.has(" DBG: ", "ElementID(Gain:g)::process: processing on CPU"));
    EXPECT_TRUE(log.has(" DBG: ", "ElementID(Gain:g)::executeAction: executing action on CPU"));

    m.node->setRenderMode(2);
    m.node->process(nullptr, nullptr);
    m.node->executeAction("x");
    EXPECT_EQ(m.gpuCalls.process, 1);
    EXPECT_EQ(m.gpuCalls.actions, 1);
    EXPECT_EQ(m.cpuCalls.process, 1);
    EXPECT_TRUE(log.has(" DBG: ", "ElementID(Gain:g)::process: processing on GPU"));
    EXPECT_TRUE(log.has(" DBG: ", "ElementID(Gain:g)::executeAction: executing action on GPU"));

    // A GPU-only node renders on the GPU from the start.
    log.clear();
    Meta gpuOnly(false, true);
    gpuOnly.node->process(nullptr, nullptr);
    EXPECT_EQ(gpuOnly.gpuCalls.process, 1);
    EXPECT_TRUE(log.has(" DBG: ", "process: processing on GPU"));
    EXPECT_FALSE(log.has(" DBG: ", "process: processing on CPU"));
}

TEST(MetaNode, WithoutTheActiveImplementationEveryForwardIsAnInternalError) {
    Meta none(false, false);
    const std::string rendering =
        "internal error: Rendering on GPU requested without GPU implementation for node ElementID(Gain:g)";
    EXPECT_EQ(thrownText([&] { none.node->process(nullptr, nullptr); }), rendering);
    EXPECT_EQ(thrownText([&] { none.node->getInPort("in"); }), rendering);
    EXPECT_EQ(thrownText([&] { none.node->getOutPort("out"); }), rendering);
    EXPECT_EQ(thrownText([&] { none.node->executeAction("x"); }),
              "internal error: Node action on GPU requested without GPU implementation for node ElementID(Gain:g)");
    EXPECT_EQ(none.node->getInPortOf("in", 1), nullptr);
    EXPECT_EQ(none.node->getOutPortOf("out", 2), nullptr);
    // Messages reach nobody and are answered with a plain reply.
    const NodeMsgResponse reply = none.node->receiveMsg(NodeMessage("setGain", boost::any(2.0)));
    EXPECT_EQ(reply.getResult(), Node::MsgHandled);
    EXPECT_FALSE(reply.isDataChanged());
    none.node->setDirty();
}

TEST(MetaNode, PortLookupsFollowTheRenderMode) {
    Meta m(true, true);
    EXPECT_EQ(m.node->getInPort("in"), &m.cpu()->inPort());
    EXPECT_EQ(m.node->getOutPort("out"), &m.cpu()->outPort());
    EXPECT_EQ(m.node->getInPortOf("in", 2), &m.gpu()->inPort());
    EXPECT_EQ(m.node->getOutPortOf("out", 1), &m.cpu()->outPort());
    // Any mode but 1 names the GPU side.
    EXPECT_EQ(m.node->getOutPortOf("out", 0), &m.gpu()->outPort());
    m.node->setRenderMode(2);
    EXPECT_EQ(m.node->getInPort("in"), &m.gpu()->inPort());
    EXPECT_EQ(m.node->getOutPort("out"), &m.gpu()->outPort());
    // A wrong name is the implementation's error.
    EXPECT_EQ(thrownText([&] { m.node->getInPort("in0"); }), "In port with ID 'in0' not found");

    Meta cpuOnly(true, false);
    EXPECT_EQ(cpuOnly.node->getInPortOf("in", 2), nullptr);
    EXPECT_EQ(cpuOnly.node->getOutPortOf("out", 1), &cpuOnly.cpu()->outPort());
}

TEST(MetaNode, OtherMessagesReachBothSidesAndTheActiveOneAnswers) {
    struct Case {
        bool cpu;
        bool gpu;
        int32_t mode;
        const char* answer;
    };
    const Case cases[] = {
        {true, true, 1, "cpu"}, {true, true, 2, "gpu"}, {true, false, 1, "cpu"}, {false, true, 2, "gpu"}};
    for (const Case& c : cases) {
        Meta m(c.cpu, c.gpu);
        m.node->setRenderMode(c.mode);
        const NodeMsgResponse reply = m.node->receiveMsg(NodeMessage("setGain", boost::any(2.0)));
        EXPECT_EQ(reply.getMsg(), c.answer);
        EXPECT_TRUE(reply.isDataChanged());
        EXPECT_EQ(m.cpuCalls.messages.size(), c.cpu ? 1u : 0u);
        EXPECT_EQ(m.gpuCalls.messages.size(), c.gpu ? 1u : 0u);
    }
    Meta m(true, true);
    const NodeMsgResponse unknown = m.node->receiveMsg(NodeMessage("setOther", boost::any(1)));
    EXPECT_EQ(unknown.getResult(), Node::MsgUnknown);
    EXPECT_EQ(unknown.getMsg(), "ElementID(Gain:g): unknown message type 'setOther'");
    EXPECT_EQ(m.gpuCalls.messages, std::vector<std::string>{"setOther"});
}

TEST(MetaNode, OutsidePointersReachTheImplementationsOnly) {
    char monitor = 0, files = 0, hub = 0;
    auto* monitorPtr = reinterpret_cast<PerformanceMonitor*>(&monitor);
    auto* filesPtr = reinterpret_cast<FileOutputManager*>(&files);
    auto* hubPtr = reinterpret_cast<NodeComHub*>(&hub);
    Meta m(true, true);
    m.node->setPerformanceMonitor(monitorPtr);
    m.node->setFileOutputManager(filesPtr);
    m.node->setComHubLink(hubPtr);
    for (Node* impl : {static_cast<Node*>(m.cpu()), static_cast<Node*>(m.gpu())}) {
        EXPECT_EQ(impl->getPerformanceMonitor(), monitorPtr);
        EXPECT_EQ(impl->getFileOutputManager(), filesPtr);
        EXPECT_EQ(impl->getComHubLink(), hubPtr);
    }
    const Node& asNode = *m.node;
    EXPECT_EQ(asNode.getPerformanceMonitor(), nullptr);
    EXPECT_EQ(asNode.getFileOutputManager(), nullptr);
    EXPECT_EQ(asNode.getComHubLink(), nullptr);

    Meta gpuOnly(false, true);
    gpuOnly.node->setFileOutputManager(filesPtr);
    EXPECT_EQ(gpuOnly.gpu()->getFileOutputManager(), filesPtr);
}

TEST(MetaNode, RootSourceReachesRootImplementationsAndRootQueriesTheActiveOne) {
    GlContextSource source;
    nodetest::FakeInputSource inputs;
    auto* cpuRoot = new nodetest::SourceCpuNode("s");
    auto* gpuRoot = new metatest::GpuSourceNode("Source", "s", &source);
    gpuRoot->newInput = true;
    MetaNode roots(ElementIdHashedString("Source", "s"), cpuRoot, gpuRoot);
    EXPECT_TRUE(roots.setRootNodeSource(&inputs));
    EXPECT_EQ(cpuRoot->getInputManager(), &inputs);
    EXPECT_EQ(gpuRoot->getInputManager(), &inputs);
    EXPECT_EQ(cpuRoot->managerSetCount(), 1);
    EXPECT_EQ(gpuRoot->managerSetCount, 1);
    EXPECT_FALSE(roots.getRootNode());
    roots.setRenderMode(2);
    EXPECT_TRUE(roots.getRootNode());

    auto* gpuOnlyRoot = new metatest::GpuSourceNode("Source", "t", &source);
    MetaNode gpuRootOnly(ElementIdHashedString("Source", "t"), nullptr, gpuOnlyRoot);
    EXPECT_TRUE(gpuRootOnly.setRootNodeSource(&inputs));
    EXPECT_EQ(gpuOnlyRoot->managerSetCount, 1);

    Meta plain(true, true);
    EXPECT_FALSE(plain.node->setRootNodeSource(&inputs));
    EXPECT_EQ(thrownText([&] { plain.node->getRootNode(); }), "Can haz no RootNode");
    Meta none(false, false);
    EXPECT_FALSE(none.node->setRootNodeSource(&inputs));
    EXPECT_EQ(thrownText([&] { none.node->getRootNode(); }), "Can haz no RootNode");
}

} // namespace
