/*
 * Compares and names port data types. Equality looks at the kind and the value type together,
 * while toString() uses the value type just for kind Value.
 */
#include "nodegraph/DataType.h"

// Value type 0 is stored, so a DataType built from kind Value alone prints as "Invald type".
DataType::DataType(uint32_t kind) : mKind(kind), mValueType(0) {}

DataType::DataType(uint32_t kind, uint32_t valueType) : mKind(kind), mValueType(valueType) {}

DataType::~DataType() {}

bool DataType::operator==(const DataType& other) const {
    return mKind == other.mKind && mValueType == other.mValueType;
}

bool DataType::operator!=(const DataType& other) const {
    return !(*this == other);
}

std::string DataType::toString() const {
    switch (mKind) {
    case Image:
        return "Image";
    case Texture:
        return "Texture";
    case Value:
        break;
    default:
        return "unknown type";
    }
    // "Invald" is the text the system has always written for value type 0.
    static const char* const kValueNames[] = {"Invald type",
                                              "boolean",
                                              "double",
                                              "vector of doubles",
                                              "vector of pair of doubles",
                                              "data table",
                                              "large vector of U8",
                                              "large vector of U16",
                                              "histogram"};
    // The table is indexed by the value type, so its order must follow the ValueType numbers: 2
    // gives "double", while 9 lies past the nine entries and gives "unknown type".
    if (mValueType < sizeof(kValueNames) / sizeof(kValueNames[0]))
        return kValueNames[mValueType];
    return "unknown type";
}
