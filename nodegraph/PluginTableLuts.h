#pragma once

#include <functional>
#include <string>
#include <vector>

#include <boost/any.hpp>

#include "foundation/ErrorValue.h"

// Writes one family of curve tables as files whose names begin with the given prefix; an error
// value when a table cannot be made or written.
typedef std::function<ErrorValue(std::string prefix)> CurveTableWriter;

// The "TableLuts" setting of the camera-curves plug-in: writes the curve tables under a path prefix
// (a folder name ending in a separator, possibly followed by the start of a file name).
//
// - Any attribute other than "TableLuts" (compared exactly) gives "unkown attribute '%s'".
// - The value is the prefix as std::string, const char* or char*; another type is an error. An empty
//   prefix (or a null text) writes nothing and succeeds.
// - Otherwise the writers run in their order; the first error ends the operation and is the result.
//   An ErrorValue thrown by a writer becomes the result.
ErrorValue configureTableLuts(const std::string& attribute, boost::any value,
                              const std::vector<CurveTableWriter>& writers);
