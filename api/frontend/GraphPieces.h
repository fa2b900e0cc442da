#pragma once
// The seventeen template pieces of the graph description, in piece order.
#include <string>
#include <vector>

#include "api/frontend/GraphBuilders.h"

namespace KorvanePrivate {

std::vector<std::string> graphPieces();

}  // namespace KorvanePrivate
