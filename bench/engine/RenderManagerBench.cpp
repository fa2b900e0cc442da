// Reading a graph description: setXmlData for chains of Pass nodes of growing length. The time per
// node should stay about flat (parsing, the node table and the graph's connections are all
// near-linear in the node count).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/RenderManager.h"
#include "foundation/Logger.h"
#include "foundation/MemoryManager.h"
#include "nodegraph/NodeImgProcMonadic.h"
#include "nodegraph/PluginInterface.h"

namespace {

// A node that hands its input on unchanged.
class PassNode : public NodeImgProcMonadic {
public:
    // Read-only access is set on the input port here and reported again by getDataAccessPolicy().
    // Both have to agree with process(), which hands the input image on as the output and never
    // writes a pixel.
    PassNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
             const Vexa::Memory::MemAllocator* allocator)
        : NodeImgProcMonadic(id, alignment, allocator) {
        inPort().setDataAccessPolicy(DataAccessReadOnly);
    }
    DataAccessPolicy getDataAccessPolicy() override { return DataAccessReadOnly; }
    void process(NodePortOut*, FrameInfo*) override { outPort().setImage(inPort().getImage()); }
};

// Supplies the one node type that chain() writes. The string "Pass" has to match the type
// attribute in the XML, and the GPU answers (no implementation, null node) go with the manager's
// disableGpu() call.
class PassPlugin : public NodePluginInterface {
public:
    int getFeatureLevel() override { return 7; }
    std::vector<const char*> getNodeTypes() override { return {"Pass"}; }
    Node* createGpuNode(const std::string&, ElementIdHashedString, GlContextSource*) override { return nullptr; }
    Node* createCpuNode(const std::string&, ElementIdHashedString id, Orvik::ImgAlignment alignment,
                        Vexa::Memory::MemAllocator* allocator) override {
        // The new node leaves as a raw pointer; the plugin keeps no reference to it and never
        // deletes it.
        return new PassNode(id, alignment, allocator);
    }
    bool hasGpuImplementation(const std::string&) override { return false; }
    bool hasCpuImplementation(const std::string&) override { return true; }
    void getMessageDescriptors(const std::string&, MessageDescriptorMap& descriptors) override {
        // The key is the parameter name that chain() puts into every node, and the double type
        // fits its value "1.5".
        descriptors["gain"] = MessageDescriptor("setGain", MsgValueDouble);
    }
    void getPortNames(const std::string&, std::vector<std::string>& in, std::vector<std::string>& out) override {
        in.push_back("in");
        out.push_back("out");
    }
    void getVersion(const std::string&, int& major, int& minor, int& patch, int& build) override {
        major = 1;
        minor = patch = build = 0;
    }
};

// p0 <- p1 <- ... <- p(n-1), each with one parameter, in document order.
std::string chain(int nodes) {
    std::string xml = "<ipgraph>\n";
    for (int i = 0; i < nodes; ++i) {
        xml += "  <node id=\"p" + std::to_string(i) + "\" type=\"Pass\"><param name=\"gain\" value=\"1.5\"/>";
        // The first node has no parent; without the test it would refer to a node "p-1". For three
        // nodes the connections are p1 to p0 and p2 to p1, so a parent is always written before
        // the node that names it.
        if (i > 0) xml += "<connection parent=\"p" + std::to_string(i - 1) + "\"/>";
        xml += "</node>\n";
    }
    return xml + "</ipgraph>\n";
}

void BM_SetXmlDataChain(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    const std::string xml = chain(nodes);
    getLogger()->setAllEnabled(false);
    RenderManager manager;
    manager.setQuiet(true);
    manager.disableGpu();
    // The plugin has to be loaded before setXmlData() meets the type "Pass". If createProcessors()
    // fails, the || stops there and no plugin is allocated.
    if (manager.createProcessors(1, Vexa::Memory::StandardMemAllocator()).isError() ||
        manager.getPluginManager()->loadPlugins(new PassPlugin()).isError()) {
        state.SkipWithError("engine set-up failed");
        return;
    }
    // The text is built once, outside the timing. One manager serves all iterations, so each call
    // after the first sets a description on a manager that has already taken the same one.
    for (auto _ : state) {
        const ErrorValue err = manager.setXmlData(xml.c_str());
        if (err.isError()) {
            state.SkipWithError(err.getMsg().c_str());
            // SkipWithError() only marks the run as failed; the loop has to be left explicitly.
            break;
        }
    }
    // The plain count is shown beside per_node, which is time / (nodes x iterations): 1000 nodes
    // over 10 iterations in 0.02 s give 2e-6 s.
    state.counters["nodes"] = nodes;
    // Seconds per node and iteration, shown as microseconds by the reporter's own scaling.
    state.counters["per_node"] =
        benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
// Each size is four times the one before. Linear work keeps per_node level, while quadratic work
// would make it grow about fourfold per step.
BENCHMARK(BM_SetXmlDataChain)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
