// Every parameter a builder writes must be one its node type declares: the engine silently drops a
// parameter name it does not know, so a misspelt name would leave the node at its default.
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "api/frontend/GraphBuilders.h"
#include "api/frontend/VexaInternalImageHandler.h"
#include "nodegraph/MetaNode.h"
#include "plugins/scaling/resize/NodeImgProcResize.h"
#include "foundation/parallel/ThreadPoolRegistry.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/api/GraphTestSupport.h"

using namespace KorvaneTest;

namespace {

// The parameter names the engine accepts for a node type: the plug-in's own and the two the engine
// adds ("rendermode" for every type, "disable" for types that declare the flag from feature level 6).
std::set<std::string> acceptedNames(NodePluginInterface& plugin, const std::string& type) {
    MessageDescriptorMap descriptors;
    plugin.getMessageDescriptors(type, descriptors);
    std::set<std::string> names;
    for (const auto& d : descriptors) names.insert(d.first);
    names.insert("rendermode");
    if (plugin.getFeatureLevel() >= 6 && plugin.getTypeFlag(type)) names.insert("disable");
    return names;
}

// Threading parameters the pieces carry for nodes that do not take them under that name: the
// half-size Bayer proxy runs on one thread and declares none; the resize node declares its thread
// count as "numCpuThreads" and gets "setNumCpuThreads" from the handler's message for every node
// (checked below).
bool knownUndeclared(const std::string& type, const std::string& param) {
    if (type == "BayerProxy")
        return param == "setNumCpuThreads" || param == "setThreadingModel" || param == "setThreadingGroupId";
    return type == "ResampleByScale" && param == "setNumCpuThreads";
}

}  // namespace

TEST(GraphParametersReachNodes, EveryWrittenParameterIsDeclaredAndTheEngineTakesTheGraph) {
    ASSERT_EQ(missingNodeTypes(), "") << "plug-ins missing from this build";
    std::unique_ptr<KorvanePrivate::VexaInternalImageHandler> handler(new KorvanePrivate::VexaInternalImageHandler());
    handler->initRenderingEngine();
    handler->setThreading(4);
    PluginManager& plugins = *handler->renderManager().getPluginManager();
    GraphFixture fixture;
    const KorvanePrivate::GraphContext context = fixture.context(4, handler.get());

    // Every selection of pieces: the camera (ELVON or an older one), the colour space (camera native,
    // wide gamut or one with an output matrix), the encoding and the proxy path.
    int graphs = 0;
    for (double version : {1.0, 3.0, 4.0})
        for (Korvane::CameraType camera : {Korvane::K30, Korvane::ELVON})
            for (int space : {Korvane::ITU709, Korvane::CameraNative, Korvane::WideGamut})
                for (Korvane::ColorEncoding encoding : {Korvane::Cevra, Korvane::Video})
                    for (int proxy : {0, 2, 3}) {
                            if (version != 1.0 && camera != Korvane::ELVON) continue;  // refused by V3/V4
                            Korvane::KorvaneDecoderSettings s = elvonSettings(version);
                            s.setCameraType(camera);
                            s.setColorSpace(static_cast<Korvane::ColorSpace>(space));
                            s.setColorEncoding(encoding);
                            s.setProxyMode(proxy != 0);
                            if (proxy != 0) s.setProxyFactor(proxy);
                            const std::string text = KorvanePrivate::buildGraph(context, s);
                            const std::string where = "version " + std::to_string(version) + " camera " +
                                                      std::to_string(camera) + " space " + std::to_string(space) +
                                                      " encoding " + std::to_string(encoding) + " proxy " + std::to_string(proxy);
                            for (const auto& node : parseGraph(text)) {
                                NodePluginInterface* plugin = plugins.getPlugin(node.second.type);
                                ASSERT_NE(plugin, nullptr) << node.second.type << " in " << where;
                                const std::set<std::string> names = acceptedNames(*plugin, node.second.type);
                                for (const auto& param : node.second.params)
                                    EXPECT_TRUE(names.count(param.first) ||
                                                knownUndeclared(node.second.type, param.first))
                                        << node.first << " (" << node.second.type << ") has no parameter "
                                        << param.first << "; " << where;
                            }
                            const ::ErrorValue err = handler->renderManager().setXmlData(text.c_str());
                            EXPECT_FALSE(err.isError()) << err.getMsg() << "; " << where;
                            ++graphs;
                        }
    EXPECT_EQ(graphs, 72);
    handler.reset();
    ThreadPoolRegistry::removeUser();
}

// The proxy's resize node runs on the handler's thread count although its graph parameter of that
// name is not one it declares.
TEST(GraphParametersReachNodes, ProxyResizeGetsTheThreadCount) {
    ASSERT_EQ(missingNodeTypes(), "") << "plug-ins missing from this build";
    std::unique_ptr<KorvanePrivate::VexaInternalImageHandler> handler(new KorvanePrivate::VexaInternalImageHandler());
    handler->initRenderingEngine();
    handler->setThreading(3);
    Korvane::KorvaneDecoderSettings s = elvonSettings(4.0);
    s.setProxyMode(true);
    s.setProxyFactor(3);
    ASSERT_FALSE(handler->setup(s).isError());
    std::vector<unsigned short> frame(96 * 48, 1000);
    ASSERT_FALSE(handler->setImageData(frame.data(), 96, 48).isError());
    Orvik::img<unsigned short> out;
    const Korvane::ErrorValue run = handler->process(out);
    ASSERT_FALSE(run.isError()) << run.getMsg();
    Node* node = handler->renderManager().getNode(ElementIdHashedString("ResampleByScale", "DownScaleProxy"));
    ASSERT_NE(node, nullptr);
    MetaNode* meta = dynamic_cast<MetaNode*>(node);
    NodeImgProcResize* resize = dynamic_cast<NodeImgProcResize*>(meta != nullptr ? meta->getCpuImplementation() : node);
    ASSERT_NE(resize, nullptr);
    EXPECT_EQ(resize->getNumCpuThreads(), 3);
    handler.reset();
    ThreadPoolRegistry::removeUser();
}
