/*
 * Checks ImageDefinition as a self-contained record of one image request: its defaults, how the
 * constructor stores the two texts, and that its bytes alone carry the whole state. The getters
 * are the sole means of inspection, and the last test sends a request through a plain char buffer
 * and reads it back from a second object.
 */
#include "engine/ImageDefinition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(ImageDefinition, DefaultRequest) {
    const ImageDefinition request;
    EXPECT_EQ(request.getFirstFrameNumber(), -1);
    EXPECT_EQ(request.getImageNumber(), -1);
    EXPECT_STREQ(request.getFrameName(), "");
    EXPECT_STREQ(request.getOutputFolder(), "");
    EXPECT_EQ(request.getThumbnailSize(), 0);
    EXPECT_FALSE(request.isPreflight());
}

TEST(ImageDefinition, TextsAreCopiedAndCutTo1023Characters) {
    struct Case {
        size_t nameLength;
        size_t folderLength;
        size_t keptName;
        size_t keptFolder;
    };
    // The lengths straddle the limit: 1023 characters survive whole and 1024 lose the last one.
    // Name and folder differ in length, so a mix-up of the two would show.
    const Case cases[] = {
        {0, 0, 0, 0},         {12, 5, 12, 5},          {1023, 1022, 1023, 1022},
        {1024, 1025, 1023, 1023}, {2000, 4096, 1023, 1023},
    };
    for (const Case& c : cases) {
        std::string name;
        for (size_t i = 0; i < c.nameLength; ++i) {
            // Cycling through the alphabet makes neighbouring characters differ, so a shifted copy
            // fails the comparison.
            name.push_back(static_cast<char>('a' + i % 26));
        }
        const std::string folder(c.folderLength, '/');
        const ImageDefinition request(4, 5, name.c_str(), folder.c_str(), 64);
        EXPECT_EQ(std::string(request.getFrameName()), name.substr(0, c.keptName)) << c.nameLength;
        EXPECT_EQ(std::string(request.getOutputFolder()), folder.substr(0, c.keptFolder)) << c.folderLength;
        EXPECT_EQ(request.getFirstFrameNumber(), 4);
        EXPECT_EQ(request.getImageNumber(), 5);
        EXPECT_EQ(request.getThumbnailSize(), 64);
        EXPECT_FALSE(request.isPreflight());
    }
}

TEST(ImageDefinition, NullTextsAreEmpty) {
    const ImageDefinition request(1, 2, nullptr, nullptr, 0);
    EXPECT_STREQ(request.getFrameName(), "");
    EXPECT_STREQ(request.getOutputFolder(), "");
}

// The render thread pool moves requests through its queue as raw bytes.
TEST(ImageDefinition, ByteCopyReproducesTheRequest) {
    ImageDefinition request(10, 11, "frame_0011.raw", "/tmp/out", 128);
    request.setPreflight(true);
    std::vector<char> block(sizeof(ImageDefinition));
    std::memcpy(block.data(), &request, sizeof(ImageDefinition));
    ImageDefinition copy;
    // This holds only while the class is trivially copyable; a std::string member would leave two
    // objects owning one buffer.
    std::memcpy(&copy, block.data(), sizeof(ImageDefinition));
    EXPECT_EQ(copy.getFirstFrameNumber(), 10);
    EXPECT_EQ(copy.getImageNumber(), 11);
    EXPECT_STREQ(copy.getFrameName(), "frame_0011.raw");
    EXPECT_STREQ(copy.getOutputFolder(), "/tmp/out");
    EXPECT_EQ(copy.getThumbnailSize(), 128);
    EXPECT_TRUE(copy.isPreflight());
}

}  // namespace
