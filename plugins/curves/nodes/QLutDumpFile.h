#pragma once
// The quantisation table dump: a text table file "/tmp/<points text>-16to12.lut" (compressing) or
// "-12to16.lut" (expanding), one line "index entry" per table entry.
//
// The points text comes from a graph, so it must not choose where the file goes: a text holding a
// path separator or ".." is refused. The file is created exclusively and never through a symbolic
// link; a file that this process created by an earlier dump (same device and inode, still a
// regular file owned by this user) is replaced, any other existing file is left alone and refused.

#include <string>

#include "foundation/ErrorValue.h"
#include "plugins/curves/lut/ELlut.h"

// The dump's file name for a points text (no checks).
std::string qlutDumpFileName(const std::string& points, bool compress);

// Writes the table; an error value (nothing or only this process's own file touched) on refusal or
// failure.
ErrorValue writeQLutDump(const ELlut<unsigned short>& table, const std::string& points, bool compress);
