#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/ErrorObject.h"
#include "foundation/ErrorValue.h"
#include "nodegraph/PluginInterface.h"
#include "nodegraph/platform/PluginLibrary.h"

// Functions a plug-in library exports (C linkage) under the names below: the first creates the
// library's plug-in object, the second destroys it again.
typedef NodePluginInterface* (*NodePluginCreateFunction)();
typedef void (*NodePluginDestroyFunction)(NodePluginInterface*);

// Where one node type comes from. Every type of a plug-in has its own record; the records of one
// plug-in carry the reference counts 1, 2, 3 ... so that freeing all of them, in any order, brings
// exactly one to 0, and that one destroys the plug-in and releases its library.
template <typename Plugin, typename CreateFunction = Plugin* (*)(), typename DestroyFunction = void (*)(Plugin*)>
struct BasicPluginRecord {
    std::string libraryPath;                            // empty for a plug-in linked into the program
    Vexa::Platform::LibraryHandle libraryHandle = nullptr;  // null for a linked plug-in
    bool valid = false;
    int32_t referenceCount = 0;
    Plugin* plugin = nullptr;
    CreateFunction libraryFunction = nullptr;  // null for a linked plug-in
    DestroyFunction destroyFunction = nullptr;  // when set, used instead of deleting the plug-in
};

typedef BasicPluginRecord<NodePluginInterface, NodePluginCreateFunction, NodePluginDestroyFunction> PluginRecord;

// Registry of node types: maps every type name to the plug-in that provides it. Owns the plug-ins
// it accepted and destroys each of them exactly once, when it is unloaded or destroyed.
//
// Not locked: it is filled before any graph is built and read while graphs are built, on the thread
// that sets the engine up.
class PluginManager : public ErrorObject {
public:
    static constexpr int kRequiredFeatureLevel = 3;
    static const char* const kCreateFunctionName;   // "createNodePlugin"
    static const char* const kDestroyFunctionName;  // "destroyNodePlugin"

    PluginManager();
    ~PluginManager() override;

    // Registers a plug-in object created by the caller. A plug-in of a level below 3 is refused and
    // stays with the caller; any other plug-in belongs to the manager from now on, also when every
    // one of its types was registered before (those types keep their first plug-in). A plug-in
    // handed over a second time is taken once.
    ErrorValue loadPlugins(NodePluginInterface* plugin);

    // Opens the plug-in library at the path (as given, never through a shell), creates its plug-in
    // with the library's create function and registers it like loadPlugins. On any failure the
    // plug-in is destroyed and the library released again.
    ErrorValue loadPluginLibrary(const std::string& path);

    // The plug-in of a registered type; null otherwise. Never adds an entry.
    NodePluginInterface* getPlugin(const std::string& type) const;

    // Frees every record, destroying the plug-ins and releasing their libraries, and empties the
    // registry.
    ErrorValue unloadPlugins();

    // Drops one reference of the record; the last reference destroys the plug-in (with the destroy
    // function when there is one) and releases the library, and the record is cleared.
    void freePlugin(PluginRecord& record);

    // Number of registered types.
    size_t size() const { return mPlugins.size(); }

private:
    PluginManager(const PluginManager&) = delete;
    PluginManager& operator=(const PluginManager&) = delete;

    bool holds(const NodePluginInterface* plugin) const;
    ErrorValue registerPlugin(const PluginRecord& pattern);

    std::map<std::string, PluginRecord> mPlugins;
    // Accepted plug-ins that provide no type of their own (none, or only types registered before):
    // they stay alive, because callers may still use them, and are freed with the others.
    std::vector<PluginRecord> mUnregistered;
};
