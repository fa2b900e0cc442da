#pragma once

#include <string>
#include <vector>

#include "engine/DataSource.h"

namespace datasourcetest {

// A data source that keeps the pairs it is given and converts a text to its
// length, so a test can see that it was used.
class LengthSource : public DataSource {
public:
    LengthSource(std::string type, std::string name) : mType(std::move(type)), mName(std::move(name)) {}
    std::string getTypeName() const override { return mType; }
    std::string getName() const override { return mName; }
    ErrorValue setParameter(const std::string& name, const std::string& value) override {
        pairs.emplace_back(name, value);
        return ErrorValue();
    }
    boost::any convert(const std::string& value) override { return static_cast<int>(value.size()); }

    std::vector<std::pair<std::string, std::string>> pairs;

private:
    std::string mType;
    std::string mName;
};

// Creates LengthSources named "source<n>" and counts releases; its release answers the error set
// in `releaseResult`.
class CountingSourcePlugin : public DataSourcePluginInterface {
public:
    explicit CountingSourcePlugin(int* destructions = nullptr) : mDestructions(destructions) {}
    ~CountingSourcePlugin() override {
        if (mDestructions != nullptr) ++*mDestructions;
    }
    DataSource* createDataSource(const std::string& type, ParameterRecord* record) override {
        lastRecord = record;
        return new LengthSource(type, "source" + std::to_string(++created));
    }
    ErrorValue releaseDataSource(DataSource* source) override {
        ++released;
        delete source;
        return releaseResult;
    }

    int created = 0;
    int released = 0;
    ParameterRecord* lastRecord = nullptr;
    ErrorValue releaseResult;

private:
    int* mDestructions;
};

inline void destroyCountingPlugin(DataSourcePluginInterface* plugin) {
    delete plugin;
}

}  // namespace datasourcetest
