#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/DataSource.h"
#include "foundation/ErrorObject.h"
#include "foundation/ErrorValue.h"
#include "nodegraph/PluginManager.h"

typedef DataSourcePluginInterface* (*DataSourcePluginCreateFunction)();
typedef void (*DataSourcePluginDestroyFunction)(DataSourcePluginInterface*);

typedef BasicPluginRecord<DataSourcePluginInterface, DataSourcePluginCreateFunction, DataSourcePluginDestroyFunction>
    DataSourcePluginRecord;

// Registry of data-source types: data-source type name -> the plug-in that provides it. The engine
// registers none, so every lookup finds nothing unless a host adds a plug-in.
class DataSourcePluginManager : public ErrorObject {
public:
    DataSourcePluginManager();
    // Drops one reference of every record; a record whose count falls below 1 hands its plug-in to
    // the destroy function and releases its library.
    ~DataSourcePluginManager() override;

    // Registers the plug-in for each type in order, the records counting 1, 2, 3 ..., so that exactly
    // one of them disposes of the plug-in through the destroy function. Without a destroy function the
    // plug-in stays the caller's. A type already registered keeps its plug-in.
    ErrorValue addPlugin(DataSourcePluginInterface* plugin, const std::vector<std::string>& types,
                         DataSourcePluginDestroyFunction destroyFunction);

    // The plug-in of a registered type; null otherwise.
    DataSourcePluginInterface* getPlugin(const std::string& type) const;

private:
    DataSourcePluginManager(const DataSourcePluginManager&) = delete;
    DataSourcePluginManager& operator=(const DataSourcePluginManager&) = delete;

    std::map<std::string, DataSourcePluginRecord> mPlugins;
};
