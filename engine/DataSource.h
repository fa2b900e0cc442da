#pragma once

#include <string>

#include <boost/any.hpp>

#include "foundation/ErrorValue.h"

struct ParameterRecord;

// An object that stands for one parameter of a node and turns the parameter's value text into the
// value the node receives. Graph processors hand it the (name, value) pairs of its <source> entry
// and convert through it before a message is delivered.
class DataSource {
public:
    virtual ~DataSource();

    virtual std::string getTypeName() const = 0;
    virtual std::string getName() const = 0;
    // One (name, value) pair of texts for the source.
    virtual ErrorValue setParameter(const std::string& name, const std::string& value) = 0;
    // The value delivered to the node for the parameter's value text.
    virtual boost::any convert(const std::string& value) = 0;
};

// What a plug-in of data sources provides: creation of a data source of a type for a parameter
// record, and its release.
class DataSourcePluginInterface {
public:
    virtual ~DataSourcePluginInterface();

    // A new data source, or null.
    virtual DataSource* createDataSource(const std::string& type, ParameterRecord* record) = 0;
    // Releases a data source this plug-in created.
    virtual ErrorValue releaseDataSource(DataSource* source) = 0;
};
