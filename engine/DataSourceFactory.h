#pragma once

#include <string>

#include "engine/DataSource.h"
#include "foundation/ErrorObject.h"
#include "foundation/ErrorValue.h"

class DataSourcePluginManager;

// Creates and releases data sources through the plug-ins of a data-source plug-in manager.
class DataSourceFactory : public ErrorObject {
public:
    // The manager is not owned.
    explicit DataSourceFactory(DataSourcePluginManager* manager);
    ~DataSourceFactory() override;

    // A data source of the type for the parameter record; null when no plug-in provides the type.
    DataSource* getDataSource(const std::string& type, ParameterRecord* record);

    // Hands the source back to the plug-in of its type and answers the plug-in's result; without
    // such a plug-in (or for a null source) nothing is done and the result is success.
    ErrorValue releaseDataSource(DataSource* source);

private:
    DataSourceFactory(const DataSourceFactory&) = delete;
    DataSourceFactory& operator=(const DataSourceFactory&) = delete;

    DataSourcePluginManager* mManager;
};
