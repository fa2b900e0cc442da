/*
 * Keeps a table from type name to plug-in record. addPlugin enters one plug-in under several
 * types, getPlugin looks one up, and the destructor destroys the plug-ins and frees their
 * libraries. The reference counts set by addPlugin decide which record does the destroying.
 */
#include "engine/DataSourcePluginManager.h"

#include "nodegraph/platform/PluginLibrary.h"

DataSourcePluginManager::DataSourcePluginManager() : ErrorObject(KindObject, "DataSourcePluginManager") {}

DataSourcePluginManager::~DataSourcePluginManager() {
    for (auto& entry : mPlugins) {
        DataSourcePluginRecord& record = entry.second;
        --record.referenceCount;
        // Of the records sharing a plug-in only the one with count 1 gets here, so the plug-in is
        // destroyed once: counts 1, 2, 3 become 0, 1, 2.
        if (record.referenceCount < 1) {
            if (record.destroyFunction != nullptr && record.plugin != nullptr) {
                record.destroyFunction(record.plugin);
            }
            // Freed after the plug-in, whose destroy code may lie in this library.
            if (record.libraryHandle != nullptr) {
                Vexa::Platform::freeLibrary(record.libraryHandle);
            }
            record.libraryHandle = nullptr;
            record.plugin = nullptr;
            record.libraryFunction = nullptr;
            record.destroyFunction = nullptr;
        }
    }
    mPlugins.clear();
}

ErrorValue DataSourcePluginManager::addPlugin(DataSourcePluginInterface* plugin, const std::vector<std::string>& types,
                                              DataSourcePluginDestroyFunction destroyFunction) {
    if (plugin == nullptr) {
        return ErrorValue("addPlugin: no data-source plugin given");
    }
    int32_t position = 0;
    for (const std::string& type : types) {
        // A type already present keeps its first plug-in and uses up no position.
        if (mPlugins.count(type) != 0) {
            continue;
        }
        DataSourcePluginRecord record;
        record.valid = true;
        record.referenceCount = ++position;
        record.plugin = plugin;
        record.destroyFunction = destroyFunction;
        mPlugins.emplace(type, record);
        logMessage("addPlugin: %s", type.c_str());
    }
    return ErrorValue();
}

DataSourcePluginInterface* DataSourcePluginManager::getPlugin(const std::string& type) const {
    auto it = mPlugins.find(type);
    // A record not marked valid counts as absent.
    if (it == mPlugins.end() || !it->second.valid) {
        return nullptr;
    }
    return it->second.plugin;
}
