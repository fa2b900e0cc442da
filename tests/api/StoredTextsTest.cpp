// The front end's stored texts: the pieces decipher to the files they were written from, and the
// library's archive holds neither the pieces, the variable names nor the key in clear.
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "api/frontend/GraphPieces.h"

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(StoredTexts, PiecesDecipherToTheirFiles) {
    const std::vector<std::string> pieces = KorvanePrivate::graphPieces();
    ASSERT_EQ(pieces.size(), 17u);
    for (size_t i = 0; i < pieces.size(); ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/frontend/pieces/piece%02zu.xml", i + 1);
        EXPECT_EQ(pieces[i], fileText(std::string(KORVANE_API_SOURCE_DIR) + name)) << name;
    }
}

TEST(StoredTexts, ArchiveHoldsNoClearText) {
    const std::string archive = fileText(KORVANE_FRONTEND_ARCHIVE);
    ASSERT_FALSE(archive.empty());
    for (const char* clear : {"KORVANE_SDK_OLDER_CAMERA_TABLES", "KORVANE_SDK_WRITE_CURVE_TABLES",
                              "type=\"ResampleByScale\"", "<ipgraph", "setThreadingGroupId\" value", KORVANE_NAME_KEY_TEXT})
        EXPECT_EQ(archive.find(clear), std::string::npos) << clear;
}
