/*
 * Checks the writers that turn the curve generators into .lut files, first with a recording sink
 * instead of the disk, then with real files in a temporary folder. The sink keeps names and table
 * entries, so a test can compare them with a generator it runs itself, and it can fail at a chosen
 * index to show where a writer stops. The prefix is put in front of the file name as it stands,
 * which is why folders are passed with a closing slash.
 */
#include "plugins/curves/tables/CurveTableFiles.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "plugins/curves/generators/CurveGeneratorsV3.h"
#include "plugins/curves/support/CurveTestSupport.h"

namespace {

// Records the names it is handed and fails the file with index failAt (never when negative).
struct Recorder {
    std::vector<std::string> names;
    std::vector<std::vector<unsigned short>> tables;
    int failAt = -1;
    // The lambda captures this, so the recorder must outlive the sink and stay in place. A call is
    // recorded before it is judged, so the refused file is in names too: with failAt 1, names ends
    // up with two entries.
    curvetables::TableSink sink() {
        return [this](const ELlut<unsigned short>& table, const std::string& name) {
            names.push_back(name);
            tables.push_back(curvetest::entries(table));
            return static_cast<int>(names.size()) - 1 == failAt ? -1 : 0;
        };
    }
};

TEST(CurveTableFiles, ExposureIndicesRunFrom50To3200InStepsOf5) {
    const std::vector<int>& ei = curvetables::exposureIndices();
    // (3200 - 50) / 5 + 1 = 631, both ends included.
    ASSERT_EQ(ei.size(), 631u);
    EXPECT_EQ(ei.front(), 50);
    EXPECT_EQ(ei[1], 55);
    EXPECT_EQ(ei.back(), 3200);
}

TEST(CurveTableFiles, NamesAndTablesOfEachWriterStopAtTheFirstFailure) {
    const struct {
        ErrorValue (*writer)(const std::string&, const curvetables::TableSink&);
        std::vector<std::string> names;
    } cases[] = {
        {curvetables::writeCevrav3Luts, {"out/Cevrav3_0050_asa.lut", "out/Cevrav3_0055_asa.lut"}},
        {curvetables::writeToneMapCurveV3Luts, {"out/ToneMapCurveV3_0050_asa.lut", "out/ToneMapCurveV3_0055_asa.lut"}},
        {curvetables::writeCamera2VideoCurveV3Luts,
         {"out/Camera2VideoCurveV3_0050_asa.lut", "out/Camera2VideoCurveV3_0055_asa.lut"}},
        {curvetables::writeGammaCurveV3Luts, {"out/GammaCurveV3_ITU709.lut", "out/GammaCurveV3_P3.lut"}},
    };
    for (const auto& c : cases) {
        Recorder r;
        r.failAt = 1;
        // Index 0 is accepted and index 1 refused; a writer that carried on would add a third name
        // and break the comparison.
        const ErrorValue result = c.writer("out/", r.sink());
        EXPECT_EQ(r.names, c.names);
        ASSERT_TRUE(result.isError());
        EXPECT_EQ(result.getMsg(), "failed to write lut file '" + c.names[1] + "'");
    }

    Recorder cevra;
    cevra.failAt = 0;
    curvetables::writeCevrav3Luts("tables", cevra.sink());
    // No slash is put in between, so "tables" and the file name run together.
    EXPECT_EQ(cevra.names, std::vector<std::string>{"tablesCevrav3_0050_asa.lut"});
    Cevrav3Generator g;
    g.setParameters(cevraV3Preset, 65535, 50.0f);
    g.generate();
    EXPECT_EQ(cevra.tables[0], curvetest::entries(*g.getLut()));

    // A prefix longer than any fixed name buffer is kept whole: the names stay distinct.
    Recorder longPrefix;
    longPrefix.failAt = 1;
    const std::string prefix(5000, 'p');
    curvetables::writeToneMapCurveV3Luts(prefix, longPrefix.sink());
    EXPECT_EQ(longPrefix.names,
              (std::vector<std::string>{prefix + "ToneMapCurveV3_0050_asa.lut", prefix + "ToneMapCurveV3_0055_asa.lut"}));

    Recorder gamma;
    EXPECT_FALSE(curvetables::writeGammaCurveV3Luts("", gamma.sink()).isError());
    GammaCurveV3Generator p3;
    p3.setColorSpace("P3", 65535);
    p3.generate();
    // The default failAt of -1 lets both files through. The size is asserted first because
    // tables[1] is read next.
    ASSERT_EQ(gamma.tables.size(), 2u);
    EXPECT_EQ(gamma.tables[1], curvetest::entries(*p3.getLut()));
}

TEST(CurveTableFiles, GammaFilesAreCompleteTextTables) {
    curvetest::TempDir dir;
    const std::string itu = dir.file("GammaCurveV3_ITU709.lut");
    const std::string p3 = dir.file("GammaCurveV3_P3.lut");
    ASSERT_FALSE(writeGammaCurveV3Luts(dir.path() + "/").isError());
    GammaCurveV3Generator g;
    g.setColorSpace("ITU709", 65535);
    g.generate();
    std::ostringstream expected;
    g.getLut()->writeData(expected, false);
    EXPECT_EQ(curvetest::readFile(itu), expected.str());
    // With start position 0, rfind can match only at the beginning, so this is a starts-with test
    // on the first two lines.
    EXPECT_EQ(curvetest::readFile(itu).rfind("0 0\n1 ", 0), 0u);
    EXPECT_TRUE(curvetest::fileExists(p3));
}

TEST(CurveTableFiles, AFolderThatCannotTakeTheFilesFailsBeforeTheFirst) {
    curvetest::TempDir dir;
    const std::string file = dir.file("plain");
    { std::ofstream(file) << "x"; }
    // A missing folder, a plain file used as a folder, and a missing folder followed by the start
    // of a file name.
    for (const std::string& prefix : {dir.path() + "/missing/", file + "/", dir.path() + "/missing/sub/x"}) {
        const ErrorValue result = writeToneMapCurveV3Luts(prefix);
        ASSERT_TRUE(result.isError()) << prefix;
        EXPECT_EQ(result.getMsg(), "failed to write lut file '" + prefix + "ToneMapCurveV3_0050_asa.lut'");
    }
    if (::geteuid() != 0) {  // root writes anywhere
        const std::string locked = dir.path() + "/locked";
        // Mode 0500 lets the owner list and enter the folder but not create files in it.
        ASSERT_EQ(::mkdir(locked.c_str(), 0500), 0);
        EXPECT_TRUE(writeCevrav3Luts(locked + "/").isError());
        ::rmdir(locked.c_str());
    }
    EXPECT_FALSE(curvetables::checkPrefixFolder(dir.path() + "/", "x").isError());
    EXPECT_FALSE(curvetables::checkPrefixFolder("tables", "x").isError());  // the working folder
}

}  // namespace
