/*
 * Runs the viewer nodes that pass a number, a vector or a table from in port to out port. The
 * first tests follow the number viewer's sensor, which appears on the first run, joins the node's
 * monitor if there is one and leaves it with the node. The next shows that out ports hold their
 * own copy, and the last puts the same questions about ports, messages and errors to all three
 * types. Nodes are joined directly and process() is called by hand, so the source nodes themselves
 * never run.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include "engine/PerformanceMonitor.h"
#include "foundation/MemoryManager.h"
#include "plugins/scaling/viewer/ValueViewerCpuNodes.h"

namespace {

typedef ValueVectorViewerCpuNode<std::pair<double, double>> PairViewer;

std::unique_ptr<ValueViewerCpuNode> makeValueViewer(const char* name) {
    // The node gets the allocator's address, so the allocator is static to outlive every node made
    // here.
    static const Vexa::Memory::StandardMemAllocator allocator;
    return std::unique_ptr<ValueViewerCpuNode>(new ValueViewerCpuNode(
        ElementIdHashedString("ValueViewer", name), Orvik::ImgAlignment(64, 16, 0, 8, 1), &allocator));
}

TEST(ValueViewerCpuNode, PassesEachValueOnAndFeedsItsSensor) {
    PerformanceMonitor monitor;
    auto source = makeValueViewer("src");
    auto viewer = makeValueViewer("latency");
    // Set before the first run, since that run makes the sensor and registers it.
    viewer->setPerformanceMonitor(&monitor);
    viewer->inPort().connect(&source->outPort());
    EXPECT_EQ(viewer->getSensor(), nullptr);

    int fired = 0;
    // These values are exact in binary, so comparing doubles with == is enough.
    const double values[] = {0.25, 0.75, 0.5};
    for (size_t i = 0; i < 3; ++i) {
        source->outPort().setValue(values[i]);
        viewer->process(nullptr, nullptr);
        EXPECT_EQ(viewer->outPort().getValue(), values[i]);
        EXPECT_FALSE(viewer->outPort().isDirty());
        if (i == 0) {
            // Made on the first run, registered with the node's monitor; counts once enabled.
            ASSERT_NE(viewer->getSensor(), nullptr);
            EXPECT_EQ(viewer->getSensor()->getName(), "latency");
            EXPECT_TRUE(viewer->getSensor()->isNotifying());
            EXPECT_EQ(monitor.getSensors(), std::vector<PerformanceSensor*>{viewer->getSensor()});
            // Enabled after the first value has passed: 0.25 is missed, which is why the minimum
            // below is 0.5 and the signal fires for two of the three runs.
            viewer->getSensor()->setEnabled(true);
            viewer->getSensor()->connectUpdateSignal([&fired] { ++fired; });
        }
    }
    PerformanceSensor* sensor = viewer->getSensor();
    EXPECT_EQ(sensor->getLastValue(), 0.5);
    EXPECT_EQ(sensor->getMinimum(), 0.5);
    EXPECT_EQ(sensor->getMaximum(), 0.75);
    EXPECT_EQ(fired, 2);

    // Deleting the node must take its sensor off the monitor's list, so the local pointer sensor
    // is not to be used after this.
    viewer.reset();
    EXPECT_TRUE(monitor.getSensors().empty());
}

TEST(ValueViewerCpuNode, SensorWithoutMonitor) {
    auto source = makeValueViewer("src");
    auto viewer = makeValueViewer("v");
    viewer->inPort().connect(&source->outPort());
    source->outPort().setValue(1.5);
    viewer->process(nullptr, nullptr);
    ASSERT_NE(viewer->getSensor(), nullptr);
    // Without a monitor the sensor is still made and the value still passes.
    EXPECT_EQ(viewer->getSensor()->getMonitor(), nullptr);
    EXPECT_EQ(viewer->outPort().getValue(), 1.5);
}

TEST(ValueViewers, VectorsAndTablesAreCopiedByValue) {
    PairViewer pairSource(ElementIdHashedString("ValueVectorViewer", "src"));
    PairViewer pairs(ElementIdHashedString("ValueVectorViewer", "view"));
    pairs.inPort().connect(&pairSource.outPort());
    pairSource.outPort().setValue({{1.0, 2.0}, {3.0, 4.0}});
    pairs.process(nullptr, nullptr);
    // Changing the source after the run must not reach the viewer's out port.
    pairSource.outPort().setValue({{9.0, 9.0}});
    EXPECT_EQ(pairs.outPort().getValue(), (PairVector{{1.0, 2.0}, {3.0, 4.0}}));

    ValueDataViewerCpuNode tableSource(ElementIdHashedString("ValueDataViewer", "src"));
    ValueDataViewerCpuNode tables(ElementIdHashedString("ValueDataViewer", "view"));
    tables.inPort().connect(&tableSource.outPort());
    VariantValueTableData table;
    table.setTitle("stats");
    ASSERT_TRUE(table.setRowNames({"a", "b"}));
    tableSource.outPort().setValue(table);
    tables.process(nullptr, nullptr);
    // The source drops its table before the viewer's is read, so a mere reference to it would show
    // here.
    tableSource.outPort().freeData();
    EXPECT_EQ(tables.outPort().getValue().getTitle(), "stats");
    EXPECT_EQ(tables.outPort().getValue().getNumRows(), 2);
}

// One row per value viewer type: the node and its in-port policy.
struct ViewerCase {
    const char* type;
    // The ValueViewer row ignores the ID passed in and builds its own.
    std::function<std::unique_ptr<Node>(ElementIdHashedString)> make;
    DataAccessPolicy inPolicy;
};

std::vector<ViewerCase> viewerCases() {
    return {
        {"ValueViewer", [](ElementIdHashedString) -> std::unique_ptr<Node> { return makeValueViewer("view"); },
         DataAccessPropagate},
        {"ValueVectorViewer",
         [](ElementIdHashedString id) -> std::unique_ptr<Node> { return std::unique_ptr<Node>(new PairViewer(id)); },
         DataAccessReadOnly},
        {"ValueDataViewer",
         [](ElementIdHashedString id) -> std::unique_ptr<Node> {
             return std::unique_ptr<Node>(new ValueDataViewerCpuNode(id));
         },
         DataAccessReadOnly},
    };
}

TEST(ValueViewers, PortsDependenciesAndMessages) {
    for (const ViewerCase& c : viewerCases()) {
        SCOPED_TRACE(c.type);
        // Must equal the ID that the ValueViewer factory builds for itself, with the name view, as
        // the expected texts below contain it.
        const ElementIdHashedString id(c.type, "view");
        std::unique_ptr<Node> node = c.make(id);
        const std::string idText = id.toString();
        NodePortOut* out = node->getOutPort("out");
        NodePortIn* in = node->getInPort("in");
        ASSERT_NE(out, nullptr);
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(in->getDataAccessPolicy(), c.inPolicy);
        EXPECT_EQ(node->getPortDependencies(), PortDependencyList{PortDependency(in->getId(), out->getId())});

        // Names are matched exactly and per direction: "in" is no out port, and "Out" is not
        // "out". Of these texts only those for out ports name the node.
        const struct {
            bool outPort;
            const char* name;
            std::string text;
        } lookups[] = {{true, "in", "Out port with ID 'in' not found in node " + idText},
                       {true, "Out", "Out port with ID 'Out' not found in node " + idText},
                       {false, "out", "In port with ID 'out' not found"},
                       {false, "", "In port with ID '' not found"}};
        for (const auto& l : lookups) {
            try {
                if (l.outPort)
                    node->getOutPort(l.name);
                else
                    node->getInPort(l.name);
                // Reached when a lookup returns, so a missing exception cannot pass unnoticed.
                ADD_FAILURE() << "nothing thrown for " << l.name;
            } catch (const ErrorValue& e) {
                EXPECT_EQ(e.getMsg(), l.text);
            }
        }

        // Cleared first to show what marks the port: unknown messages must not, setDirty() on the
        // node must.
        out->setDirty(false);
        // disable is among the unknown ones: these nodes cannot be switched off by message.
        for (const char* message : {"disable", "setGamma", "mode"}) {
            const NodeMsgResponse reply = node->receiveMsg(NodeMessage(message, 1));
            EXPECT_EQ(reply.getResult(), Node::MsgUnknown);
            EXPECT_EQ(reply.getMsg(), idText + ": unknown message type '" + message + "'");
            EXPECT_FALSE(reply.isDataChanged());
        }
        EXPECT_FALSE(out->isDirty());
        node->setDirty();
        EXPECT_TRUE(out->isDirty());

        auto other = makeValueViewer("owner");
        node->reparentPorts(other.get());
        EXPECT_EQ(out->getOwner(), other.get());
        EXPECT_EQ(in->getOwner(), other.get());
        // The ports go back to their node before the run below and before other is destroyed at
        // the end of the pass.
        node->reparentPorts(node.get());

        try {
            node->process(nullptr, nullptr);
            ADD_FAILURE() << "unconnected run did not fail";
        } catch (const ErrorValue& e) {
            EXPECT_EQ(e.getMsg(), "Processing failed in node " + idText + "\n  - Node port in is not connected");
        }
    }
}

} // namespace
