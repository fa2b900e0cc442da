/*
 * Gives both abstract interfaces the destructor bodies that implementations need to link.
 */
#include "engine/DataSource.h"

DataSource::~DataSource() {}

DataSourcePluginInterface::~DataSourcePluginInterface() {}
