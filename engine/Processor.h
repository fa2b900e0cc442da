#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include "foundation/ElementIdHashedString.h"
#include "foundation/ErrorValue.h"

class ImageDefinition;
class NodeComHub;
class OutputObserver;

// A processor's link to the render manager's node message hub. Every node of the processor gets
// the link's address. The engine leaves the identifier empty and the entry list empty.
struct NodeComHubLink {
    explicit NodeComHubLink(NodeComHub* hub) : hub(hub), id(), entries() {}

    NodeComHub* hub;
    ElementIdHashedString id;
    // Named entries, each owning its object.
    std::list<std::pair<std::string, boost::any>> entries;
};

// Size of one output as a preflight run reports it.
struct PreflightResult {
    int32_t width;
    int32_t height;
    int32_t planes;
};

// The abstract graph processor that the render manager and its thread pool drive. A processor runs
// one frame request at a time under its mutex.
class Processor {
public:
    // Output name ("node id.port name") -> its size, filled by preflight runs.
    typedef std::map<std::string, PreflightResult> PreflightTable;

    // hub: the render manager's node message hub (not owned; may be null).
    explicit Processor(NodeComHub* hub);
    virtual ~Processor();

    Processor(const Processor&) = delete;
    Processor& operator=(const Processor&) = delete;

    // Runs one frame. Implementations hold getMutex() for the whole run.
    virtual ErrorValue process(const ImageDefinition& request) = 0;
    // Delivers the node's pending messages and runs the named action on it.
    virtual ErrorValue executeNodeAction(const ElementIdHashedString& nodeId, const std::string& action) = 0;
    // Replaces the observer that receives each frame's output images.
    virtual ErrorValue addOutputObserver(boost::shared_ptr<OutputObserver> observer) = 0;

    // Serialises runs, graph descriptions and render-target changes on this processor.
    boost::mutex& getMutex() { return mMutex; }

    PreflightTable& getPreflightTable() { return mPreflightTable; }
    const PreflightTable& getPreflightTable() const { return mPreflightTable; }

    // The link handed to every node the processor creates.
    NodeComHubLink* getHubLink() { return &mHubLink; }

protected:
    PreflightTable mPreflightTable;
    boost::mutex mMutex;
    NodeComHubLink mHubLink;
};
