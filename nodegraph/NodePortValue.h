#pragma once

#include <string>
#include <utility>
#include <vector>

#include "foundation/ErrorValue.h"
#include "nodegraph/NodePort.h"
#include "nodegraph/VariantValueTableData.h"

typedef std::vector<std::pair<double, double>> PairVector;

// What a value port of type T is: its value type and what releasing its data does (the answer is
// whether the data is gone).
template <typename T>
struct ValuePortTraits;

template <>
struct ValuePortTraits<double> {
    static constexpr uint32_t valueType = DataType::Double;
    // A number costs nothing to keep.
    static bool free(double&) { return false; }
};

template <>
struct ValuePortTraits<PairVector> {
    static constexpr uint32_t valueType = DataType::PairVector;
    // Emptied, its storage kept for the next frame.
    static bool free(PairVector& value) {
        value.clear();
        return true;
    }
};

template <>
struct ValuePortTraits<VariantValueTableData> {
    static constexpr uint32_t valueType = DataType::DataTable;
    // Emptied: the port must report the data gone, or the graph would keep it clean and a later
    // consumer would read the empty table as the frame's result.
    static bool free(VariantValueTableData& value) {
        value.clear();
        return true;
    }
};

// Out port holding one value of type T (double, PairVector or VariantValueTableData).
template <typename T>
class NodePortOutValue : public NodePortOut {
public:
    NodePortOutValue(Node* owner, const std::string& name)
        : NodePortOut(owner, name, DataType(DataType::Value, ValuePortTraits<T>::valueType)), mValue() {
        setDataAddress(&mValue);
    }
    ~NodePortOutValue() override {}

    // Copies the value into the port and clears the dirty flag.
    void setValue(const T& value) {
        mValue = value;
        setDirty(false);
    }
    const T& getValue() const { return mValue; }

    bool freeData() override { return ValuePortTraits<T>::free(mValue); }

private:
    T mValue;
};

// In port of a value of type T.
template <typename T>
class NodePortInValue : public NodePortIn {
public:
    NodePortInValue(Node* owner, const std::string& name)
        : NodePortIn(owner, name, DataType(DataType::Value, ValuePortTraits<T>::valueType)) {}
    ~NodePortInValue() override {}

    // The value of the out port of the connected port's name, asked of that port's owner; clears
    // the new-data flag. Throws "Node port %s is not connected" when unconnected.
    const T& getValue() {
        if (getConnectedPort() == nullptr)
            throw ErrorValue("Node port %s is not connected", getName().c_str());
        setNewData(false);
        return *static_cast<const T*>(lookUpConnectedOutPort()->getData());
    }
};
