/*
 * Builds a rectangle's text form: AOI(2, 10, 0, 5) gives [2:10][0:5].
 */
#include "imagelib/AOI.h"

namespace Orvik {

std::string AOI::toString() const {
    return "[" + std::to_string(row0) + ":" + std::to_string(rows) + "][" + std::to_string(col0) + ":" +
           std::to_string(cols) + "]";
}

} // namespace Orvik
