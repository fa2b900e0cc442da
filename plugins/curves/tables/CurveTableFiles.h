#pragma once
// Writers of the version-3 curve tables as text table files (one line "index entry" per entry), one
// file per curve and exposure index (per colour space for the gamma curve), built from the "Elvon"
// parameters with table maximum 65535. The prefix is put in front of each file name unchanged (no
// separator is added), so "out/" gives "out/Cevrav3_0050_asa.lut" and "tables" gives
// "tablesCevrav3_0050_asa.lut" in the working folder.
//
// Each writer first checks that the prefix's folder (the part up to its last '/', else the working
// folder) exists and is writable; then it writes its tables in order and stops at the first file that
// cannot be written completely, with "failed to write lut file '<name>'" (that name is the first file
// when the folder check fails). Files written before stay on disk; existing files are overwritten.
// An ErrorValue of a generator is returned as it is.

#include <functional>
#include <string>
#include <vector>

#include "foundation/ErrorValue.h"
#include "plugins/curves/lut/ELlut.h"

ErrorValue writeCevrav3Luts(std::string prefix);
ErrorValue writeGammaCurveV3Luts(std::string prefix);
ErrorValue writeToneMapCurveV3Luts(std::string prefix);
ErrorValue writeCamera2VideoCurveV3Luts(std::string prefix);

namespace curvetables {

// The exposure indices of the per-index tables: 50, 55, ..., 3200.
const std::vector<int>& exposureIndices();

// Writes one table to a file; 0 on success (ELlut::write's contract).
typedef std::function<int(const ELlut<unsigned short>& table, const std::string& fileName)> TableSink;

// The writers with the file writing handed to sink instead (for callers that collect the tables);
// the folder check is not made.
ErrorValue writeCevrav3Luts(const std::string& prefix, const TableSink& sink);
ErrorValue writeGammaCurveV3Luts(const std::string& prefix, const TableSink& sink);
ErrorValue writeToneMapCurveV3Luts(const std::string& prefix, const TableSink& sink);
ErrorValue writeCamera2VideoCurveV3Luts(const std::string& prefix, const TableSink& sink);

// The folder check: success, or the "failed to write lut file" error naming firstFile (the reason is
// logged).
ErrorValue checkPrefixFolder(const std::string& prefix, const std::string& firstFile);

}  // namespace curvetables
