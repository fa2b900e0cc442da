#pragma once

#include <cstdint>
#include <string>

// Abstract identifier with a text form.
class ElementId {
public:
    virtual ~ElementId();
    virtual std::string toString() const = 0;
};

// Two-part name (scope and name) with a 32-bit hash of scope followed by name. Identifiers order and
// compare by the hash alone, so ("ab", "c") and ("a", "bc") are the same identifier.
class ElementIdHashedString : public ElementId {
public:
    // Hash 0, empty parts.
    ElementIdHashedString();
    ElementIdHashedString(std::string scope, std::string name);
    ElementIdHashedString(const ElementIdHashedString& other);
    ElementIdHashedString& operator=(const ElementIdHashedString& other);
    ~ElementIdHashedString() override;

    // "ElementID(" scope ":" name ")".
    std::string toString() const override;
    const std::string& getPrefix() const { return mScope; }
    const std::string& getName() const { return mName; }
    uint32_t getHash() const { return mHash; }

    bool operator<(const ElementIdHashedString& other) const { return mHash < other.mHash; }
    bool operator==(const ElementIdHashedString& other) const { return mHash == other.mHash; }
    bool operator!=(const ElementIdHashedString& other) const { return mHash != other.mHash; }

    // djb2: h = 5381, then h = h * 33 + c for each byte, the byte taken as a signed 8-bit value,
    // modulo 2^32.
    static uint32_t hash(const std::string& scope, const std::string& name);

private:
    uint32_t mHash;
    std::string mScope;
    std::string mName;
};
