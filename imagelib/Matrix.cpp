/*
 * Instantiates the matrix templates once for three element types and gives their header code one
 * file-local logger.
 */
#include "imagelib/Matrix.h"

#include "foundation/Logger.h"

namespace {
Vexa::DummyLogReplacement s_log;
}

namespace Orvik {

namespace detail {
void logMatrixError(const std::string& text) { s_log.logError(text); }
} // namespace detail

// Must match the header's extern template lines; dropping one here can leave callers with
// unresolved symbols.
template class matrix<unsigned short>;
template class matrix<unsigned int>;
template class matrix<double>;
template void matcopy<unsigned short>(matrix<unsigned short>&, const matrix<unsigned short>&);
template void matcopy<unsigned int>(matrix<unsigned int>&, const matrix<unsigned int>&);
template void matcopy<double>(matrix<double>&, const matrix<double>&);

} // namespace Orvik
