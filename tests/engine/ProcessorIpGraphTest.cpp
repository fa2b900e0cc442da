/*
 * Checks the processor that turns an <ipgraph> XML description into nodes, connections and stored
 * messages, and then runs that graph one frame at a time. The fixture joins it to real factories,
 * stores and managers and to a test plug-in whose nodes write messages, actions and process calls
 * to a shared journal. A typical test parses a description, sets render targets, calls process()
 * and then looks at node table, store, journal or error text. Targets must be set after parsing,
 * because parsing empties the processor first.
 */
#include "engine/ProcessorIpGraph.h"

#include <chrono>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "engine/DataSourceFactory.h"
#include "engine/DataSourcePluginManager.h"
#include "engine/GraphXml.h"
#include "engine/InputManager.h"
#include "engine/NodeFactory.h"
#include "engine/OutImages.h"
#include "engine/OutputObserver.h"
#include "engine/PerformanceMonitor.h"
#include "engine/RenderOutputSet.h"
#include "engine/RenderOutputSink.h"
#include "engine/ScriptManager.h"
#include "foundation/LogCapture.h"
#include "foundation/MemoryManager.h"
#include "imagelib/ImageLuMaLuFactory.h"
#include "nodegraph/PluginManager.h"
#include "support/DataSourceTestSupport.h"
#include "support/ProcessorTestSupport.h"

using processortest::Journal;
using processortest::PassNode;
using processortest::SourceNode;

namespace {

typedef std::vector<std::string> Messages;

// Captured bodies end with a line break, so one is added before the comparison, which covers the
// whole line and not a part of it.
bool hasLine(const testutil::CaptureOutput& capture, const std::string& body) {
    const std::vector<std::string> bodies = capture.bodies();
    return std::find(bodies.begin(), bodies.end(), body + "\n") != bodies.end();
}

// Counts the calls and keeps the arguments of the latest one. The initial "unset" and -1 differ
// from the empty message and code 0 of a successful frame, so a call that never came cannot pass
// for a successful one.
class CountingObserver : public OutputObserver {
public:
    void outputAvailable(const OutImages& images, const ImageDefinition& request, const JobScriptRunner&,
                         const std::string& message, int code) override {
        ++calls;
        // Cleared first, so the list holds the images of this call only and does not grow from
        // frame to frame.
        names.clear();
        for (const auto& image : images.getImages()) names.push_back(image.first);
        frame = request.getImageNumber();
        lastMessage = message;
        lastCode = code;
    }
    int calls = 0;
    std::vector<std::string> names;
    int frame = -1;
    std::string lastMessage = "unset";
    int lastCode = -1;
};

// Gives each test its own processor with the test plug-in loaded, and short ways to reach nodes,
// records and stored messages. GoogleTest builds a new fixture object for each test, so no
// member's state passes from one test to another.
class ProcessorIpGraphTest : public ::testing::Test {
protected:
    ProcessorIpGraphTest()
        : factory(&plugins),
          store(&factory),
          dataSources(&dataSourcePlugins),
          inputManager(monitor),
          processor(&factory, &dataSources, &luMaLu, &store, &dataSourceParameters, &scripts, &inputManager, &monitor,
                    nullptr, nullptr, Orvik::ImgAlignment(), &allocator) {
        // An EXPECT, because GoogleTest's ASSERT macros cannot be used in a constructor.
        EXPECT_FALSE(plugins.loadPlugins(new processortest::GraphPlugin(&journal)).isError());
    }

    // Hands back the result of parseXml() and lets it fill messages. The XML document lives only
    // until this function returns, so the processor must by then have taken over whatever it needs
    // from the elements.
    bool parse(const std::string& body, Messages& messages) {
        TiXmlDocument doc;
        doc.Parse(body.c_str());
        EXPECT_FALSE(doc.Error()) << doc.ErrorDesc();
        // The ipgraph element is the root or the root's first child of that name.
        const TiXmlElement* root = doc.RootElement();
        // If neither the root nor a child of it is an ipgraph, the root goes on unchanged, so that
        // the processor itself reports the wrong element.
        if (root != nullptr && root->ValueStr() != "ipgraph" && root->FirstChildElement("ipgraph") != nullptr) {
            root = root->FirstChildElement("ipgraph");
        }
        return processor.parseXml(root, messages);
    }
    // Checks on each call that parseXml() succeeds exactly when it leaves no message. Tests can
    // therefore take an empty list as success.
    Messages parseMessages(const std::string& body) {
        Messages messages;
        const bool ok = parse(body, messages);
        EXPECT_EQ(ok, messages.empty());
        return messages;
    }
    // T has to be named by the caller. The result is null both for an unknown identifier and for a
    // node of another class, since dynamic_cast passes a null pointer through.
    template <typename T>
    T* node(const std::string& type, const std::string& id) {
        return dynamic_cast<T*>(processor.getNode(ElementIdHashedString(type, id)));
    }
    // at() throws std::out_of_range for an unknown identifier, which fails the test at once.
    // Parsing builds the table anew, so a reference obtained before a parse must not be used after
    // it.
    const NodeRecord& record(const std::string& type, const std::string& id) {
        return *processor.getNodeTable().at(ElementIdHashedString(type, id));
    }
    // The stored value of a message for the node, empty when none.
    boost::any stored(const std::string& type, const std::string& id, const std::string& message) {
        // The comparison uses the name under which the message was stored: the described parameter
        // "gain" is found as "setGain". get() returns a copy, which the loop keeps alive while it
        // runs.
        for (const NodeMessage& m : store.get(ElementIdHashedString(type, id))) {
            if (m.first == message) return m.second;
        }
        // Casting this empty value throws, so a missing message cannot be mistaken for a stored
        // one.
        return boost::any();
    }
    // Matches whole entries such as "s.process(5)", which contain node, call and argument, so runs
    // for different frames are counted apart.
    int count(const std::string& entry) const {
        return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
    }

    // The order of the members matters. The plug-in gets the address of the journal, and the
    // processor, declared last, gets those of the factories, stores, managers and allocator.
    // Destruction runs in reverse, so the processor goes first, while everything it points to
    // still exists.
    Journal journal;
    PluginManager plugins;
    NodeFactory factory;
    NodeParameterStore store;
    DataSourcePluginManager dataSourcePlugins;
    DataSourceFactory dataSources;
    ImageLuMaLuFactory luMaLu;
    DataSourceParameterTable dataSourceParameters;
    ScriptManager scripts;
    PerformanceMonitor monitor;
    InputManager inputManager;
    Vexa::Memory::StandardMemAllocator allocator;
    ProcessorIpGraph processor;
};

// Source "s" feeds "p". The parameters of "p" cover the ways to find a type: gain, label and flag
// state none, level states int, and "undescribed" is not known to the node type. The label "-1"
// looks like a number but must stay a string. The connection names no ports, so "out" and "in" are
// assumed.
const char* const kChain =
    "<ipgraph>\n"
    "  <node id=\"s\" type=\"Source\">\n"
    "    <param name=\"width\" value=\"6\"/>\n"
    "  </node>\n"
    "  <node id=\"p\" type=\"Pass\">\n"
    "    <param name=\"gain\" value=\"2.5\"/>\n"
    "    <param name=\"label\" value=\"-1\"/>\n"
    "    <param name=\"flag\" value=\"true\"/>\n"
    "    <param name=\"level\" value=\"12\" type=\"int\"/>\n"
    "    <param name=\"undescribed\" value=\"1\"/>\n"
    "    <connection parent=\"s\"/>\n"
    "  </node>\n"
    "</ipgraph>\n";

TEST_F(ProcessorIpGraphTest, DescriptionBuildsNodeTableStoreAndGraph) {
    Messages messages;
    // messages[0] is evaluated only if the assertion fails, and a failed parse leaves at least one
    // message.
    ASSERT_TRUE(parse(kChain, messages)) << messages[0];
    ASSERT_EQ(processor.getNodeTable().size(), 2u);

    const NodeRecord& source = record("Source", "s");
    EXPECT_TRUE(source.isRoot);
    // The count is kept on the parent's record: the connection written at "p" makes one consumer
    // of "s".
    EXPECT_EQ(source.consumerCount, 1);
    EXPECT_EQ(node<SourceNode>("Source", "s")->inputManagerSet, 1);
    EXPECT_EQ(node<SourceNode>("Source", "s")->getInputManager(), &inputManager);
    // The root got its parameters at once.
    EXPECT_EQ(node<SourceNode>("Source", "s")->log.width, 6);

    const NodeRecord& pass = record("Pass", "p");
    EXPECT_FALSE(pass.isRoot);
    ASSERT_EQ(pass.connections.size(), 1u);
    EXPECT_EQ(pass.connections[0].parent, ElementIdHashedString("Source", "s"));
    EXPECT_EQ(pass.connections[0].outPort, "out");
    EXPECT_EQ(pass.connections[0].inPort, "in");
    // The record only describes the connection; this checks that the ports of the two node objects
    // are really linked.
    EXPECT_EQ(node<PassNode>("Pass", "p")->inPort().getConnectedPort(),
              node<SourceNode>("Source", "s")->getOutPort("out"));

    // Defaults first (the type's parameters), then the description's, each name once, the latest last.
    std::map<std::string, std::string> types;
    std::map<std::string, std::string> values;
    for (const ParameterRecord& p : pass.parameters) {
        // A name seen twice would mean that the description's value had been added beside the
        // default instead of taking its place.
        EXPECT_EQ(types.count(p.name), 0u) << p.name;
        types[p.name] = p.typeName;
        values[p.name] = p.value;
    }
    EXPECT_EQ(types["gain"], "double");
    EXPECT_EQ(values["gain"], "2.5");
    EXPECT_EQ(types["label"], "string");
    EXPECT_EQ(types["flag"], "bool");
    EXPECT_EQ(types["level"], "int");
    // A parameter the node type does not describe leaves neither a record nor an error, as the
    // parse above succeeded.
    EXPECT_EQ(types.count("undescribed"), 0u);
    // "undescribed" comes later in the XML but left no record, so "level" is the last one.
    EXPECT_EQ(pass.parameters.back().name, "level");

    EXPECT_EQ(boost::any_cast<double>(stored("Pass", "p", "setGain")), 2.5);
    EXPECT_EQ(boost::any_cast<std::string>(stored("Pass", "p", "setLabel")), "-1");
    EXPECT_TRUE(boost::any_cast<bool>(stored("Pass", "p", "setFlag")));
    EXPECT_EQ(boost::any_cast<int>(stored("Pass", "p", "setLevel")), 12);
    // A default that the description does not override.
    EXPECT_EQ(boost::any_cast<std::string>(stored("Source", "s", "setLabel")), "none");
    EXPECT_EQ(boost::any_cast<double>(stored("Source", "s", "setGain")), 1.5);
}

TEST_F(ProcessorIpGraphTest, ParsingAgainStartsFromAnEmptyProcessor) {
    Messages messages;
    ASSERT_TRUE(parse(kChain, messages));
    // Sets a target only so that the end of the test can show that the second parse removed it.
    ASSERT_FALSE(processor.setRenderTarget({"p"}).isError());
    const Node* first = processor.getNode(ElementIdHashedString("Pass", "p"));
    ASSERT_TRUE(parse(kChain, messages));
    // Without the reset, the second parse would report "s" and "p" as not unique, or would double
    // the connection and the consumer count.
    EXPECT_EQ(processor.getNodeTable().size(), 2u);
    EXPECT_EQ(record("Pass", "p").connections.size(), 1u);
    EXPECT_EQ(record("Source", "s").consumerCount, 1);
    EXPECT_NE(processor.getNode(ElementIdHashedString("Pass", "p")), nullptr);
    (void)first;
    // The render targets went with the old graph.
    const ErrorValue err = processor.process(ImageDefinition(0, 3, "", "", 0));
    EXPECT_TRUE(err.isError());
    // The code of a failed run is the frame number of the request, here 3.
    EXPECT_EQ(err.getErrorCode(), 3);
    EXPECT_EQ(err.getMsg(), "No render targets have been set");
}

TEST_F(ProcessorIpGraphTest, ProblemsInTheDescriptionAreReportedWithTheirLine) {
    struct Case {
        const char* xml;
        // An empty list means that the description is accepted, as with the "lumalu" parameter
        // whose value "x" is defined nowhere.
        Messages expected;
    };
    const Case cases[] = {
        {"<other>\n<node id=\"a\" type=\"Pass\"/>\n</other>", {"Root element is not <ipgraph>, found <other> instead."}},
        {"<ipgraph>\n<node type=\"Pass\"/>\n</ipgraph>", {"Found node with no id attribute at line 2"}},
        {"<ipgraph>\n\n<node id=\"a\"/>\n</ipgraph>", {"Node 'a' has no type attribute at line 3"}},
        {"<ipgraph>\n<node id=\"a\" type=\"Pass\"/>\n<node id=\"a\" type=\"Source\">\n<param name=\"gain\" "
         "value=\"x\" type=\"bogus\"/>\n</node>\n</ipgraph>",
         {"Node ID 'a' is not unique at line 3"}},
        {"<ipgraph>\n<node id=\"a\" type=\"Nowhere\"/>\n</ipgraph>",
         {"No plugin for node type 'Nowhere' found at line 2"}},
        {"<ipgraph>\n<node id=\"a\" type=\"Pass\">\n<port/>\n</node>\n</ipgraph>",
         {"Node 'a' contains unknown element 'port' at line 3"}},
        {"<ipgraph>\n<node id=\"a\" type=\"Pass\"/>\n<graph/>\n</ipgraph>",
         {"Expected <node>, <lut>, <lumalu> or <colormap> element, found <graph> at line 3"}},
        {"<ipgraph>\n<node id=\"a\" type=\"Pass\">\n<param name=\"gain\" value=\"1\" type=\"float\"/>\n</node>\n"
         "</ipgraph>",
         {"Unknown type 'float' for parameter 'gain' of node 'ElementID(Pass:a)'"}},
        {"<ipgraph>\n<node id=\"a\" type=\"Pass\">\n<param name=\"gain\" value=\"1\" datasource=\"curve\"/>\n"
         "</node>\n</ipgraph>",
         {"Unknown type '' for parameter 'gain' of node 'ElementID(Pass:a)'"}},
        {"<ipgraph>\n<node id=\"a\" type=\"Pass\">\n<param value=\"1\"/>\n</node>\n</ipgraph>",
         {"Missing attribute 'name' at line 3"}},
        {"<ipgraph>\n<node id=\"a\" type=\"Pass\">\n<param name=\"gain\" value=\"x\"/>\n</node>\n</ipgraph>",
         {"Wrong type of parameter 'gain' of node 'Pass': Expected double, found string.\nPlease use <param "
          "name=\"gain\" value=\"...\" type=\"double\"> in the XML file."}},
        {"<ipgraph>\n<node id=\"a\" type=\"Pass\" version=\"2.1.0.0\">\n<param name=\"gain\" value=\"x\"/>\n</node>\n"
         "</ipgraph>",
         {"Wrong type of parameter 'gain' of node 'Pass': Expected double, found string.\nPlease use <param "
          "name=\"gain\" value=\"...\" type=\"double\"> in the XML file."}},
        {"<ipgraph>\n<node id=\"a\" type=\"Pass\" version=\"2.1.0.1\">\n<param name=\"gain\" value=\"x\"/>\n"
         "</node>\n</ipgraph>",
         {"Plugin for node type 'Pass' is outdated. The XML has been created from version 2.1.0.1, your plugin "
          "reports version 2.1.0.0. Please update the plugin. (Found at line 2)"}},
        {"<ipgraph>\n<node id=\"a\" type=\"Pass\">\n<param name=\"gain\" value=\"1\" type=\"double\" "
         "datasource=\"curve\"/>\n</node>\n</ipgraph>",
         {"No DataSource plugin found for node 'Pass', parameter 'gain' at line 3"}},
        {"<ipgraph>\n<node id=\"a\" type=\"Pass\">\n<param name=\"lut\" value=\"x\" type=\"lumalu\"/>\n</node>\n"
         "</ipgraph>",
         {}},
        {"<ipgraph>\n<node id=\"a\" type=\"Pass\">\n<connection outport=\"out\"/>\n</node>\n</ipgraph>",
         {"Node 'a' has a <connection> element without parent attribute at line 3",
          "buildGraph: Node ElementID(Pass:a) has connection to non-exisiting node ElementID(:) ()."}},
        {"<ipgraph>\n<node id=\"a\" type=\"Pass\">\n<connection parent=\"ghost\"/>\n</node>\n</ipgraph>",
         {"buildGraph: Node ElementID(Pass:a) has connection to non-exisiting node ElementID(:) ()."}},
        {"<ipgraph>\n<node id=\"a\" type=\"Pass\"/>\n<lumalu>\n<colormap name=\"m\"/>\n</lumalu>\n</ipgraph>",
         {"Found lumalu with no name attribute at line 3"}},
        {"<ipgraph>\n<node id=\"a\" type=\"Pass\"/>\n<lumalu name=\"l\">\n<colormap name=\"m\"/>\n</lumalu>\n"
         "</ipgraph>",
         {"Found colormap with no 'data' element at line 3"}},
        {"<ipgraph>\n<node id=\"a\" type=\"Pass\"/>\n<lumalu name=\"l\">\n<lut1 name=\"pre\" "
         "datafile=\"/nonexistent/dir/pre.lut\"/>\n<lut2 name=\"post\"/>\n</lumalu>\n</ipgraph>",
         {"Could not open file /nonexistent/dir/pre.lut from line 3", "Missing attribute 'datafile' at line 5"}},
    };
    for (const Case& c : cases) {
        // The rows share one processor and nearly all of them define a node "a". Only the reset at
        // the start of each parse, also after a failed one, keeps that node from being reported as
        // not unique.
        EXPECT_EQ(parseMessages(c.xml), c.expected) << c.xml;
    }
}

TEST_F(ProcessorIpGraphTest, WhatIsReadAndWhatIsPassedOver) {
    // No node: nothing else is read, not even a lumalu.
    EXPECT_TRUE(parseMessages("<ipgraph><lumalu/><datasources><source name=\"d\"><param name=\"a\" value=\"1\"/>"
                              "</source></datasources></ipgraph>")
                    .empty());
    EXPECT_TRUE(processor.getNodeTable().empty());
    EXPECT_TRUE(dataSourceParameters.empty());

    // An ipgraph below the document root; elements before the first node are never looked at; a
    // second node element of the same type and id is reported, and its children add to the first node.
    EXPECT_EQ(parseMessages("<doc><ipgraph><lumalu/><node id=\"a\" type=\"Pass\"/>"
                              "<node id=\"a\" type=\"Pass\"><param name=\"gain\" value=\"3.0\"/></node>"
                              "<datasources><other/><source><param name=\"x\" value=\"y\"/></source>"
                              "<source name=\"d\"><param name=\"k\" value=\"v\"/><param name=\"k2\"/><x/></source>"
                              "</datasources></ipgraph></doc>"),
              (Messages{"Node ID 'a' is not unique at line 1", "Missing attribute 'name' at line 1",
                        "Missing attribute 'value' at line 1"}));
    EXPECT_EQ(boost::any_cast<double>(stored("Pass", "a", "setGain")), 3.0);
    ASSERT_EQ(dataSourceParameters.size(), 1u);
    // "k2" has no value and is reported, so one pair is left. The source without a name gets no
    // entry, and the unknown elements <other/> and <x/> are skipped without a message.
    EXPECT_EQ(dataSourceParameters["d"], (std::vector<std::pair<std::string, std::string>>{{"k", "v"}}));

    // A newer plug-in takes a parameter of a mistaken type as its own type.
    EXPECT_TRUE(parseMessages("<ipgraph><node id=\"a\" type=\"Pass\" version=\"2.0.9.9\">"
                              "<param name=\"gain\" value=\"7\"/></node></ipgraph>")
                    .empty());
    EXPECT_EQ(boost::any_cast<double>(stored("Pass", "a", "setGain")), 7.0);

    // A null root element.
    Messages messages;
    // Called directly, because parse() takes its root from a parsed document.
    EXPECT_FALSE(processor.parseXml(nullptr, messages));
    EXPECT_EQ(messages, Messages{"No root element found."});
}

// Owns a directory with a unique name below the system's temporary folder. The destructor removes
// it with its contents, also when a failed ASSERT leaves the test early.
class TempDir {
public:
    // unique_path() replaces each percent sign with a random hexadecimal digit, so tests running
    // at the same time do not share a directory.
    TempDir() : path(boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("procxml-%%%%%%%%")) {
        boost::filesystem::create_directories(path);
    }
    ~TempDir() { boost::filesystem::remove_all(path); }
    std::string file(const std::string& name, const std::string& content) const {
        const std::string p = (path / name).string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is returned.
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    boost::filesystem::path path;
};

TEST_F(ProcessorIpGraphTest, LumaluDefinitionReachesTheFactory) {
    TempDir dir;
    // An entry is an index followed by one value for each of three channels. Line breaks do not
    // separate entries in a special way: the second file has two of them on one line.
    const std::string pre = dir.file("pre.txt", "0 0.0 0.0 0.0\n65535 1 1 1\n");
    const std::string post = dir.file("post.txt", "3 10 20 30 4 40 50 60");
    testutil::CaptureOutput& capture = testutil::globalCapture();
    const std::string xml = "<ipgraph><node id=\"a\" type=\"Pass\"><param name=\"lut\" value=\"look\" "
                            "type=\"lumalu\"/></node>"
                            "<lumalu name=\"look\"><colormap name=\"cm\"><data>1 2 3\n4 5 6\n7 8 9</data>"
                            "<offset>0.25</offset></colormap>"
                            "<lut1 name=\"pre\" datafile=\"" + pre + "\"/>"
                            "<lut2 name=\"post\" datafile=\"" + post + "\"><lutscaling min=\"16\"/></lut2>"
                            "</lumalu></ipgraph>";
    // A missing scaling bound is reported and taken as 65535.
    EXPECT_EQ(parseMessages(xml), Messages{"Missing attribute 'max' at line 3"});
    // The size is the highest index plus one: 65535 gives 65536 here, and 4 gives 5 for the second
    // table, however few entries the file lists.
    EXPECT_TRUE(hasLine(capture, " DBG: ProcessorIpGraph::size of lut 1: 65536"));
    EXPECT_TRUE(hasLine(capture, " DBG: ProcessorIpGraph::size of lut 2: 5"));

    EXPECT_TRUE(luMaLu.hasColormap("cm"));
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(luMaLu.preLutChannel(c, "pre").table[65535], 1.0f);
        // Entries the file does not list stay 0. Nothing is interpolated, although index 1 lies
        // between the listed 0 and 65535.
        EXPECT_EQ(luMaLu.preLutChannel(c, "pre").table[1], 0.0f);
        EXPECT_EQ(luMaLu.preLutChannel(c, "pre").first, -1);
        EXPECT_EQ(luMaLu.preLutChannel(c, "pre").second, 3);
        EXPECT_EQ(luMaLu.postLutChannel(c, "post").table[3], 10 * (c + 1));
        EXPECT_EQ(luMaLu.postLutChannel(c, "post").table[4], 40 + 10 * c);
        // Index 5 lies behind the five entries read, yet it can be looked up and gives 0.
        EXPECT_EQ(luMaLu.postLutChannel(c, "post").table[5], 0);
    }
    // The file has values for channels 0 to 2 only, so the fourth channel stays 0 even at an index
    // the file lists.
    EXPECT_EQ(luMaLu.preLutChannel(3, "pre").table[65535], 0.0f);
    // The node's parameter was the transform built from the definition.
    EXPECT_FALSE(stored("Pass", "a", "setLut").empty());
}

// Only a regular file of at most a table's size is read: a device, a FIFO or a huge file would block
// or run the memory out.
TEST_F(ProcessorIpGraphTest, LutFileThatIsNoBoundedRegularFileIsRefused) {
    TempDir dir;
    const std::string fifo = (dir.path / "fifo").string();
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody
    // does so here. The kind of file must therefore be found out without such an open.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = dir.file("big.txt", "");
    ASSERT_EQ(::truncate(big.c_str(), GraphXml::kMaxLutFileBytes + 1), 0);  // sparse: no disk used
    const std::string largest = dir.file("largest.txt", "7 1 2 3");
    // truncate() lengthens the file with zero bytes behind the text. The reader has to accept them
    // after the last number and still keep the entry for index 7.
    ASSERT_EQ(::truncate(largest.c_str(), GraphXml::kMaxLutFileBytes), 0);
    auto description = [](const std::string& path) {
        return "<ipgraph><node id=\"a\" type=\"Pass\"/><lumalu name=\"l\"><lut1 name=\"pre\" datafile=\"" + path +
               "\"/></lumalu></ipgraph>";
    };
    struct Case {
        std::string path;
        std::string expected;
    } cases[] = {
        {"/dev/null", "Could not read file /dev/null from line 1: not a regular file"},
        {fifo, "Could not read file " + fifo + " from line 1: not a regular file"},
        {dir.path.string(), "Could not read file " + dir.path.string() + " from line 1: not a regular file"},
        {big, "Could not read file " + big + " from line 1: 16777217 bytes, more than a table can have (16777216)"},
    };
    for (const Case& c : cases) {
        // Parsing runs on a thread of its own, so that a blocked read shows up as a failure after
        // five seconds instead of hanging the whole test program. Capturing c by reference works
        // because get() below waits within the same loop step.
        auto parsed = std::async(std::launch::async, [&] { return parseMessages(description(c.path)); });
        if (parsed.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "reading " << c.path << " blocks";
            // A writer that opens and closes the FIFO lets the blocked reader see its end.
            std::ofstream(c.path.c_str()).close();
        }
        // get() also keeps the rows apart: the next one starts only when the shared processor has
        // finished this parse.
        EXPECT_EQ(parsed.get(), Messages{c.expected}) << c.path;
    }
    // A file of exactly the largest size is read.
    EXPECT_EQ(parseMessages(description(largest)), Messages{});
    EXPECT_EQ(luMaLu.preLutChannel(0, "pre").table[7], 1.0f);
}

TEST_F(ProcessorIpGraphTest, NumbersAreReadWithoutTouchingTheProcessLocale) {
    const char* before = std::setlocale(LC_NUMERIC, "C.UTF-8");
    // A null locale only queries the setting. It is read back and not assumed, because the call
    // above changes nothing on a system without that locale. The text is copied since a later
    // setlocale() may overwrite it.
    const std::string expected = std::setlocale(LC_NUMERIC, nullptr);
    EXPECT_TRUE(parseMessages(kChain).empty());
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), expected);
    EXPECT_EQ(boost::any_cast<double>(stored("Pass", "p", "setGain")), 2.5);
    // The locale belongs to the whole process, so it is set back for the tests that follow.
    std::setlocale(LC_NUMERIC, "C");
    (void)before;
}

// ---------------------------------------------------------------------------------------------------
// Node table operations

TEST_F(ProcessorIpGraphTest, NodeOperationsAndTheirRefusals) {
    ASSERT_TRUE(parseMessages(kChain).empty());
    struct Case {
        ErrorValue result;
        const char* expected;
    };
    // The calls run while this table is being built, in row order, since the elements of a braced
    // list are evaluated from left to right. The last row has an effect despite its error: "p"
    // becomes a target before "ghost" is refused.
    const Case cases[] = {
        {processor.addNode("Source", "p"), "Node ID 'p' is not unique"},
        {processor.deleteNode("Pass", "nobody"), "Node ID 'nobody' not found"},
        {processor.connect({"x", "out", "p", "in"}), "Source node 'x' not found"},
        {processor.connect({"s", "out", "x", "in"}), "Destination node 'x' not found"},
        {processor.disconnect({"x", "out", "p", "in"}), "Source node 'x' not found"},
        {processor.setRenderTarget({"p", "ghost.out"}), "Render target node 'ghost' not found."},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.result.isError());
        EXPECT_EQ(c.result.getMsg(), c.expected);
    }
    // The targets added before the failing one stay.
    EXPECT_EQ(processor.getRenderTargets().size(), 1u);

    // Same node and port twice in a row: one entry; a text without a point means "out".
    ASSERT_FALSE(processor.setRenderTarget({"p", "p.out", "s"}).isError());
    // "p" and "p.out" mean the same target, so three texts give two entries.
    ASSERT_EQ(processor.getRenderTargets().size(), 2u);
    EXPECT_EQ(processor.getRenderTargets().front().second, "out");
    // The node exists here; it is the port that is unknown.
    EXPECT_TRUE(processor.setRenderTarget({"p.nope"}).isError());

    ASSERT_FALSE(processor.setRenderTarget({"p"}).isError());
    const ErrorValue refused = processor.deleteNode("Pass", "p");
    EXPECT_EQ(refused.getMsg(), "Node is a render target. Cannot delete.");
    EXPECT_NE(processor.getNode(ElementIdHashedString("Pass", "p")), nullptr);

    // A connection that does not exist: success, nothing changes.
    EXPECT_FALSE(processor.disconnect({"s", "other", "p", "in"}).isError());
    EXPECT_EQ(record("Pass", "p").connections.size(), 1u);
    EXPECT_FALSE(processor.disconnect({"s", "out", "p", "in"}).isError());
    EXPECT_TRUE(record("Pass", "p").connections.empty());
    // The count on the parent follows the connections: 1 after parsing, 0 here, and 1 again once
    // connect() has succeeded below.
    EXPECT_EQ(record("Source", "s").consumerCount, 0);
    EXPECT_FALSE(processor.connect({"s", "out", "p", "in"}).isError());
    EXPECT_EQ(record("Source", "s").consumerCount, 1);

    EXPECT_FALSE(processor.addNode("Pass", "q").isError());
    EXPECT_FALSE(processor.deleteNode("Pass", "q").isError());

    // Two identifiers of one hash: the second node is refused instead of replacing the first.
    ASSERT_EQ(ElementIdHashedString("Pass", "Aa").getHash(), ElementIdHashedString("Pass", "B@").getHash());
    ASSERT_FALSE(processor.addNode("Pass", "Aa").isError());
    const ErrorValue collision = processor.addNode("Pass", "B@");
    EXPECT_EQ(collision.getMsg(), "Node ElementID(Pass:B@) has the same identifier hash as node ElementID(Pass:Aa)");
    // The first node is still in the table under its own name, so the refused one has not
    // displaced it.
    EXPECT_EQ(processor.getNode(ElementIdHashedString("Pass", "Aa"))->getId().getName(), "Aa");
    EXPECT_EQ(processor.getNode(ElementIdHashedString("Pass", "q")), nullptr);

    // The new list replaces the old one. "p" is then no longer a target, which is what allows it
    // to be deleted next.
    ASSERT_FALSE(processor.setRenderTarget({"s"}).isError());
    EXPECT_FALSE(processor.deleteNode("Pass", "p").isError());
    // Deleting a node also ends its connections, so the source loses its consumer without a
    // separate disconnect().
    EXPECT_EQ(record("Source", "s").consumerCount, 0);

    // Unlike the refusals above, this error is thrown and not returned. "q" is no root and has no
    // parent to lead to one, so the search finds nothing. Reaching ADD_FAILURE means that the call
    // came back normally.
    try {
        processor.addNode("Pass", "q");
        processor.getRootNode(node<PassNode>("Pass", "q"));
        ADD_FAILURE() << "no throw";
    } catch (const ErrorValue& err) {
        EXPECT_EQ(err.getMsg(), "Can haz no RootNode");
    }
    node<SourceNode>("Source", "s")->newInput = true;
    EXPECT_TRUE(processor.getRootNode(node<SourceNode>("Source", "s")));
}

TEST_F(ProcessorIpGraphTest, BuildGraphDropsTheRecordItCouldNotConnect) {
    ASSERT_TRUE(parseMessages(kChain).empty());
    // An in port the node does not have: the graph refuses, the record goes.
    ASSERT_FALSE(processor.addNode("Pass", "q").isError());
    // connect() reports the error but still leaves a record in the table. buildGraph() meets that
    // record, fails on it and drops it, which is why a second build succeeds.
    const ErrorValue err = processor.connect({"p", "out", "q", "side"});
    EXPECT_TRUE(err.isError());
    EXPECT_EQ(record("Pass", "q").connections.size(), 1u);
    const ErrorValue built = processor.buildGraph();
    EXPECT_TRUE(built.isError());
    // rfind() with position 0 can match only at the start, so this checks the beginning of the
    // text and leaves the details open.
    EXPECT_EQ(built.getMsg().rfind("Error building graph", 0), 0u) << built.getMsg();
    EXPECT_TRUE(record("Pass", "q").connections.empty());
    EXPECT_FALSE(processor.buildGraph().isError());
}

// ---------------------------------------------------------------------------------------------------
// Messages and runs

TEST_F(ProcessorIpGraphTest, UnconnectedNodeGetsItsMessagesDirectly) {
    ASSERT_TRUE(parseMessages("<ipgraph><node id=\"a\" type=\"Pass\"><param name=\"gain\" value=\"2\" "
                              "type=\"double\"/></node></ipgraph>")
                    .empty());
    // The three wildcard messages are stored in another order than the one they are delivered in,
    // so the order in the journal must come from the processor and not from the store calls.
    store.store(ElementIdHashedString("*", "*"), NodeMessage("setUnknownThing", 1));
    store.store(ElementIdHashedString("Pass", "*"), NodeMessage("setLevel", 4));
    store.store(ElementIdHashedString("*", "Pass"), NodeMessage("setFlag", true));
    // Drops what parsing may have written, so that only the effects of the action are compared.
    journal.clear();
    EXPECT_FALSE(processor.executeNodeAction(ElementIdHashedString("Pass", "a"), "go").isError());
    // Own messages (defaults and description), then (type, *), then (*, type), then (*, *).
    EXPECT_EQ(journal, (Journal{"a.msg(setGain)", "a.msg(setLabel)", "a.msg(rendermode)", "a.msg(setLevel)", "a.msg(setFlag)",
                                "a.msg(setUnknownThing)", "a.action(go)"}));
    EXPECT_EQ(boost::any_cast<double>(node<PassNode>("Pass", "a")->log.values["setGain"]), 2.0);

    const ErrorValue missing = processor.executeNodeAction(ElementIdHashedString("Pass", "zz"), "go");
    EXPECT_EQ(missing.getMsg(), "Node 'ElementID(Pass:zz)' not found.");

    // An invalid-data answer is an error.
    store.store(ElementIdHashedString("Pass", "a"), NodeMessage("setBad", 1));
    const ErrorValue bad = processor.executeNodeAction(ElementIdHashedString("Pass", "a"), "go");
    EXPECT_TRUE(bad.isError());
    EXPECT_EQ(bad.getMsg(), "bad value for a");
}

TEST_F(ProcessorIpGraphTest, RunDeliversMessagesAndRunsEveryTarget) {
    // Two targets share one source. Work done once per target instead of once per frame would show
    // up twice at "s".
    const std::string xml =
        "<ipgraph><node id=\"s\" type=\"Source\"/>"
        "<node id=\"p1\" type=\"Pass\"><connection parent=\"s\"/></node>"
        "<node id=\"p2\" type=\"Pass\"><connection parent=\"s\"/></node></ipgraph>";
    ASSERT_TRUE(parseMessages(xml).empty());
    // No target has been set yet, so this run has to fail.
    EXPECT_TRUE(processor.process(ImageDefinition(0, 5, "", "", 0)).isError());
    ASSERT_FALSE(processor.setRenderTarget({"p1", "p2"}).isError());
    journal.clear();
    testutil::CaptureOutput& capture = testutil::globalCapture();
    ASSERT_FALSE(processor.process(ImageDefinition(0, 5, "", "", 0)).isError());
    // The shared source gets its messages once, is run once and hands frame 5 on.
    EXPECT_EQ(count("s.msg(setGain)"), 1);
    EXPECT_EQ(count("p1.msg(setGain)"), 1);
    EXPECT_EQ(count("p2.msg(setGain)"), 1);
    EXPECT_EQ(count("s.process(5)"), 1);
    EXPECT_EQ(count("p1.process(5)"), 1);
    EXPECT_EQ(count("p2.process(5)"), 1);
    EXPECT_TRUE(hasLine(capture, " DBG: ProcessorIpGraph::process: === Graph START ElementID(Pass:p1) ==="));
    EXPECT_TRUE(hasLine(capture, " DBG: ProcessorIpGraph::process: === Graph END ElementID(Pass:p2)  ==="));
    // The description sets no width, so 8 is the source's own default, handed on by the pass node.
    EXPECT_EQ(node<PassNode>("Pass", "p2")->outPort().getImage().width(), 8);

    // A stored message that changes the source's data reruns it on the next frame.
    store.store(ElementIdHashedString("Source", "s"), NodeMessage("setWidth", 12));
    journal.clear();
    ASSERT_FALSE(processor.process(ImageDefinition(0, 6, "", "", 0)).isError());
    EXPECT_EQ(count("s.process(6)"), 1);
    EXPECT_EQ(node<PassNode>("Pass", "p1")->outPort().getImage().width(), 12);
}

TEST_F(ProcessorIpGraphTest, StructuralChangesStartAnotherPassButCannotLoopForever) {
    ASSERT_TRUE(parseMessages(kChain).empty());
    ASSERT_FALSE(processor.setRenderTarget({"p"}).isError());
    // This message changes the structure on its first delivery but not on its second, so the run
    // can settle in the second pass.
    store.store(ElementIdHashedString("Pass", "p"), NodeMessage("setShape", 1));
    journal.clear();
    ASSERT_FALSE(processor.process(ImageDefinition(0, 1, "", "", 0)).isError());
    // The change stopped the first pass at setShape; the second pass delivered everything again.
    EXPECT_EQ(count("p.msg(setShape)"), 2);
    EXPECT_EQ(count("p.msg(setGain)"), 2);
    // Nodes are run only after the messages have gone through without a structural change, so
    // starting over does not process the frame twice.
    EXPECT_EQ(count("p.process(1)"), 1);

    // This message changes the structure on every delivery. No pass can settle, and the processor
    // has to give up by itself.
    store.store(ElementIdHashedString("Pass", "p"), NodeMessage("setAlwaysShape", 1));
    const ErrorValue err = processor.process(ImageDefinition(0, 2, "", "", 0));
    EXPECT_TRUE(err.isError());
    // The 2 is the frame number of the request and not a number of passes.
    EXPECT_EQ(err.getErrorCode(), 2);
    EXPECT_EQ(err.getMsg(), "Node messages keep changing the graph structure");
}

TEST_F(ProcessorIpGraphTest, FailuresOfARunCarryTheFrameNumber) {
    ASSERT_TRUE(parseMessages(kChain).empty());
    ASSERT_FALSE(processor.setRenderTarget({"p"}).isError());
    store.store(ElementIdHashedString("Pass", "p"), NodeMessage("setBad", 1));
    testutil::CaptureOutput& capture = testutil::globalCapture();
    const ErrorValue err = processor.process(ImageDefinition(0, 9, "", "", 0));
    EXPECT_TRUE(err.isError());
    EXPECT_EQ(err.getErrorCode(), 9);
    // The node's own text is embedded in a longer message, so it is searched for and not compared
    // as a whole.
    EXPECT_NE(err.getMsg().find("bad value for p"), std::string::npos) << err.getMsg();
    bool logged = false;
    for (const std::string& body : capture.bodies()) {
        // Compares only the start of the line, up to the frame number; the rest is the text of the
        // error.
        logged = logged || body.rfind(" ERR: ProcessorIpGraph::process: Error processing frame 9: ", 0) == 0;
    }
    EXPECT_TRUE(logged);
}

TEST_F(ProcessorIpGraphTest, JobInputTakesTheFrameNameAsFileName) {
    ASSERT_TRUE(parseMessages("<ipgraph><node id=\"j\" type=\"JobInput\"/></ipgraph>").empty());
    ASSERT_FALSE(processor.setRenderTarget({"j"}).isError());
    // The result is not looked at, because the check concerns only the message that the run leaves
    // in the store.
    processor.process(ImageDefinition(0, 1, "/frames/f1.raw", "", 0));
    EXPECT_EQ(boost::any_cast<std::string>(stored("JobInput", "j", "filename")), "/frames/f1.raw");
}

TEST_F(ProcessorIpGraphTest, OutputDispatchPreflightObserverAndThumbnails) {
    ASSERT_TRUE(parseMessages(kChain).empty());
    ASSERT_FALSE(processor.setRenderTarget({"p", "s"}).isError());
    // The test keeps its own reference, so the recorded calls can still be read after the observer
    // has been handed over.
    boost::shared_ptr<CountingObserver> observer(new CountingObserver());
    ASSERT_FALSE(processor.addOutputObserver(observer).isError());
    TempDir dir;

    ImageDefinition preflight(0, 4, "", dir.path.string().c_str(), 16);
    // A preflight run records the image size for each target under "node.port" and delivers
    // nothing: no observer is called and no thumbnail is written. The table lasts until the next
    // ordinary run, which empties it.
    preflight.setPreflight(true);
    ASSERT_FALSE(processor.process(preflight).isError());
    const Processor::PreflightTable& table = processor.getPreflightTable();
    ASSERT_EQ(table.size(), 2u);
    // The width 6 was set on "s" and reaches "p" through the connection.
    EXPECT_EQ(table.at("p.out").width, 6);
    EXPECT_EQ(table.at("p.out").height, 4);
    EXPECT_EQ(table.at("s.out").planes, 3);
    EXPECT_EQ(observer->calls, 0);
    EXPECT_FALSE(boost::filesystem::exists(dir.path / "thumbnail4.jpg"));

    ASSERT_FALSE(processor.process(ImageDefinition(0, 7, "", dir.path.string().c_str(), 16)).isError());
    EXPECT_TRUE(processor.getPreflightTable().empty());
    // One call covers the frame with the images of both targets, and the earlier preflight run has
    // added none.
    EXPECT_EQ(observer->calls, 1);
    EXPECT_EQ(observer->names, (std::vector<std::string>{"p.out", "s.out"}));
    EXPECT_EQ(observer->frame, 7);
    EXPECT_EQ(observer->lastMessage, "");
    EXPECT_EQ(observer->lastCode, 0);
    // The frame number is part of the file name, so later frames do not overwrite this thumbnail.
    EXPECT_TRUE(boost::filesystem::exists(dir.path / "thumbnail7.jpg"));

    // A failed thumbnail write (no such folder) makes the frame fail.
    const ErrorValue err = processor.process(ImageDefinition(0, 8, "", "/nonexistent/folder", 16));
    EXPECT_TRUE(err.isError());
}

TEST_F(ProcessorIpGraphTest, RenderOutputSinkReceivesEachRunsSet) {
    ASSERT_TRUE(parseMessages(kChain).empty());
    ASSERT_FALSE(processor.setRenderTarget({"p", "s"}).isError());
    boost::shared_ptr<CountingObserver> observer(new CountingObserver());
    processor.addOutputObserver(observer);
    RenderOutputSink sink;
    processor.setRenderOutputSink(&sink);
    size_t outputs = 0;
    uint32_t frame = 0;
    size_t nodeTimes = 0;
    bool failing = false;
    // The slot copies the figures it needs, so the checks do not depend on how long the set lives
    // after the call.
    sink.connect([&](RenderOutputSet* set) {
        outputs = set->getOutputs().size();
        frame = set->getFrameNumber();
        nodeTimes = set->getStatistics().nodeTimes.size();
        if (failing) throw ErrorValue("slot refused");
    });
    ASSERT_FALSE(processor.process(ImageDefinition(0, 11, "", "", 0)).isError());
    EXPECT_EQ(outputs, 2u);
    EXPECT_EQ(frame, 11u);
    // Two nodes took part in the run, so there must be at least two times; more entries are
    // allowed.
    EXPECT_GE(nodeTimes, 2u);
    EXPECT_EQ(observer->calls, 1);

    // A failing hand-over ends the dispatch before the observer is called.
    failing = true;
    const ErrorValue err = processor.process(ImageDefinition(0, 12, "", "", 0));
    EXPECT_TRUE(err.isError());
    // The processor puts its own line first and the text thrown by the slot below it.
    EXPECT_EQ(err.getMsg(), "Error sending render output\n  - slot refused");
    // Still 1, from frame 11: the observer got nothing for frame 12.
    EXPECT_EQ(observer->calls, 1);
}

TEST_F(ProcessorIpGraphTest, DataSourcesGetTheirPairsAndConvertValues) {
    datasourcetest::CountingSourcePlugin plugin;
    ASSERT_FALSE(dataSourcePlugins.addPlugin(&plugin, {"Pass"}, nullptr).isError());
    const std::string xml =
        "<ipgraph><node id=\"a\" type=\"Pass\"><param name=\"level\" value=\"abcd\" type=\"string\" "
        "datasource=\"curve\"/></node>"
        "<datasources><source name=\"curve\"><param name=\"k\" value=\"v\"/></source></datasources></ipgraph>";
    // The declared string type disagrees with the int the node expects.
    EXPECT_EQ(parseMessages(xml).size(), 1u);
    // The type attribute names what the node expects after conversion, so int is right here even
    // though the value is the text "abcd".
    const std::string typed =
        "<ipgraph><node id=\"a\" type=\"Pass\"><param name=\"level\" value=\"abcd\" type=\"int\" "
        "datasource=\"curve\"/></node>"
        "<datasources><source name=\"curve\"><param name=\"k\" value=\"v\"/></source></datasources></ipgraph>";
    EXPECT_TRUE(parseMessages(typed).empty());
    // One source in total, so the rejected first description created none.
    EXPECT_EQ(plugin.created, 1);
    const ParameterRecord& parameter = record("Pass", "a").parameters.back();
    // The record keeps the type of the text that is handed to the source, not the int declared in
    // the XML.
    EXPECT_EQ(parameter.typeName, "string");
    EXPECT_EQ(parameter.dataSourceName, "curve");
    auto* source = dynamic_cast<datasourcetest::LengthSource*>(parameter.dataSource);
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->pairs.empty());
    // The node receives the converted value (the length of the text).
    ASSERT_FALSE(processor.executeNodeAction(ElementIdHashedString("Pass", "a"), "x").isError());
    // "abcd" has four characters, and that int is what arrives at the node.
    EXPECT_EQ(boost::any_cast<int>(node<PassNode>("Pass", "a")->log.values["setLevel"]), 4);
    // The plug-in is a local object and is destroyed before the fixture's members, so the sources
    // it created are given back here while it still exists.
    processor.clear();
    EXPECT_EQ(plugin.released, plugin.created);
}

}  // namespace
