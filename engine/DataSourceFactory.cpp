/*
 * Finds the plug-in for a type name through the manager and lets it create or release the data
 * source, so that a source goes back to the plug-in registered for its type.
 */
#include "engine/DataSourceFactory.h"

#include "engine/DataSourcePluginManager.h"
#include "nodegraph/ForeignException.h"

DataSourceFactory::DataSourceFactory(DataSourcePluginManager* manager)
    : ErrorObject(KindObject, "DataSourceFactory"), mManager(manager) {}

DataSourceFactory::~DataSourceFactory() {}

// An exception from the plug-in reaches the caller here, whereas releaseDataSource turns it into
// an error.
DataSource* DataSourceFactory::getDataSource(const std::string& type, ParameterRecord* record) {
    DataSourcePluginInterface* plugin = mManager != nullptr ? mManager->getPlugin(type) : nullptr;
    if (plugin == nullptr) {
        return nullptr;
    }
    return plugin->createDataSource(type, record);
}

ErrorValue DataSourceFactory::releaseDataSource(DataSource* source) {
    if (source == nullptr || mManager == nullptr) {
        return ErrorValue();
    }
    try {
        // Asked before the release, since the source may no longer exist afterwards; the log line
        // comes first for the same reason.
        const std::string type = source->getTypeName();
        DataSourcePluginInterface* plugin = mManager->getPlugin(type);
        if (plugin == nullptr) {
            return ErrorValue();
        }
        logDebug("releaseDataSource: releasing data source %s/%s", type.c_str(), source->getName().c_str());
        return plugin->releaseDataSource(source);
    } catch (...) {
        return currentExceptionAsError("data source plugin");
    }
}
