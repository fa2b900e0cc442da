#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <set>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "engine/ImageDefinition.h"
#include "engine/NodeParameterStore.h"
#include "engine/RenderOutputSet.h"
#include "engine/Processor.h"
#include "foundation/ElementIdHashedString.h"
#include "foundation/ErrorObject.h"
#include "foundation/ErrorValue.h"
#include "imagelib/Img.h"
#include "imagelib/ImgAlignment.h"
#include "nodegraph/Graph.h"
#include "nodegraph/NodeMessage.h"

class DataSource;
class DataSourceFactory;
class FileOutputManager;
class ImageLuMaLuFactory;
class InputManager;
class Node;
class NodeFactory;
class OutImages;
class OutputRowSink;
class PerformanceMonitor;
class RenderOutputSink;
class ScriptManager;
class TiXmlElement;

namespace Vexa {
namespace Memory {
class MemAllocator;
}
}  // namespace Vexa

// Per data-source name, the (parameter name, value) text pairs of its <source> entry, in the order
// they were read.
typedef std::map<std::string, std::vector<std::pair<std::string, std::string>>> DataSourceParameterTable;

// One in-port connection of a node: the parent's out port feeds this node's in port.
struct ConnectionRecord {
    // Empty identifier (hash 0) when the parent is unknown.
    ElementIdHashedString parent;
    std::string outPort;
    std::string inPort;
};

// One parameter of a node as the graph description or the type's defaults gave it.
struct ParameterRecord {
    std::string name;
    // "int", "double", "bool", "string", "lumalu" (or empty for an untyped data-source parameter).
    std::string typeName;
    std::string value;
    // Empty when the parameter stands for no data source.
    std::string dataSourceName;
    // Made by the data-source factory for this parameter; released through it on clear. May be null.
    DataSource* dataSource = nullptr;
};

// The parameter's data source as failure messages name it.
inline std::string dataSourceText(const ParameterRecord& parameter) {
    return "data source '" + parameter.dataSourceName + "'";
}

// A node the processor created, with its connections and parameters. Owns the node.
struct NodeRecord {
    std::string type;
    std::unique_ptr<Node> node;
    // In the order they were added.
    std::vector<ConnectionRecord> connections;
    // At most one per name, the latest last.
    std::vector<ParameterRecord> parameters;
    bool isRoot = false;
    // How many connection records of other nodes name this node as parent.
    int consumerCount = 0;
};

// Argument of connect and disconnect: two nodes named by their ids and the ports between them.
struct ConnectionRequest {
    std::string sourceId;
    std::string sourceOutPort;
    std::string destinationId;
    std::string destinationInPort;
};

// The graph processor: owns one graph of nodes read from an XML graph description, the table of the
// nodes it created (each with its connections and parameters) and its render targets, and runs one
// frame request at a time. Before every run it delivers the nodes' stored parameters as messages;
// after it hands the render targets' images on (preflight table, output observer, thumbnails).
//
// Node table, graph and render targets are touched only under the processor's mutex (process takes
// it) or the render manager's; the class has no lock of its own beyond that.
class ProcessorIpGraph : public Processor, public ErrorObject {
public:
    // Node id -> its record, ordered and found by the identifier's hash alone.
    typedef std::map<ElementIdHashedString, std::unique_ptr<NodeRecord>> NodeTable;
    typedef std::list<std::pair<Node*, std::string>> RenderTargetList;

    // None of the services is owned; the allocator is cloned and the clone owned. hub goes to the
    // Processor base.
    ProcessorIpGraph(NodeFactory* nodeFactory, DataSourceFactory* dataSourceFactory, ImageLuMaLuFactory* luMaLuFactory,
                     NodeParameterStore* parameterStore, DataSourceParameterTable* dataSourceParameters,
                     ScriptManager* scriptManager, InputManager* inputManager, PerformanceMonitor* performanceMonitor,
                     FileOutputManager* fileOutputManager, NodeComHub* hub, Orvik::ImgAlignment alignment,
                     const Vexa::Memory::MemAllocator* allocator);
    ~ProcessorIpGraph() override;

    // Runs one frame: delivers the pending node messages, marks the graph dirty from root nodes with
    // new input, runs the graph for every render target and dispatches the outputs. Holds the
    // processor's mutex for the whole call. The code of a failure is the request's image number.
    ErrorValue process(const ImageDefinition& request) override;
    // The same; rowSink, when given, is offered the rows of the render targets' images as the graph
    // computes them (Graph::process).
    ErrorValue process(const ImageDefinition& request, OutputRowSink* rowSink);
    // Delivers the node's pending messages and runs the action on it.
    ErrorValue executeNodeAction(const ElementIdHashedString& nodeId, const std::string& action) override;
    // Replaces the observer; always succeeds.
    ErrorValue addOutputObserver(boost::shared_ptr<OutputObserver> observer) override;

    // Creates a node of the type with the id unless a node with that id exists (any type).
    virtual ErrorValue addNode(std::string type, std::string id);
    virtual ErrorValue deleteNode(std::string type, std::string id);
    virtual ErrorValue connect(ConnectionRequest request);
    virtual ErrorValue disconnect(ConnectionRequest request);
    // Creates one node through the node factory and registers it in the node table with its type's
    // defaults. node is null and isRoot false on failure.
    virtual ErrorValue createNode(const std::string& type, const std::string& id, bool& isRoot, Node*& node);
    // Hands the render targets' results on after a run. The statistics' counters and times stay zero;
    // their node times are those of every render target's graph run.
    virtual ErrorValue dispatchOutput(const ImageDefinition& request, const ErrorValue& runResult,
                                      const GraphRunStatistics& statistics);
    // Empties the graph, the node table and the render-target list.
    virtual void clear();
    // The graph side of one connection of the child node.
    virtual ErrorValue connectNodes(Node* child, ConnectionRecord record);
    virtual ErrorValue disconnectNodes(Node* child, ConnectionRecord record);
    // Whether the root node wants its graph marked dirty; throws "Can haz no RootNode" for any other
    // node.
    virtual bool getRootNode(Node* node);

    // Reads an XML graph description (the <ipgraph> element, may be null), replacing the whole graph.
    // Every problem appends one message; true when none was appended.
    bool parseXml(const TiXmlElement* root, std::vector<std::string>& messages);
    // The attribute's text; false (value empty, message appended) when it is missing.
    bool getAttribute(const TiXmlElement* element, const std::string& name, std::string& value,
                      std::vector<std::string>& messages);
    // Reads the table file named by the first child `childName` of the lumalu element. True with empty
    // content and name when there is no such child.
    bool readLutFile(const TiXmlElement* lumalu, const std::string& childName, std::string& content,
                     std::string& name, std::vector<std::string>& messages);

    // Makes the graph's connections from every connection record.
    ErrorValue buildGraph();
    // Texts "node id" or "node id.port name" (port "out" when no point is given).
    ErrorValue setRenderTarget(const std::vector<std::string>& targets);
    // The node registered under the identifier's hash, or null.
    Node* getNode(const ElementIdHashedString& id) const;
    // The first identifier in hash order whose name part is the id; found false and an empty
    // identifier when there is none.
    ElementIdHashedString findNodeByName(const std::string& id, bool& found) const;
    // Delivers every pending message of one node; failures are thrown as ErrorValue.
    void sendNodeMessages(NodeRecord& record, const NodeMessageList& extraMessages, const ImageDefinition& request,
                          bool& changed);
    // Stores the defaults of the node's type in the parameter store and in the node's record.
    void applyDefaultParameters(const ElementIdHashedString& id);
    // Tells the input manager which root nodes feed the render targets.
    ErrorValue activateRootNodes();

    // The receiver of each run's render-output set (not owned; null detaches).
    void setRenderOutputSink(RenderOutputSink* sink) { mRenderOutputSink = sink; }

    const NodeTable& getNodeTable() const { return mNodeTable; }
    const RenderTargetList& getRenderTargets() const { return mRenderTargets; }
    Graph& getGraph() { return mGraph; }
    const std::map<std::string, int>& getTypeNames() const { return mTypeNames; }

protected:
    // Writes a thumbnail of image, request's thumbnail size on its longer side, as JPEG (quality 100)
    // to "<output folder>/thumbnail<image number>.jpg"; returns the first failure, else no error.
    ErrorValue writeThumbnail(const ImageDefinition& request, const Orvik::img<unsigned short>& image);
    // The end of dispatchOutput: sends outputs to the render-output sink (a failure there is returned
    // with "Error sending render output" in front), then, outside preflight, hands images to the
    // output observer when deliver is set. Otherwise returns accumulated.
    ErrorValue finishDispatch(const ImageDefinition& request, RenderOutputSet& outputs, const OutImages& images,
                              bool deliver, const ErrorValue& accumulated);
    NodeRecord* findRecord(const ElementIdHashedString& id) const;
    // Enters a record into the node table and the name index (one record per identifier hash).
    void addRecord(const ElementIdHashedString& key, std::unique_ptr<NodeRecord> record);
    // Stores one value (by value-type code) for the node; false when the code stores nothing.
    bool storeTypedValue(const ElementIdHashedString& id, const std::string& messageName, int code,
                         const std::string& value);
    void readParam(const TiXmlElement* nodeElement, const TiXmlElement* param, NodeRecord& record,
                   std::vector<std::string>& messages);
    void readConnection(const std::string& id, const TiXmlElement* connection, NodeRecord& record,
                        std::vector<std::string>& messages);
    void readLumalu(const TiXmlElement* lumalu, std::vector<std::string>& messages);
    void readDataSources(const TiXmlElement* dataSources, std::vector<std::string>& messages);
    // The steps of parseXml: pass one creates the nodes, pass two reads what the elements from the first
    // node on hold, then the data sources get their values and the roots their parameters.
    void createNodes(const TiXmlElement* first, std::vector<std::string>& messages);
    void readContents(const TiXmlElement* first, std::vector<std::string>& messages);
    void readNodeContents(const TiXmlElement* element, std::vector<std::string>& messages);
    void sendDataSourceParameters(const NodeRecord& record, std::vector<std::string>& messages);
    void sendRootParameters(std::vector<std::string>& messages);
    std::vector<Node*> buildProcessOrder();

    Graph mGraph;
    NodeFactory* mNodeFactory;
    DataSourceFactory* mDataSourceFactory;
    ImageLuMaLuFactory* mLuMaLuFactory;
    NodeParameterStore* mParameterStore;
    DataSourceParameterTable* mDataSourceParameters;
    ScriptManager* mScriptManager;
    boost::shared_ptr<OutputObserver> mOutputObserver;
    InputManager* mInputManager;
    PerformanceMonitor* mPerformanceMonitor;
    RenderOutputSink* mRenderOutputSink;
    FileOutputManager* mFileOutputManager;
    Orvik::ImgAlignment mAlignment;
    std::unique_ptr<Vexa::Memory::MemAllocator> mAllocator;
    // Parameter type name -> message value-type code.
    std::map<std::string, int> mTypeNames;
    NodeTable mNodeTable;
    // The node table's identifiers by their name part, each set in hash order like the table, so
    // that a lookup by id needs no walk over the table.
    std::map<std::string, std::set<ElementIdHashedString>> mNamesIndex;
    RenderTargetList mRenderTargets;
};
