#pragma once
// Decoder settings and their validation.
#include <korvane/KorvaneExport.h>
