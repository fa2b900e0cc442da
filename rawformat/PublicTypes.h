#pragma once
// Internal helpers behind the public value types.
#include <korvane/KorvaneTypes.h>

namespace KorvanePrivate {

// Word naming where the library was built; the last word of the version text.
extern const char* const kBuildSiteWord;

// The version record for a revision text as the build stores it: a text ending in "M", "S" or "P"
// (a modified or special tree) or one that is not a positive number gives a development build.
Korvane::KorvaneVersion makeKorvaneVersion(const char* revisionText);

}  // namespace KorvanePrivate
