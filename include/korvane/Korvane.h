#pragma once
// Public interface of the Korvane SDK: value types, decoder settings and decoders.
// Needs nothing but the standard library.
#include <korvane/KorvaneExport.h>
#include <korvane/KorvaneTypes.h>
#include <korvane/KorvaneDecoderSettings.h>
#include <korvane/KorvaneDecoder.h>
