#pragma once
// Text helpers of the XML graph description reader: number parsing that does not depend on the
// process's locale, the type of an untyped parameter value, four-part versions and LUT table files.

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/ErrorValue.h"

#include "imagelib/LutChannel.h"

namespace GraphXml {

// Number of channel tables of one LUT and entries of each.
constexpr int kLutChannels = 5;
constexpr int kLutEntries = 65536;

// As atoi, with values beyond the int range clamped to it.
int parseInt(const std::string& text);
// As atof in the "C" locale (a point is the decimal separator whatever the process locale).
double parseDouble(const std::string& text);

// "bool" for "true" and "false", "string" for an empty text, "int" for digits only, "double" for
// digits with exactly one point (the point alone counts), "string" otherwise.
std::string inferType(const std::string& value);

// Four integers written "%d.%d.%d.%d" (text after the fourth is ignored); false otherwise.
bool parseVersion(const std::string& text, int version[4]);
// Negative, 0 or positive as a is lower than, equal to or higher than b, first component first.
int compareVersions(const int a[4], const int b[4]);

// Limits of a graph description, checked before the text reaches the XML parser, whose recursion
// over nested elements would otherwise run the stack out. A real description nests a few levels
// (ipgraph, node, param) and holds a few kilobytes; table data lives in separate files.
constexpr size_t kMaxDescriptionBytes = 16u << 20;
constexpr int kMaxElementDepth = 64;

// Error value for a text above kMaxDescriptionBytes or with elements nested deeper than
// kMaxElementDepth, else none. One linear scan that skips comments, CDATA sections, processing
// instructions, declarations and quoted attribute values; it does not check well-formedness.
ErrorValue checkDescriptionLimits(const char* text);

// Largest table file accepted: 65,536 groups of four items at up to 256 bytes a group (a generous
// bound for indices and numbers written with many digits and padding).
constexpr long long kMaxLutFileBytes = 65536LL * 256;

// Result of reading one LUT table text.
struct LutReadResult {
    // Last index read plus one (0 when no group was read).
    long size = 0;
    // Groups whose index lay outside 0..65535 and were not stored.
    long skipped = 0;
};

// Groups of four white-space separated items (index, then r, g, b) into channels 0..2; channels
// 3 and 4 stay zero. Every channel starts zeroed with the mode fields -1 and 3. Reading ends at the
// end of the text or at the first item that is not a number of its kind.
LutReadResult parsePreLut(const std::string& text, LutChannel<float> channels[kLutChannels]);
// As parsePreLut, the three values unsigned 16-bit integers.
LutReadResult parsePostLut(const std::string& text, LutChannel<unsigned short> channels[kLutChannels]);

}  // namespace GraphXml
