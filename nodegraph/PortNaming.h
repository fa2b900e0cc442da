#pragma once

#include <string>

namespace PortNaming {

// The name of port index of count ports with the base name: the base name alone when there are
// fewer than two, else the base name followed by the decimal index.
inline std::string portName(const char* base, int index, int count) {
    return count < 2 ? std::string(base) : std::string(base) + std::to_string(index);
}

} // namespace PortNaming
