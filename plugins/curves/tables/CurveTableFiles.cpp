/*
 * Generates series of version-3 curve tables and hands each one, with its file name, to a sink.
 * The global writers check the target folder and then call their namesakes in curvetables with a
 * sink that writes files; callers with their own sink use those namesakes directly. Below them,
 * writePerExposureIndex loops over the exposure indices and writeTable does one set-up, build and
 * hand-over. Generator exceptions are caught in the loops and come back as return values, like
 * sink failures.
 */
#include "plugins/curves/tables/CurveTableFiles.h"

#include <cstdio>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/Logger.h"
#include "plugins/curves/generators/CurveGeneratorsV3.h"

namespace {

Vexa::DummyLogReplacement logger;

const unsigned kScale = 65535;

// Formatted at its full length: a fixed buffer would cut a long prefix short into another file's
// name. A name the C library cannot form (beyond INT_MAX bytes) is empty, which no file can take.
template <typename Value>
std::string formatName(const char* format, const std::string& prefix, Value value) {
    // The first call only measures. The type of value must match the format's last conversion: an
    // int for %04d, a C string for %s.
    const int length = std::snprintf(nullptr, 0, format, prefix.c_str(), value);
    if (length < 0) return std::string();
    // One more byte for the terminating zero: prefix "out/" and index 50 give
    // "out/Cevrav3_0050_asa.lut", 24 characters in a buffer of 25. The returned string leaves the
    // zero out.
    std::vector<char> name(static_cast<size_t>(length) + 1);
    std::snprintf(name.data(), name.size(), format, prefix.c_str(), value);
    return std::string(name.data(), static_cast<size_t>(length));
}

// Generates and hands on one table; the error of the first file the sink could not write.
template <typename Generator, typename SetUp>
ErrorValue writeTable(Generator& generator, SetUp setUp, const std::string& name,
                      const curvetables::TableSink& sink) {
    // The generator is reused from table to table, so the set-up has to come before generate, or
    // the previous table's parameters would be built again under a new name.
    setUp(generator);
    generator.generate();
    if (sink(*generator.getLut(), name) != 0) return ErrorValue("failed to write lut file '%s'", name.c_str());
    return ErrorValue();
}

// One table per exposure index.
template <typename Generator, typename SetUp>
ErrorValue writePerExposureIndex(const char* format, const std::string& prefix, SetUp setUp,
                                 const curvetables::TableSink& sink) {
    // The try block also covers the generator's construction.
    try {
        Generator generator;
        for (const int ei : curvetables::exposureIndices()) {
            const ErrorValue result = writeTable(
                generator, [&](Generator& g) { setUp(g, ei); }, formatName(format, prefix, ei), sink);
            if (result.isError()) return result;
        }
    } catch (const ErrorValue& e) {
        return e;
    }
    return ErrorValue();
}

// The loops and the folder check's error message share these formats, so both spell a file name
// alike. %04d pads with zeros (50 becomes 0050), which keeps the names in numeric order when
// sorted as text.
const char* const kCevrav3Format = "%sCevrav3_%04d_asa.lut";
const char* const kGammaFormat = "%sGammaCurveV3_%s.lut";
const char* const kToneMapFormat = "%sToneMapCurveV3_%04d_asa.lut";
const char* const kCamera2VideoFormat = "%sCamera2VideoCurveV3_%04d_asa.lut";
// Each entry is both the argument of setColorSpace and a part of the file name. The first one also
// names the file reported when the folder check fails.
const char* const kColourSpaces[] = {"ITU709", "P3"};

int writeFile(const ELlut<unsigned short>& table, const std::string& fileName) {
    // Mode 2: raw only for ".rawlut" names, so these ".lut" names are text files.
    return table.write(fileName, 2);
}

}  // namespace

namespace curvetables {

const std::vector<int>& exposureIndices() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. The list has (3200 - 50) / 5 + 1 = 631 entries.
    static const std::vector<int> indices = [] {
        std::vector<int> list;
        for (int ei = 50; ei <= 3200; ei += 5) list.push_back(ei);
        return list;
    }();
    return indices;
}

ErrorValue checkPrefixFolder(const std::string& prefix, const std::string& firstFile) {
    const size_t slash = prefix.rfind('/');
    // "out/a_" gives "out", "tables" gives "." and "/a_" gives "/"; the last needs its own case
    // because the part before its slash is empty.
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : prefix.substr(0, slash));
    struct stat st;
    const char* reason = nullptr;
    // st is read only when stat succeeded, since it is not filled otherwise. stat follows symbolic
    // links, so a link to a folder passes.
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        reason = "does not exist or is not a folder";
    } else if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        // Creating a file in a folder takes search permission as well as write permission, hence
        // both bits in the test.
        reason = "is not writable";
    }
    if (reason == nullptr) return ErrorValue();
    // The returned error names only the file, so the log is the one place that tells which folder
    // failed and why.
    logger.logError("curve table folder '%s' %s.", folder.c_str(), reason);
    return ErrorValue("failed to write lut file '%s'", firstFile.c_str());
}

ErrorValue writeCevrav3Luts(const std::string& prefix, const TableSink& sink) {
    return writePerExposureIndex<Cevrav3Generator>(
        kCevrav3Format, prefix,
        [](Cevrav3Generator& g, int ei) { g.setParameters(cevraV3Preset, kScale, static_cast<float>(ei)); }, sink);
}

ErrorValue writeGammaCurveV3Luts(const std::string& prefix, const TableSink& sink) {
    try {
        GammaCurveV3Generator generator;
        // This curve is set up by colour space and not by exposure index, so it has its own loop,
        // with the same stop at the first error.
        for (const char* space : kColourSpaces) {
            const ErrorValue result = writeTable(
                generator, [&](GammaCurveV3Generator& g) { g.setColorSpace(space, kScale); },
                formatName(kGammaFormat, prefix, space), sink);
            if (result.isError()) return result;
        }
    } catch (const ErrorValue& e) {
        return e;
    }
    return ErrorValue();
}

ErrorValue writeToneMapCurveV3Luts(const std::string& prefix, const TableSink& sink) {
    return writePerExposureIndex<ToneMapCurveV3Generator>(
        kToneMapFormat, prefix,
        [](ToneMapCurveV3Generator& g, int ei) {
            // The same knee, shoulder and record as the "Elvon" branch of
            // ToneMapCurveV3NodeBase::generateLut, with the index taken from the loop.
            g.setParameters(1.0, toneMapV3PresetShoulder, ei, cevraV3Preset, kScale);
        },
        sink);
}

ErrorValue writeCamera2VideoCurveV3Luts(const std::string& prefix, const TableSink& sink) {
    return writePerExposureIndex<Camera2VideoCurveV3Generator>(
        kCamera2VideoFormat, prefix,
        [](Camera2VideoCurveV3Generator& g, int ei) {
            // Knee and shoulder match the tone-map tables, but here the record and the exposure
            // index come first.
            g.setParameters(cevraV3Preset, static_cast<double>(ei), 1.0, toneMapV3PresetShoulder, kScale, 65536);
        },
        sink);
}

}  // namespace curvetables

namespace {

template <typename Writer>
ErrorValue checkedWrite(const std::string& prefix, const std::string& firstFile, Writer writer) {
    // Checked before the writer runs, so an unusable prefix fails without a table being generated.
    const ErrorValue folder = curvetables::checkPrefixFolder(prefix, firstFile);
    if (folder.isError()) return folder;
    return writer(prefix, curvetables::TableSink(&writeFile));
}

}  // namespace

ErrorValue writeCevrav3Luts(std::string prefix) {
    // The 50 has to stay equal to the first entry of exposureIndices(), or a folder error would
    // name a file that is not the first of the series.
    return checkedWrite(prefix, formatName(kCevrav3Format, prefix, 50),
                        [](const std::string& p, const curvetables::TableSink& s) {
                            // The qualifier is needed: the plain name would find the global
                            // writer, which takes only a prefix.
                            return curvetables::writeCevrav3Luts(p, s);
                        });
}

ErrorValue writeGammaCurveV3Luts(std::string prefix) {
    return checkedWrite(prefix, formatName(kGammaFormat, prefix, kColourSpaces[0]),
                        [](const std::string& p, const curvetables::TableSink& s) {
                            return curvetables::writeGammaCurveV3Luts(p, s);
                        });
}

ErrorValue writeToneMapCurveV3Luts(std::string prefix) {
    // If the folder of prefix "gone/" does not exist, the error names
    // "gone/ToneMapCurveV3_0050_asa.lut".
    return checkedWrite(prefix, formatName(kToneMapFormat, prefix, 50),
                        [](const std::string& p, const curvetables::TableSink& s) {
                            return curvetables::writeToneMapCurveV3Luts(p, s);
                        });
}

ErrorValue writeCamera2VideoCurveV3Luts(std::string prefix) {
    return checkedWrite(prefix, formatName(kCamera2VideoFormat, prefix, 50),
                        [](const std::string& p, const curvetables::TableSink& s) {
                            return curvetables::writeCamera2VideoCurveV3Luts(p, s);
                        });
}
