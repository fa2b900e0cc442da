#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/ElementIdHashedString.h"
#include "foundation/MetaDataMap.h"
#include "gl/Texture.h"
#include "imagelib/Img.h"
#include "nodegraph/DataType.h"
#include "nodegraph/VariantValueTableData.h"

class NodePortOut;

// One typed result of a render target: which node and port it came from, its data type, the port's
// metadata and (in each subclass) a copy of the port's data.
class RenderOutput {
public:
    // metadata: the port's map, not owned.
    RenderOutput(const ElementIdHashedString& nodeId, const std::string& portName, const DataType& dataType,
                 MetaDataMap* metadata);
    virtual ~RenderOutput();

    RenderOutput(const RenderOutput&) = delete;
    RenderOutput& operator=(const RenderOutput&) = delete;

    const ElementIdHashedString& getNodeId() const { return mNodeId; }
    const std::string& getPortName() const { return mPortName; }
    const DataType& getDataType() const { return mDataType; }
    MetaDataMap* getMetaData() const { return mMetaData; }

private:
    ElementIdHashedString mNodeId;
    std::string mPortName;
    DataType mDataType;
    MetaDataMap* mMetaData;
};

// A render output holding one value of type T with the data type (kind, valueType).
template <typename T, uint32_t kind, uint32_t valueType>
class ValueRenderOutput : public RenderOutput {
public:
    ValueRenderOutput(const ElementIdHashedString& nodeId, const std::string& portName, MetaDataMap* metadata,
                      const T& value)
        : RenderOutput(nodeId, portName, DataType(kind, valueType), metadata), mValue(value) {}
    ~ValueRenderOutput() override {}

    const T& getValue() const { return mValue; }

private:
    T mValue;
};

// The image shares the port image's planes and keeps them alive while the output exists.
class ImageRenderOutput : public ValueRenderOutput<Orvik::img<unsigned short>, DataType::Image, 0> {
public:
    using ValueRenderOutput::ValueRenderOutput;
    ~ImageRenderOutput() override;
    const Orvik::img<unsigned short>& getImage() const { return getValue(); }
};

// A handle to the port's GL texture (no GPU copy).
class TextureRenderOutput : public ValueRenderOutput<kelmo::Texture, DataType::Texture, 0> {
public:
    using ValueRenderOutput::ValueRenderOutput;
    ~TextureRenderOutput() override;
    const kelmo::Texture& getTexture() const { return getValue(); }
};

class BooleanRenderOutput : public ValueRenderOutput<bool, DataType::Value, DataType::Boolean> {
public:
    using ValueRenderOutput::ValueRenderOutput;
    ~BooleanRenderOutput() override;
};

class DoubleRenderOutput : public ValueRenderOutput<double, DataType::Value, DataType::Double> {
public:
    using ValueRenderOutput::ValueRenderOutput;
    ~DoubleRenderOutput() override;
};

class DoubleVecRenderOutput : public ValueRenderOutput<std::vector<double>, DataType::Value, DataType::DoubleVector> {
public:
    using ValueRenderOutput::ValueRenderOutput;
    ~DoubleVecRenderOutput() override;
};

class DoublePairVecRenderOutput
    : public ValueRenderOutput<std::vector<std::pair<double, double>>, DataType::Value, DataType::PairVector> {
public:
    using ValueRenderOutput::ValueRenderOutput;
    ~DoublePairVecRenderOutput() override;
};

class DataTableRenderOutput : public ValueRenderOutput<VariantValueTableData, DataType::Value, DataType::DataTable> {
public:
    using ValueRenderOutput::ValueRenderOutput;
    ~DataTableRenderOutput() override;
};

// A new render output with a copy of the port's data, chosen by the port's data type; null for a
// kind or value type that has no render output (and for a null port or a port without data).
std::unique_ptr<RenderOutput> createRenderOutput(NodePortOut* port);
