#pragma once
// Public value types: results, images, metadata, version.
#include <korvane/KorvaneExport.h>
