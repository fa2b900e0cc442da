#pragma once

#include <cstdint>
#include <string>

// What a port holds. An in port connects only to an out port of an equal DataType.
class DataType {
public:
    enum Kind : uint32_t {
        Image = 0,    // Orvik::img<unsigned short>
        Texture = 1,  // kelmo::Texture
        Value = 2     // a typed value, see ValueType
    };

    // Value types of kind Value; 0 for the other kinds. Only Double, PairVector and DataTable have
    // ports; the other numbers are reserved.
    enum ValueType : uint32_t {
        InvalidValue = 0,
        Boolean = 1,
        Double = 2,
        DoubleVector = 3,
        PairVector = 4,
        DataTable = 5,
        LargeVectorU8 = 6,
        LargeVectorU16 = 7,
        Histogram = 8
    };

    explicit DataType(uint32_t kind);
    DataType(uint32_t kind, uint32_t valueType);
    DataType(const DataType& other) = default;
    DataType& operator=(const DataType& other) = default;
    virtual ~DataType();

    uint32_t getKind() const { return mKind; }
    uint32_t getValueType() const { return mValueType; }

    bool operator==(const DataType& other) const;
    bool operator!=(const DataType& other) const;

    // "Image", "Texture", the value type's name for kind Value, else "unknown type".
    std::string toString() const;

private:
    uint32_t mKind;
    uint32_t mValueType;
};
