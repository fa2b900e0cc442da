/*
 * Turns the data at a node's out-port into a typed result object holding its own copy of the
 * value. createRenderOutput reads the port, picks the output class from its data type and calls
 * make, which casts the untyped data pointer to that class's value type. The cast relies on the
 * switch pairing each data type with the class whose value type the port really stores.
 */
#include "engine/RenderOutput.h"

#include "nodegraph/Node.h"
#include "nodegraph/NodePort.h"

RenderOutput::RenderOutput(const ElementIdHashedString& nodeId, const std::string& portName, const DataType& dataType,
                           MetaDataMap* metadata)
    : mNodeId(nodeId), mPortName(portName), mDataType(dataType), mMetaData(metadata) {}

// Leaves the metadata map alone, as it belongs to the port.
RenderOutput::~RenderOutput() {}

ImageRenderOutput::~ImageRenderOutput() {}
TextureRenderOutput::~TextureRenderOutput() {}
BooleanRenderOutput::~BooleanRenderOutput() {}
DoubleRenderOutput::~DoubleRenderOutput() {}
DoubleVecRenderOutput::~DoubleVecRenderOutput() {}
DoublePairVecRenderOutput::~DoublePairVecRenderOutput() {}
DataTableRenderOutput::~DataTableRenderOutput() {}

namespace {

template <typename Output>
std::unique_ptr<RenderOutput> make(const ElementIdHashedString& nodeId, const std::string& portName,
                                   MetaDataMap* metadata, const void* data) {
    // Derived from getValue, with decay dropping the const reference: DoubleRenderOutput returns
    // const double&, so Value is double and data is read as a double.
    typedef typename std::decay<decltype(std::declval<Output>().getValue())>::type Value;
    return std::unique_ptr<RenderOutput>(new Output(nodeId, portName, metadata, *static_cast<const Value*>(data)));
}

}  // namespace

std::unique_ptr<RenderOutput> createRenderOutput(NodePortOut* port) {
    if (port == nullptr) {
        return nullptr;
    }
    const DataType type = port->getDataType();
    const Node* owner = port->getOwner();
    // A port without an owner still gives an output, under a default-constructed id.
    const ElementIdHashedString nodeId = owner != nullptr ? owner->getId() : ElementIdHashedString();
    const std::string portName = port->getId().getName();
    const void* data = port->getData();
    MetaDataMap* metadata = &port->getMetaData();
    // Has to precede the switch, because make dereferences data.
    if (data == nullptr) {
        return nullptr;
    }
    switch (type.getKind()) {
        case DataType::Image:
            return make<ImageRenderOutput>(nodeId, portName, metadata, data);
        case DataType::Texture:
            return make<TextureRenderOutput>(nodeId, portName, metadata, data);
        case DataType::Value:
            // Only this kind needs the second switch; images and textures are settled by kind
            // alone.
            switch (type.getValueType()) {
                case DataType::Boolean:
                    return make<BooleanRenderOutput>(nodeId, portName, metadata, data);
                case DataType::Double:
                    return make<DoubleRenderOutput>(nodeId, portName, metadata, data);
                case DataType::DoubleVector:
                    return make<DoubleVecRenderOutput>(nodeId, portName, metadata, data);
                case DataType::PairVector:
                    return make<DoublePairVecRenderOutput>(nodeId, portName, metadata, data);
                case DataType::DataTable:
                    return make<DataTableRenderOutput>(nodeId, portName, metadata, data);
                default:
                    return nullptr;
            }
        default:
            return nullptr;
    }
}
