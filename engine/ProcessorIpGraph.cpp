/*
 * Keeps a table of nodes with their recorded connections, mirrors it into mGraph, and runs that
 * graph frame by frame for the chosen render targets. The records are the lasting description:
 * buildGraph can empty the graph and connect it again from them. A run delivers stored messages to
 * the nodes until the structure settles, processes each target, then hands the results to the
 * render output sink, the observer, the preflight table or a thumbnail file. Only process takes
 * the mutex; the other methods do not lock, so a caller must hold getMutex() around them when a
 * run may be under way.
 */
#include "engine/ProcessorIpGraph.h"

#include <algorithm>
#include <exception>

#include <boost/any.hpp>

#include "engine/DataSource.h"
#include "engine/DataSourceFactory.h"
#include "engine/GraphXml.h"
#include "engine/InputManager.h"
#include "engine/NodeFactory.h"
#include "engine/OutImages.h"
#include "engine/OutputObserver.h"
#include "engine/RenderOutput.h"
#include "engine/RenderOutputSink.h"
#include "engine/ScriptManager.h"
#include "foundation/HighPerfTimer.h"
#include "foundation/MemoryManager.h"
#include "imagelib/IlvanImgWriteFileOpJpeg.h"
#include "imagelib/ImageLuMaLu.h"
#include "imagelib/ImageLuMaLuFactory.h"
#include "imagelib/Thumbnail.h"
#include "nodegraph/ForeignException.h"
#include "nodegraph/Node.h"
#include "nodegraph/NodeImgProcRoot.h"
#include "nodegraph/NodePortImg.h"
#include "nodegraph/OutputRowSink.h"
#include "nodegraph/RootNode.h"

namespace {

// The caller's row sink for a run whose render targets are read again after the run (by the output
// observer, the render output sink or a thumbnail): the targets' rows go through writeRows, never
// straight into the sink's buffer, so that the targets' images hold the frame.
class TargetKeepingSink : public OutputRowSink {
public:
    // sink: the caller's; not called when null.
    explicit TargetKeepingSink(OutputRowSink* sink) : mSink(sink) {}
    // With a null sink this returns false, and the other forwarding methods use mSink without a
    // test. They may therefore be called only after beginRows has returned true.
    bool beginRows(NodePortOut* port) override { return mSink != nullptr && mSink->beginRows(port); }
    std::size_t rowBytes() const override { return mSink->rowBytes(); }
    void writeRows(int firstRow, int endRow) override { mSink->writeRows(firstRow, endRow); }
    void endRows(bool complete) override { mSink->endRows(complete); }
    std::string timeName() const override { return mSink->timeName(); }
    // destination() stays null.

private:
    // Not owned; the caller's sink has to stay alive for as long as this wrapper is in use.
    OutputRowSink* mSink;
};

// Stops the timer and turns its seconds into milliseconds: 0.0125 becomes 12.5. Because the timer
// is stopped here, it needs a new start() before the next measurement.
double milliseconds(Vexa::HighPerfTimer& timer) {
    return timer.stop() * 1000.0;
}

// The identifiers of messages stored for any node (type and id "*").
const ElementIdHashedString& anyNode() {
    // Built on the first call and shared from then on, so no other static object's construction
    // order matters. The language makes this first construction thread-safe.
    static const ElementIdHashedString id("*", "*");
    return id;
}

}  // namespace

// The managers, factories and stores are kept as plain pointers and are not owned, so they must
// outlive their use here. Most are tested for null before use. The allocator is the exception: the
// processor keeps its own clone, and a null one stays null and reaches the node factory as null.
ProcessorIpGraph::ProcessorIpGraph(NodeFactory* nodeFactory, DataSourceFactory* dataSourceFactory,
                                   ImageLuMaLuFactory* luMaLuFactory, NodeParameterStore* parameterStore,
                                   DataSourceParameterTable* dataSourceParameters, ScriptManager* scriptManager,
                                   InputManager* inputManager, PerformanceMonitor* performanceMonitor,
                                   FileOutputManager* fileOutputManager, NodeComHub* hub,
                                   Orvik::ImgAlignment alignment, const Vexa::Memory::MemAllocator* allocator)
    : Processor(hub),
      ErrorObject(KindObject, "ProcessorIpGraph"),
      mGraph(),
      mNodeFactory(nodeFactory),
      mDataSourceFactory(dataSourceFactory),
      mLuMaLuFactory(luMaLuFactory),
      mParameterStore(parameterStore),
      mDataSourceParameters(dataSourceParameters),
      mScriptManager(scriptManager),
      mOutputObserver(),
      mInputManager(inputManager),
      mPerformanceMonitor(performanceMonitor),
      mRenderOutputSink(nullptr),
      mFileOutputManager(fileOutputManager),
      mAlignment(alignment),
      mAllocator(allocator != nullptr ? allocator->clone() : nullptr) {
    // Maps type names as text to the same value codes that storeTypedValue switches on; the two
    // lists have to be kept in step.
    mTypeNames["int"] = MsgValueInt;
    mTypeNames["double"] = MsgValueDouble;
    mTypeNames["bool"] = MsgValueBool;
    mTypeNames["string"] = MsgValueString;
    mTypeNames["lumalu"] = MsgValueLumalu;
}

// Runs clear() while the members still exist. It gives data sources back through the data source
// factory, so that factory must still be alive when the processor is destroyed.
ProcessorIpGraph::~ProcessorIpGraph() {
    mAllocator.reset();
    clear();
}

// Passing a null observer turns this delivery off, since both dispatchOutput and finishDispatch
// test the pointer first.
ErrorValue ProcessorIpGraph::addOutputObserver(boost::shared_ptr<OutputObserver> observer) {
    mOutputObserver = observer;
    return ErrorValue();
}

// The returned record belongs to the table and stays valid until its node is deleted or the table
// is cleared. Adding other nodes does not move it, because the table holds it through a pointer.
NodeRecord* ProcessorIpGraph::findRecord(const ElementIdHashedString& id) const {
    NodeTable::const_iterator it = mNodeTable.find(id);
    return it == mNodeTable.end() ? nullptr : it->second.get();
}

Node* ProcessorIpGraph::getNode(const ElementIdHashedString& id) const {
    NodeRecord* record = findRecord(id);
    return record != nullptr ? record->node.get() : nullptr;
}

// Looks a node up by name alone, whatever its type. When nothing matches, found is false and a
// default identifier comes back, so callers have to test found before using the result.
ElementIdHashedString ProcessorIpGraph::findNodeByName(const std::string& id, bool& found) const {
    // The first identifier of that name in the table's hash order.
    const auto names = mNamesIndex.find(id);
    found = names != mNamesIndex.end() && !names->second.empty();
    return found ? *names->second.begin() : ElementIdHashedString();
}

// The table and the name index must change together: a node missing from the index could not be
// connected or made a render target, since those requests carry only names.
void ProcessorIpGraph::addRecord(const ElementIdHashedString& key, std::unique_ptr<NodeRecord> record) {
    mNodeTable[key] = std::move(record);
    mNamesIndex[key.getName()].insert(key);
}

// Empties the processor down to no nodes and no targets. The graph goes first because it was given
// raw pointers to nodes that the table owns, and each data source is released before the record
// that points to it disappears.
void ProcessorIpGraph::clear() {
    mGraph.clear();
    for (auto& entry : mNodeTable) {
        for (ParameterRecord& parameter : entry.second->parameters) {
            if (parameter.dataSource != nullptr && mDataSourceFactory != nullptr) {
                mDataSourceFactory->releaseDataSource(parameter.dataSource);
            }
            // Reset so that the record does not keep a pointer to a source that has been given
            // back.
            parameter.dataSource = nullptr;
        }
    }
    mNodeTable.clear();
    mNamesIndex.clear();
    // Each target holds a raw node pointer, which is dangling once the table has been emptied, so
    // the list must not survive it.
    mRenderTargets.clear();
    Vexa::Memory::MemoryManager::getInstance().freeUnusedMemory(false);
}

// ---------------------------------------------------------------------------------------------------
// Nodes

ErrorValue ProcessorIpGraph::createNode(const std::string& type, const std::string& id, bool& isRoot, Node*& node) {
    node = nullptr;
    isRoot = false;
    if (mNodeFactory == nullptr) {
        return ErrorValue("No node factory");
    }
    Node* created = nullptr;
    ErrorValue err = mNodeFactory->createNode(type, id, mAlignment, mAllocator.get(), created);
    // The factory may leave a node it could not finish; it is ours to delete.
    std::unique_ptr<Node> owned(created);
    if (err.isError()) {
        return err;
    }
    if (!owned) {
        return ErrorValue("Node type '%s' has no CPU implementation", type.c_str());
    }
    const ElementIdHashedString key(type, id);
    if (NodeRecord* existing = findRecord(key)) {
        // The table holds one node per identifier hash; a second one would replace (and delete) it.
        return ErrorValue("Node %s has the same identifier hash as node %s", key.toString().c_str(),
                          existing->node ? existing->node->getId().toString().c_str() : "");
    }
    // Input handling is given only to nodes of this class. The flag is kept in the record, and
    // process relies on it to decide which nodes it may ask for new input.
    const bool root = dynamic_cast<NodeImgProcRoot*>(owned.get()) != nullptr;
    if (root) {
        // Used without a null test, which relies on every NodeImgProcRoot being a RootNode as
        // well. The input manager has to be set before onInputManagerSet is called.
        RootNode* rootPart = dynamic_cast<RootNode*>(owned.get());
        rootPart->setInputManager(mInputManager);
        rootPart->onInputManagerSet();
    }
    // The record takes over ownership below and leaves the unique_ptr empty, so the plain pointer
    // is saved first.
    Node* raw = owned.get();
    std::unique_ptr<NodeRecord> record(new NodeRecord());
    record->type = type;
    record->node = std::move(owned);
    record->isRoot = root;
    // Must come before applyDefaultParameters, which finds the record through the table and
    // silently returns when there is none.
    addRecord(key, std::move(record));
    applyDefaultParameters(raw->getId());

    raw->setPerformanceMonitor(mPerformanceMonitor);
    raw->setFileOutputManager(mFileOutputManager);
    raw->setComHubLink(mHubLink.hub);
    node = raw;
    isRoot = root;
    return ErrorValue();
}

// Parses a parameter's text into the C++ type for its code and stores it as a message for the
// node. False means that the code is not one of the five handled here; a lumalu text that the
// factory refuses is thrown as an ErrorValue instead. Without a parameter store the value is still
// parsed, then dropped, and the result is true.
bool ProcessorIpGraph::storeTypedValue(const ElementIdHashedString& id, const std::string& messageName, int code,
                                       const std::string& value) {
    boost::any any;
    switch (code) {
        case MsgValueInt:
            any = GraphXml::parseInt(value);
            break;
        case MsgValueDouble:
            any = GraphXml::parseDouble(value);
            break;
        case MsgValueBool:
            // Only the exact text "true" gives true; "True" or "1" gives false without an error.
            any = (value == "true");
            break;
        case MsgValueString:
            // Stored as std::string, the one type that sendNodeMessages can pass through a data
            // source.
            any = value;
            break;
        case MsgValueLumalu: {
            ImageLuMaLu transform;
            ErrorValue err = mLuMaLuFactory != nullptr ? mLuMaLuFactory->createLuMaLu(value, transform)
                                                       : ErrorValue("No lut-matrix-lut factory");
            if (err.isError()) {
                throw err;
            }
            any = transform;
            break;
        }
        default:
            return false;
    }
    if (mParameterStore != nullptr) {
        mParameterStore->store(id, NodeMessage(messageName, any));
    }
    return true;
}

// Creates one parameter record for each parameter that the node's type declares, and stores a
// message for those that have a default. The type is taken from the identifier's prefix.
void ProcessorIpGraph::applyDefaultParameters(const ElementIdHashedString& id) {
    // Numbers are read in the "C" locale by GraphXml's parsers; the process locale stays untouched.
    NodeRecord* record = findRecord(id);
    if (record == nullptr || mNodeFactory == nullptr) {
        return;
    }
    const NodeTypeInfo info = mNodeFactory->getNodeInfo(id.getPrefix());
    for (const ParameterInfo& parameter : info.parameters) {
        ParameterRecord entry;
        entry.name = parameter.name;
        entry.typeName = messageTypeToString(parameter.valueType);
        // A null default and an empty one look the same in the record, but they differ below: null
        // stores no message, while an empty string is stored as a value.
        entry.value = parameter.defaultValue != nullptr ? parameter.defaultValue : "";
        record->parameters.push_back(entry);
        if (parameter.defaultValue != nullptr) {
            storeTypedValue(id, parameter.name, parameter.valueType, parameter.defaultValue);
        }
    }
}

// Refuses a name that is already taken, even by a node of another type: with Blur:n1 present,
// Sharpen:n1 is rejected. Connections and render targets name nodes without a type, so a shared
// name would be ambiguous.
ErrorValue ProcessorIpGraph::addNode(std::string type, std::string id) {
    bool found = false;
    findNodeByName(id, found);
    if (found) {
        return ErrorValue("Node ID '%s' is not unique", id.c_str());
    }
    bool isRoot = false;
    Node* node = nullptr;
    return createNode(type, id, isRoot, node);
}

// Removes a node from the graph, the name index and the table. A node that is a render target is
// refused before anything changes, because the target list holds its raw pointer.
ErrorValue ProcessorIpGraph::deleteNode(std::string type, std::string id) {
    logDebug("deleteNode: Deleting node %s:%s", type.c_str(), id.c_str());
    const ElementIdHashedString key(type, id);
    NodeTable::iterator entry = mNodeTable.find(key);
    if (entry == mNodeTable.end()) {
        return ErrorValue("Node ID '%s' not found", id.c_str());
    }
    for (const auto& target : mRenderTargets) {
        if (target.first->getId().getHash() == key.getHash()) {
            return ErrorValue("Node is a render target. Cannot delete.");
        }
    }
    // The graph must let go of the node while it still exists; erasing the table entry below
    // destroys it.
    mGraph.deleteNode(entry->second->node.get());
    for (const ConnectionRecord& connection : entry->second->connections) {
        if (NodeRecord* parent = findRecord(connection.parent)) {
            // A node connected to itself is skipped, as its record and its count are about to go
            // anyway.
            if (parent != entry->second.get()) {
                --parent->consumerCount;
            }
        }
    }
    const auto names = mNamesIndex.find(entry->first.getName());
    if (names != mNamesIndex.end()) {
        names->second.erase(entry->first);
        // An emptied set is removed so that the index holds only names in use.
        if (names->second.empty()) {
            mNamesIndex.erase(names);
        }
    }
    mNodeTable.erase(entry);
    return ErrorValue();
}

// ---------------------------------------------------------------------------------------------------
// Connections

ErrorValue ProcessorIpGraph::connectNodes(Node* child, ConnectionRecord record) {
    NodeRecord* parent = findRecord(record.parent);
    if (parent == nullptr) {
        return ErrorValue("Node %s not found", record.parent.toString().c_str());
    }
    try {
        mGraph.connect(parent->node.get(), record.outPort, child, record.inPort);
    } catch (const ErrorValue& err) {
        return err;
    }
    return ErrorValue();
}

// The counterpart of connectNodes: it changes mGraph alone and leaves the child's record and the
// parent's count to the caller.
ErrorValue ProcessorIpGraph::disconnectNodes(Node* child, ConnectionRecord record) {
    NodeRecord* parent = findRecord(record.parent);
    logDebug("disconnectNodes: Node '%s' inport '%s' gets disconnected from node '%s' outport '%s'",
             child->getId().toString().c_str(), record.inPort.c_str(), record.parent.toString().c_str(),
             record.outPort.c_str());
    if (parent == nullptr) {
        return ErrorValue("Node %s not found", record.parent.toString().c_str());
    }
    try {
        mGraph.disconnect(parent->node.get(), record.outPort, child, record.inPort);
    } catch (const ErrorValue& err) {
        return err;
    }
    return ErrorValue();
}

// Rebuilds mGraph from the recorded connections. A parent that is no longer in the table ends the
// rebuild at once. A connection that the graph refuses ends only the current node's list; the
// other nodes are still connected, and the last such error is returned. Either way the bad record
// is erased, so a later call does not meet it again.
ErrorValue ProcessorIpGraph::buildGraph() {
    mGraph.clear();
    ErrorValue failure;
    for (auto& entry : mNodeTable) {
        NodeRecord& record = *entry.second;
        for (size_t i = 0; i < record.connections.size(); ++i) {
            // A copy, not a reference: the element may be erased below while its parent's name is
            // still needed for the error message.
            const ConnectionRecord connection = record.connections[i];
            if (findRecord(connection.parent) == nullptr) {
                record.connections.erase(record.connections.begin() + static_cast<long>(i));
                ErrorValue err("buildGraph: Node %s has connection to non-exisiting node %s (%s).",
                               entry.first.toString().c_str(), connection.parent.toString().c_str(),
                               connection.parent.getName().c_str());
                logError("buildGraph: %s", err.getMsg().c_str());
                return err;
            }
            ErrorValue err;
            try {
                // The meta-graph processor's connectNodes throws what the graph refuses.
                err = connectNodes(record.node.get(), connection);
            } catch (...) {
                err = currentExceptionAsError("node " + entry.first.toString());
            }
            if (err.isError()) {
                record.connections.erase(record.connections.begin() + static_cast<long>(i));
                logError("buildGraph: %s", err.getMsg().c_str());
                failure = err;
                break;
            }
        }
    }
    if (failure.isError()) {
        failure.prependMsg("Error building graph");
    }
    return failure;
}

// Finds both ends by name, records the connection and makes it in the graph. The record lives in
// the destination node, while the source only counts its consumers; sendNodeMessages uses the two
// together to tell whether a node is part of the graph.
ErrorValue ProcessorIpGraph::connect(ConnectionRequest request) {
    bool found = false;
    const ElementIdHashedString source = findNodeByName(request.sourceId, found);
    if (!found) {
        return ErrorValue("Source node '%s' not found", request.sourceId.c_str());
    }
    const ElementIdHashedString destination = findNodeByName(request.destinationId, found);
    if (!found) {
        return ErrorValue("Destination node '%s' not found", request.destinationId.c_str());
    }
    NodeRecord* destinationRecord = findRecord(destination);
    ConnectionRecord record;
    record.parent = source;
    record.outPort = request.sourceOutPort;
    record.inPort = request.destinationInPort;
    destinationRecord->connections.push_back(record);
    ++findRecord(source)->consumerCount;
    ErrorValue err = connectNodes(destinationRecord->node.get(), record);
    if (err.isError()) {
        return err;
    }
    // A new connection can bring further root nodes into the path of a render target, so the
    // active set is worked out again.
    return activateRootNodes();
}

// Removes the first recorded connection that matches the source and both ports; a second identical
// record would stay. Asking for a connection that does not exist is not an error.
ErrorValue ProcessorIpGraph::disconnect(ConnectionRequest request) {
    bool found = false;
    const ElementIdHashedString source = findNodeByName(request.sourceId, found);
    if (!found) {
        return ErrorValue("Source node '%s' not found", request.sourceId.c_str());
    }
    const ElementIdHashedString destination = findNodeByName(request.destinationId, found);
    if (!found) {
        return ErrorValue("Destination node '%s' not found", request.destinationId.c_str());
    }
    NodeRecord* destinationRecord = findRecord(destination);
    if (destinationRecord->connections.empty()) {
        return ErrorValue();
    }
    for (auto it = destinationRecord->connections.begin(); it != destinationRecord->connections.end(); ++it) {
        if (it->parent.getHash() == source.getHash() && it->outPort == request.sourceOutPort &&
            it->inPort == request.destinationInPort) {
            // The graph is asked first. If it fails, the record and the count stay as they were.
            ErrorValue err = disconnectNodes(destinationRecord->node.get(), *it);
            if (err.isError()) {
                return err;
            }
            destinationRecord->connections.erase(it);
            --findRecord(source)->consumerCount;
            // Erasing has made the iterator invalid, so the loop must not go on.
            break;
        }
    }
    return activateRootNodes();
}

// ---------------------------------------------------------------------------------------------------
// Render targets

ErrorValue ProcessorIpGraph::setRenderTarget(const std::vector<std::string>& targets) {
    mRenderTargets.clear();
    try {
        for (const std::string& text : targets) {
            // Text after a second point is ignored. "n1.left.x" has points at 2 and 7, so the node
            // is "n1" and the port is the 4 characters from 3, "left". Plain "n1" keeps the
            // default port "out".
            const size_t point = text.find('.');
            const std::string id = text.substr(0, point);
            std::string port = "out";
            if (point != std::string::npos) {
                const size_t end = text.find('.', point + 1);
                port = text.substr(point + 1, end == std::string::npos ? std::string::npos : end - point - 1);
            }
            bool found = false;
            const ElementIdHashedString key = findNodeByName(id, found);
            if (!found) {
                return ErrorValue("Render target node '%s' not found.", id.c_str());
            }
            Node* node = getNode(key);
            // Called only to check that the port can be had; the result is dropped. The target
            // keeps the port's name, and dispatchOutput asks the node for the port again.
            callForeign("node " + node->getId().toString(), [&] { return node->getOutPort(port); });
            mRenderTargets.emplace_back(node, port);
        }
    } catch (const ErrorValue& err) {
        return err;
    }
    // Removes only neighbouring repeats: a.out, a.out, b.out shrinks to two entries, while a.out,
    // b.out, a.out stays at three.
    mRenderTargets.unique();
    return activateRootNodes();
}

// Collects the root nodes that feed any render target and passes them to the input manager. It has
// to run again whenever the targets or the connections change; connect, disconnect,
// setRenderTarget and process all do so. With no targets, an empty list is passed.
ErrorValue ProcessorIpGraph::activateRootNodes() {
    try {
        std::vector<ElementIdHashedString> roots;
        for (const auto& target : mRenderTargets) {
            const ElementIdHashedString id = target.first->getId();
            logDebug("RenderTarget: Node %s: %s.%s", id.getPrefix().c_str(), id.getName().c_str(),
                     target.second.c_str());
            for (Node* root : mGraph.getRootNodes(target.first, target.second)) {
                roots.push_back(root->getId());
            }
        }
        // std::unique drops only adjacent equals, so the sort must come first. Repeats occur when
        // two targets share a root.
        std::sort(roots.begin(), roots.end());
        roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
        if (mInputManager != nullptr) {
            // The object is destroyed again at the end of this block; its construction and
            // destruction are the whole effect.
            InputManager::RootNodeActivator activator(*mInputManager, roots);
        }
    } catch (...) {
        // The walk asks the nodes for their ports.
        return currentExceptionAsError("a node feeding the render targets");
    }
    return ErrorValue();
}

// Returns whether the node has new input, not the node itself. The node must be a RootNode,
// otherwise an ErrorValue is thrown.
bool ProcessorIpGraph::getRootNode(Node* node) {
    RootNode* root = dynamic_cast<RootNode*>(node);
    if (root == nullptr) {
        throw ErrorValue("Can haz no RootNode");
    }
    return callNode(node, [&] { return root->hasNewInput(); });
}

// ---------------------------------------------------------------------------------------------------
// Messages

void ProcessorIpGraph::sendNodeMessages(NodeRecord& record, const NodeMessageList& extraMessages,
                                        const ImageDefinition& request, bool& changed) {
    changed = false;
    Node* node = record.node.get();
    const ElementIdHashedString id = node->getId();
    // The descriptors serve only the conversion of values through a data source and the input
    // nodes' check; every other node is spared the copy of its type's table on every frame.
    const bool inputNode = record.type == "JobInput" || record.type == "SequenceInput";
    bool dataSources = false;
    for (const ParameterRecord& parameter : record.parameters) {
        dataSources = dataSources || parameter.dataSource != nullptr;
    }
    boost::optional<MessageDescriptorMap> descriptors;
    if (mNodeFactory != nullptr && (inputNode || dataSources)) {
        descriptors = mNodeFactory->getParameterDescriptors(record.type);
    }

    if (inputNode) {
        logDebug("sendNodeMessages: Found JobInput or SequenceInput");
        if (!descriptors || descriptors->count("filename") == 0) {
            throw ErrorValue("Internal error: %s node found, but no 'filename' message", record.type.c_str());
        }
        const std::string frameName = request.getFrameName();
        // With an empty frame name, any file name stored earlier remains in effect.
        if (!frameName.empty()) {
            logDebug("sendNodeMessages: Using input file name '%s'", frameName.c_str());
            if (mParameterStore != nullptr) {
                // Stored under the node's own identifier before the messages are fetched below, so
                // it goes out in this same call.
                mParameterStore->store(id, NodeMessage("filename", frameName));
            }
        }
    }

    // The sources must have their settings before convert() is called on them further down. A
    // source whose name has no entry in the table is left as it is.
    if (mDataSourceParameters != nullptr) {
        for (const ParameterRecord& parameter : record.parameters) {
            if (parameter.dataSource == nullptr) continue;
            DataSourceParameterTable::const_iterator pairs = mDataSourceParameters->find(parameter.dataSourceName);
            if (pairs == mDataSourceParameters->end()) continue;
            for (const auto& pair : pairs->second) {
                callForeign(dataSourceText(parameter),
                            [&] { parameter.dataSource->setParameter(pair.first, pair.second); });
            }
        }
    }

    // All of the node's stored messages are taken before the first is sent, then sent in order: its
    // own, its type's, those for any node. Each is handed on as stored; only a value converted
    // through a data source is copied.
    NodeMessageList stored[3];
    if (mParameterStore != nullptr) {
        const ElementIdHashedString keys[3] = {id, ElementIdHashedString(record.type, "*"),
                                               ElementIdHashedString("*", record.type)};
        for (int k = 0; k < 3; ++k) {
            stored[k] = mParameterStore->get(keys[k]);
        }
    }
    const NodeMessageList* const lists[4] = {&stored[0], &stored[1], &stored[2], &extraMessages};

    // A node with neither inputs nor consumers gets its messages directly, without going through
    // mGraph. A single node that is itself the render target is such a case.
    const bool inGraph = !record.connections.empty() || record.consumerCount != 0;
    for (const NodeMessageList* list : lists) {
        for (const NodeMessage& original : *list) {
            const NodeMessage* current = &original;
            // Declared inside the loop so that it lives until the message has been sent, as
            // current may point to it.
            NodeMessage convertedMessage;
            bool converted = false;
            if (descriptors) {
                for (const auto& descriptor : *descriptors) {
                    // The descriptor's key is the parameter name, while its value holds the
                    // message name. The message is matched by the latter, and the parameter record
                    // is then found by the former.
                    if (descriptor.second.name != original.first) continue;
                    for (const ParameterRecord& parameter : record.parameters) {
                        if (parameter.name != descriptor.first || parameter.dataSource == nullptr) continue;
                        // The pointer form of any_cast gives null for another type instead of
                        // throwing, so numbers, flags and transforms go on unconverted.
                        if (const std::string* text = boost::any_cast<std::string>(&original.second)) {
                            convertedMessage.first = original.first;
                            convertedMessage.second = callForeign(dataSourceText(parameter),
                                                                  [&] { return parameter.dataSource->convert(*text); });
                            current = &convertedMessage;
                            converted = true;
                        }
                        break;
                    }
                    break;
                }
            }
            const NodeMessage& message = *current;
            if (!inGraph) {
                const NodeMsgResponse reply =
                    callForeign("node " + id.toString(), [&] { return node->receiveMsg(message); });
                // Of all the replies only invalid data is treated as an error, and not even that
                // when the value came from a data source.
                if (reply.getResult() == Node::MsgInvalidData && !converted) {
                    throw ErrorValue(reply.getErrorCode(), "%s", reply.getMsg().c_str());
                }
                continue;
            }
            mGraph.sendMsg(id, message, &changed);
            // The remaining messages are left unsent here. process starts a new pass, which
            // fetches and sends them all again in the new order.
            if (changed) {
                return;
            }
        }
    }
}

// Delivers the node's stored messages first, so that the action works with its current parameters.
// An ErrorValue from either step becomes the return value.
ErrorValue ProcessorIpGraph::executeNodeAction(const ElementIdHashedString& nodeId, const std::string& action) {
    logMessage("executeNodeAction: Node %s, action %s", nodeId.toString().c_str(), action.c_str());
    NodeRecord* record = findRecord(nodeId);
    if (record == nullptr) {
        return ErrorValue("Node '%s' not found.", nodeId.toString().c_str());
    }
    try {
        const NodeMessageList extra = mParameterStore != nullptr ? mParameterStore->get(anyNode()) : NodeMessageList();
        bool changed = false;
        sendNodeMessages(*record, extra, ImageDefinition(), changed);
        return callForeign("node " + nodeId.toString(), [&] { return record->node->executeAction(action); });
    } catch (const ErrorValue& err) {
        return err;
    }
}

// ---------------------------------------------------------------------------------------------------
// The run

std::vector<Node*> ProcessorIpGraph::buildProcessOrder() {
    std::vector<Node*> order;
    for (const auto& target : mRenderTargets) {
        for (Node* node : mGraph.getProcessOrder(target.first, target.second)) {
            if (std::find(order.begin(), order.end(), node) == order.end()) {
                order.push_back(node);
            }
        }
    }
    return order;
}

// Runs the frame without a caller's row sink; the results leave through dispatchOutput alone.
ErrorValue ProcessorIpGraph::process(const ImageDefinition& request) {
    return process(request, nullptr);
}

ErrorValue ProcessorIpGraph::process(const ImageDefinition& request, OutputRowSink* rowSink) {
    ErrorValue result;
    // Held until the method returns, so the dispatch is covered as well as the run. boost::mutex
    // is not recursive: a thread that already holds getMutex() would block here forever.
    boost::mutex::scoped_lock lock(mMutex);
    const int frame = request.getImageNumber();
    logDebug("process: Processing image number %d", frame);
    // The table describes the latest run only, so its sizes have to be read before the next frame
    // starts.
    mPreflightTable.clear();
    GraphRunStatistics statistics;
    try {
        if (mRenderTargets.empty()) {
            throw ErrorValue(frame, "No render targets have been set");
        }
        // With 3 nodes the limit below is 5: five passes may run, and entering a sixth throws.
        Vexa::HighPerfTimer timer;
        // Each pass starts over after a node reported a change of the graph's structure. A node that
        // reports a change on every delivery would keep the run from ever starting: the passes are
        // bounded by the number of nodes (each can change the structure once per run) plus one.
        const size_t maxPasses = mNodeTable.size() + 2;
        size_t pass = 0;
        bool changed = true;
        while (changed) {
            if (++pass > maxPasses) {
                throw ErrorValue(frame, "Node messages keep changing the graph structure");
            }
            changed = false;
            const std::vector<Node*> order = buildProcessOrder();
            timer.start();
            for (Node* node : order) {
                NodeRecord* record = findRecord(node->getId());
                if (record == nullptr || !record->isRoot) continue;
                // The order of the tests matters: getRootNode throws for a node that is not a
                // RootNode, so it is reached only for nodes marked as root. New input makes the
                // graph behind that root dirty before any messages go out.
                if (mInputManager != nullptr && mInputManager->hasInput(node->getId()) && getRootNode(node)) {
                    mGraph.setGraphDirty(node);
                }
            }
            logDebug("process: BENCH Setting graph dirty %.2f ms", milliseconds(timer));
            timer.start();
            // Messages for any node are fetched once per pass and shared by all nodes, instead of
            // being read again for each.
            const NodeMessageList extra =
                mParameterStore != nullptr ? mParameterStore->get(anyNode()) : NodeMessageList();
            for (Node* node : order) {
                NodeRecord* record = findRecord(node->getId());
                if (record == nullptr) continue;
                sendNodeMessages(*record, extra, request, changed);
                if (changed) {
                    // The new structure may have other roots feeding the targets, so they are
                    // activated before the next pass builds its order.
                    ErrorValue err = activateRootNodes();
                    if (err.isError()) {
                        throw err;
                    }
                    break;
                }
            }
        }
        // Taken only when the message passes are over, then held while every target is processed.
        // Leaving the try block releases it, also after an exception, so dispatchOutput runs
        // without it.
        std::unique_ptr<InputManager::SequenceLocker> sequence;
        if (mInputManager != nullptr) {
            sequence.reset(new InputManager::SequenceLocker(*mInputManager));
        }
        logDebug("process: BENCH Sending messages to nodes %.2f ms", milliseconds(timer));
        const bool keepTargets =
            mRenderOutputSink != nullptr || mOutputObserver || request.isPreflight() || request.getThumbnailSize() >= 1;
        TargetKeepingSink keeping(rowSink);
        // A null sink stays null. The wrapper is used only when something reads the targets'
        // images after the run; otherwise the caller's sink is passed on directly.
        OutputRowSink* const sink = rowSink != nullptr && keepTargets ? &keeping : rowSink;
        for (const auto& target : mRenderTargets) {
            const std::string text = target.first->getId().toString();
            logDebug("process: === Graph START %s ===", text.c_str());
            FrameInfo frameInfo(frame, 0);
            mGraph.process(target.first, target.second, &frameInfo, nullptr, sink);
            logDebug("process: === Graph END %s  ===", text.c_str());
            double nodeSum = 0.0;
            for (const Graph::NodeTime& time : mGraph.getNodeTimes()) {
                statistics.nodeTimes.push_back(GraphRunStatistics::NodeTime{time.node, time.time});
                nodeSum += time.time;
            }
            logDebug("process: BENCH Graph: Total Graph time %.2f ms, details follow:", mGraph.getTotalTime() * 1000.0);
            logDebug("process: BENCH Graph: setup %.2f ms", mGraph.getSetupTime() * 1000.0);
            logDebug("process: BENCH Graph: processed %d nodes", mGraph.getProcessedCount());
            logDebug("process: BENCH Graph: skipped %d nodes", mGraph.getSkippedCount());
            logDebug("process: BENCH Graph: %d nodes where clean", mGraph.getCleanCount());
            for (const Graph::NodeTime& time : mGraph.getNodeTimes()) {
                logDebug("process: BENCH Graph Node %s: %.2f ms", time.node.c_str(), time.time * 1000.0);
            }
            // What is left after setup and the nodes' own times: a total of 20 ms with 3 ms setup
            // and 15 ms in nodes gives 2 ms.
            logDebug("process: BENCH Graph misc %.2f ms",
                     (mGraph.getTotalTime() - mGraph.getSetupTime() - nodeSum) * 1000.0);
        }
    } catch (const ErrorValue& err) {
        // A thrown ErrorValue that is not marked as an error still fails the frame, with a general
        // text.
        const std::string text = err.isError() ? err.getMsg() : std::string("Unknown error");
        // Passed through "%s" so that a percent sign in the message is not read as a format.
        result.setError(frame, "%s", text.c_str());
        logError("process: Error processing frame %d: %s", frame, result.getMsg().c_str());
    } catch (...) {
        result = ErrorValue(frame, "Unknown exception");
        logError("process: Error processing frame %d: %s", frame, result.getMsg().c_str());
    }

    Vexa::HighPerfTimer dispatchTimer;
    dispatchTimer.start();
    // Runs after a failed frame too, so that the render output sink receives the error and the
    // statistics.
    ErrorValue dispatched = dispatchOutput(request, result, statistics);
    logDebug("process: BENCH Generating output %.2f ms", milliseconds(dispatchTimer));
    // The run's own error takes precedence; a dispatch error is reported only when the run
    // succeeded.
    if (!result.isError() && dispatched.isError()) {
        result = dispatched;
    }
    logDebug("process: Processing image number %d finished", frame);
    return result;
}

// Goes through the targets and collects what each receiver needs: render outputs for the sink,
// images for the observer, sizes for a preflight, or a thumbnail file. The actual sending is left
// to finishDispatch, once all targets have been visited.
ErrorValue ProcessorIpGraph::dispatchOutput(const ImageDefinition& request, const ErrorValue& runResult,
                                            const GraphRunStatistics& statistics) {
    ErrorValue accumulated;
    bool deliver = false;
    OutImages images;
    RenderOutputSet outputs(static_cast<uint32_t>(request.getImageNumber()), runResult, statistics);
    for (const auto& target : mRenderTargets) {
        NodePortOut* outPort = nullptr;
        try {
            outPort = target.first->getOutPort(target.second);
        } catch (...) {
            // The target was checked when it was set; a node that throws now delivers nothing.
            outPort = nullptr;
        }
        if (mRenderOutputSink != nullptr && outPort != nullptr) {
            outputs.addRenderOutput(createRenderOutput(outPort));
        }
        // Ports that carry no image have had their chance with the sink above; everything below
        // needs an image.
        NodePortOutImg* port = dynamic_cast<NodePortOutImg*>(outPort);
        if (port == nullptr) {
            continue;
        }
        // Node name and port name joined by a point, such as "n1.out". It is the key for the
        // preflight table as well as for the observer's images.
        const std::string name = target.first->getId().getName() + "." + port->getId().getName();
        Orvik::img<unsigned short>& image = port->getImage();
        if (request.isPreflight()) {
            logDebug("dispatchOutput: Adding preflight result for target %s", name.c_str());
            const PreflightResult size{image.width(), image.height(), image.numPlanes()};
            // insert keeps an existing entry, so of two targets with the same name the first one's
            // size stays.
            mPreflightTable.insert(std::make_pair(name, size));
            continue;
        }
        if (mOutputObserver && image.numPlanes() > 0 && image.width() > 0) {
            // Set as soon as one target has a non-empty image. After a failed run it stays false,
            // so the collected images are not handed to the observer.
            deliver = !runResult.isError();
            images.setImg(name, image, port->getMetaData());
        }
        if (request.getThumbnailSize() >= 1) {
            accumulated = writeThumbnail(request, image);
        }
    }
    return finishDispatch(request, outputs, images, deliver, accumulated);
}

// Scales the target's image down and writes it as a JPEG to the output folder: frame 7 with folder
// "/out" gives "/out/thumbnail7.jpg". A thumbnail without planes writes nothing and is not an
// error.
ErrorValue ProcessorIpGraph::writeThumbnail(const ImageDefinition& request, const Orvik::img<unsigned short>& image) {
    Orvik::img<unsigned short> thumbnail;
    ErrorValue result = Orvik::createThumbnail(thumbnail, request.getThumbnailSize(), image);
    if (!result.isError() && thumbnail.numPlanes() > 0) {
        Orvik::IlvanImgWriteFileOpJpeg<unsigned short> writer("IlvanImgWriteFileOpJpeg");
        // The writer only points to the local image, so it must write before this method returns.
        writer.image = &thumbnail;
        writer.quality = 100;
        writer.optimizeCoding = false;
        result = writer.write(std::string(request.getOutputFolder()) + "/thumbnail" +
                              std::to_string(request.getImageNumber()) + ".jpg");
    }
    return result;
}

// Sends the collected outputs, the sink first. When the sink throws an ErrorValue, the method
// returns at once and the observer is not called for this frame.
ErrorValue ProcessorIpGraph::finishDispatch(const ImageDefinition& request, RenderOutputSet& outputs,
                                            const OutImages& images, bool deliver, const ErrorValue& accumulated) {
    if (mRenderOutputSink != nullptr) {
        Vexa::HighPerfTimer timer;
        timer.start();
        try {
            mRenderOutputSink->send(&outputs);
        } catch (const ErrorValue& err) {
            // An ErrorValue not marked as an error is rebuilt from its text, so that the caller
            // sees a failure in any case.
            ErrorValue failed = err.isError() ? err : ErrorValue("%s", err.getMsg().c_str());
            failed.prependMsg("Error sending render output");
            return failed;
        }
        logDebug("dispatchOutput: BENCH sending signal %.2f ms", milliseconds(timer));
    }
    // The observer is called only for a normal run with at least one image and no run error. A
    // script manager is needed too, since its job script runner is one of the arguments.
    if (!request.isPreflight() && mOutputObserver && deliver && mScriptManager != nullptr) {
        mOutputObserver->outputAvailable(images, request, mScriptManager->getJobScriptRunner(), std::string(), 0);
    }
    return accumulated;
}
