#include "nodegraph/PluginManager.h"

#include "nodegraph/ForeignException.h"

const char* const PluginManager::kCreateFunctionName = "createNodePlugin";
const char* const PluginManager::kDestroyFunctionName = "destroyNodePlugin";

namespace {

// Destroys a plug-in the way its record says: through the library's destroy function when there is
// one (the object was made by the library's allocator), else with delete.
// A destroy function that throws has still been called once: the plug-in counts as gone.
ErrorValue destroyPlugin(NodePluginInterface* plugin, NodePluginDestroyFunction destroyFunction) {
    if (plugin == nullptr) {
        return ErrorValue();
    }
    try {
        if (destroyFunction != nullptr) {
            destroyFunction(plugin);
        } else {
            delete plugin;
        }
    } catch (...) {
        return currentExceptionAsError("the destroy function of a plugin");
    }
    return ErrorValue();
}

ErrorValue featureLevelError(int level) {
    return ErrorValue("Plugin has incompatible feature level %d. Required level is %d or higher", level,
                      PluginManager::kRequiredFeatureLevel);
}

}  // namespace

PluginManager::PluginManager() : ErrorObject(ErrorObject::KindObject, "PluginManager") {}

PluginManager::~PluginManager() { unloadPlugins(); }

bool PluginManager::holds(const NodePluginInterface* plugin) const {
    for (const auto& entry : mPlugins) {
        if (entry.second.plugin == plugin) {
            return true;
        }
    }
    for (const PluginRecord& record : mUnregistered) {
        if (record.plugin == plugin) {
            return true;
        }
    }
    return false;
}

ErrorValue PluginManager::registerPlugin(const PluginRecord& pattern) {
    NodePluginInterface* plugin = pattern.plugin;
    // The plug-in's records count 1, 2, 3 ... over the records actually entered (and those it
    // holds from an earlier registration), so exactly one of them brings the plug-in down.
    int32_t references = 0;
    for (const auto& entry : mPlugins) {
        if (entry.second.plugin == plugin) {
            ++references;
        }
    }
    for (const PluginRecord& record : mUnregistered) {
        if (record.plugin == plugin) {
            ++references;
        }
    }
    const std::vector<const char*> types = plugin->getNodeTypes();
    for (const char* name : types) {
        if (name == nullptr) {
            continue;
        }
        const std::string type(name);
        if (mPlugins.find(type) == mPlugins.end()) {
            PluginRecord record = pattern;
            record.valid = true;
            record.referenceCount = ++references;
            mPlugins.emplace(type, record);
        }
        logMessage("loadPlugins: %s", type.c_str());
    }
    if (references == 0) {
        PluginRecord record = pattern;
        record.valid = false;
        record.referenceCount = 1;
        mUnregistered.push_back(record);
    }
    return ErrorValue();
}

ErrorValue PluginManager::loadPlugins(NodePluginInterface* plugin) {
    if (plugin == nullptr) {
        ErrorValue error("No plugin given");
        return error.prependMsg("Error loading static linked plugin.");
    }
    try {
        const int level = plugin->getFeatureLevel();
        if (level < kRequiredFeatureLevel) {
            ErrorValue error = featureLevelError(level);
            return error.prependMsg("Error loading static linked plugin.");
        }
        PluginRecord pattern;
        pattern.plugin = plugin;
        return registerPlugin(pattern);
    } catch (...) {
        ErrorValue error = currentExceptionAsError("static linked plugin");
        return error.prependMsg("Error loading static linked plugin.");
    }
}

ErrorValue PluginManager::loadPluginLibrary(const std::string& path) {
    ErrorValue error;
    if (path.empty()) {
        error = ErrorValue("No library path given");
        return error.prependMsg("Error loading plugin library %s.", path.c_str());
    }
    Vexa::Platform::LibraryHandle library = Vexa::Platform::loadLibrary(path);
    if (library == nullptr) {
        error = ErrorValue("Cannot open library: %s", Vexa::Platform::libraryErrorText().c_str());
        return error.prependMsg("Error loading plugin library %s.", path.c_str());
    }
    auto createFunction =
        reinterpret_cast<NodePluginCreateFunction>(Vexa::Platform::getLibraryFunction(library, kCreateFunctionName));
    if (createFunction == nullptr) {
        error = ErrorValue("Library has no function '%s': %s", kCreateFunctionName,
                           Vexa::Platform::libraryErrorText().c_str());
    }
    // Optional: without it the plug-in is deleted like a linked one.
    auto destroyFunction =
        reinterpret_cast<NodePluginDestroyFunction>(Vexa::Platform::getLibraryFunction(library, kDestroyFunctionName));
    NodePluginInterface* plugin = nullptr;
    try {
        if (!error.isError()) {
            plugin = createFunction();
            if (plugin == nullptr) {
                error = ErrorValue("Function '%s' returned no plugin", kCreateFunctionName);
            }
        }
        if (!error.isError()) {
            const int level = plugin->getFeatureLevel();
            if (level < kRequiredFeatureLevel) {
                error = featureLevelError(level);
            }
        }
    } catch (...) {
        error = currentExceptionAsError("plugin library " + path);
    }
    if (error.isError()) {
        // Nothing of the library may run once it is released: the plug-in goes first.
        destroyPlugin(plugin, destroyFunction);
        if (Vexa::Platform::freeLibrary(library) == 0) {
            logWarning("loadPluginLibrary: FreeLibrary returned %d: %s", 0, Vexa::Platform::libraryErrorText().c_str());
        }
        return error.prependMsg("Error loading plugin library %s.", path.c_str());
    }
    PluginRecord pattern;
    pattern.libraryPath = path;
    pattern.libraryHandle = library;
    pattern.plugin = plugin;
    pattern.libraryFunction = createFunction;
    pattern.destroyFunction = destroyFunction;
    try {
        return registerPlugin(pattern);
    } catch (...) {
        // The plug-in is not registered, so nothing else will release it or its library.
        destroyPlugin(plugin, destroyFunction);
        Vexa::Platform::freeLibrary(library);
        ErrorValue failed = currentExceptionAsError("plugin library " + path);
        return failed.prependMsg("Error loading plugin library %s.", path.c_str());
    }
}

NodePluginInterface* PluginManager::getPlugin(const std::string& type) const {
    const auto found = mPlugins.find(type);
    if (found == mPlugins.end() || !found->second.valid) {
        return nullptr;
    }
    return found->second.plugin;
}

ErrorValue PluginManager::unloadPlugins() {
    for (auto& entry : mPlugins) {
        freePlugin(entry.second);
    }
    for (PluginRecord& record : mUnregistered) {
        freePlugin(record);
    }
    for (const auto& entry : mPlugins) {
        logDebug("unloadPlugins: %s => %d", entry.second.libraryPath.c_str(), entry.second.referenceCount);
    }
    mPlugins.clear();
    mUnregistered.clear();
    return ErrorValue();
}

void PluginManager::freePlugin(PluginRecord& record) {
    --record.referenceCount;
    if (record.referenceCount >= 1) {
        return;
    }
    const ErrorValue destroyed = destroyPlugin(record.plugin, record.destroyFunction);
    if (destroyed.isError()) {
        logError("freePlugin: %s", destroyed.getMsg().c_str());
    }
    if (record.libraryHandle != nullptr && Vexa::Platform::freeLibrary(record.libraryHandle) == 0) {
        logWarning("freePlugin: FreeLibrary returned %d: %s", 0, Vexa::Platform::libraryErrorText().c_str());
    }
    record.libraryHandle = nullptr;
    record.valid = false;
    record.plugin = nullptr;
    record.libraryFunction = nullptr;
    record.destroyFunction = nullptr;
}
