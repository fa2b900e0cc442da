#include "foundation/ElementIdHashedString.h"

#include <utility>

ElementId::~ElementId() {}

ElementIdHashedString::ElementIdHashedString() : mHash(0), mScope(), mName() {}

ElementIdHashedString::ElementIdHashedString(std::string scope, std::string name)
    : mHash(hash(scope, name)), mScope(std::move(scope)), mName(std::move(name)) {}

ElementIdHashedString::ElementIdHashedString(const ElementIdHashedString& other)
    : ElementId(), mHash(other.mHash), mScope(other.mScope), mName(other.mName) {}

ElementIdHashedString& ElementIdHashedString::operator=(const ElementIdHashedString& other) {
    mHash = other.mHash;
    mScope = other.mScope;
    mName = other.mName;
    return *this;
}

ElementIdHashedString::~ElementIdHashedString() {}

std::string ElementIdHashedString::toString() const { return "ElementID(" + mScope + ":" + mName + ")"; }

uint32_t ElementIdHashedString::hash(const std::string& scope, const std::string& name) {
    uint32_t h = 5381U;
    for (const std::string* part : {&scope, &name}) {
        for (char ch : *part) {
            // Bytes 128..255 count as -128..-1; unsigned arithmetic wraps modulo 2^32.
            const int32_t c = static_cast<int8_t>(static_cast<unsigned char>(ch));
            h = h * 33U + static_cast<uint32_t>(c);
        }
    }
    return h;
}
