// The file reader: its messages, and that a file is read only as far as its frame reaches.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <korvane/Korvane.h>

#include "tests/api/ApiTestSupport.h"

using Korvane::KorvaneImageReader;

namespace {

// A fresh folder for one test, removed with its files.
class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/korvane-reader-test-XXXXXX";
        mPath = mkdtemp(pattern) != nullptr ? pattern : "";
    }
    ~TempDir() {
        for (const std::string& f : mFiles) std::remove(f.c_str());
        rmdir(mPath.c_str());
    }
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        mFiles.push_back(mPath + "/" + name);
        KorvaneTools::writeFile(mFiles.back(), bytes);
        return mFiles.back();
    }
    const std::string& path() const { return mPath; }
    // A name inside the folder that is removed with it (a FIFO or a folder the test makes itself).
    std::string own(const std::string& name) {
        mFiles.push_back(mPath + "/" + name);
        return mFiles.back();
    }

private:
    std::string mPath;
    std::vector<std::string> mFiles;
};

}  // namespace

TEST(KorvaneImageReader, Messages) {
    TempDir dir;
    KorvaneImageReader reader;
    Korvane::RawImageMetadata meta;
    Korvane::RgbImageData image;
    const std::string missing = dir.path() + "/missing.raw";
    EXPECT_EQ(std::string(reader.read(meta, missing.c_str()).getMsg()), "Failed to open file " + missing);
    EXPECT_EQ(std::string(reader.read(meta, image, missing.c_str()).getMsg()), "Failed to open file " + missing);
    EXPECT_EQ(std::string(reader.read(image, missing.c_str()).getMsg()), "Error determining file size for file " + missing);
    // A host's cygwin path is converted first.
    EXPECT_STREQ(reader.read(meta, "/cygdrive/q/no/such/frame.raw").getMsg(), "Failed to open file q:/no/such/frame.raw");

    // A header of an unknown version.
    std::vector<std::uint8_t> bad = KorvaneTest::sceneFrame(16, 8);
    bad[12] = 9;
    const std::string badPath = dir.write("bad.raw", bad);
    Korvane::ErrorValue err = reader.read(meta, badPath.c_str());
    EXPECT_EQ(std::string(err.getMsg()).rfind("Only reading Metadata: Error reading meta data from file " + badPath + " (", 0), 0u)
        << err.getMsg();
    err = reader.read(meta, image, badPath.c_str());
    EXPECT_EQ(std::string(err.getMsg())
                  .rfind("Reading both image and Metadata: Error reading meta data from file " + badPath + ": (", 0),
              0u)
        << err.getMsg();

    // Empty and short files are frames too small.
    for (std::size_t size : {0u, 100u}) {
        const std::string shortFile = dir.write("short" + std::to_string(size) + ".raw", std::vector<std::uint8_t>(size, 0));
        EXPECT_STREQ(reader.read(image, shortFile.c_str()).getMsg(),
                     "Input file is too small, please check your input data!") << size;
    }

    // A 4 KB file whose header claims the largest frame: refused without reading or allocating it.
    const std::string huge = dir.write("huge.raw", KorvaneTest::headerOnlyFrame(16384, 16384, 1, 0));
    EXPECT_STREQ(reader.read(image, huge.c_str()).getMsg(),
                 "Input file is too small, expected 16384 * 16384 x 12 bpp + 4096 bytes of header = 402657280 bytes "
                 "instead of 4096. Please check your input data!");
}

TEST(KorvaneImageReader, ReadsHeaderAndFrame) {
    TempDir dir;
    const std::string path = dir.write("scene.raw", KorvaneTest::sceneFrame(64, 32));
    KorvaneImageReader reader;
    Korvane::RawImageMetadata meta;
    ASSERT_FALSE(reader.read(meta, path.c_str()).isError());
    EXPECT_EQ(meta.vexaFileHeader().imageWidth(), 64u);
    ASSERT_EQ(KorvaneTest::missingNodeTypes(), "") << "node types not in this build";
    Korvane::RgbImageData image;
    const Korvane::ErrorValue err = reader.read(meta, image, path.c_str());
    // The frame writer's header holds no settings of its own: the settings taken from it decide.
    if (!err.isError()) {
        int w = 0, h = 0;
        ASSERT_FALSE(reader.getFinalDimensions(64, 32, w, h).isError());
        EXPECT_EQ(image.width(), w);
        EXPECT_EQ(image.height(), h);
    }
    Korvane::KorvaneDecoderSettings s;
    s.setDownsamplingSetting(2.0, 1.0, 100);
    ASSERT_FALSE(reader.setup(s).isError());
    Korvane::RgbImageData second;
    const Korvane::ErrorValue again = reader.read(second, path.c_str());
    ASSERT_FALSE(again.isError()) << again.getMsg();
    EXPECT_EQ(second.width(), 32);
    EXPECT_EQ(second.height(), 16);
}

// Only regular files are read. A FIFO without a writer used to hold the open forever; a FIFO,
// a folder and a character device are refused by all three reads, without blocking.
TEST(KorvaneImageReader, RefusesWhatIsNotARegularFile) {
    TempDir dir;
    const std::string fifo = dir.own("frame.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir.own("folder.raw");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    KorvaneImageReader reader;
    for (const std::string& name : {fifo, folder, std::string("/dev/null")}) {
        const std::string expected = "Failed to open file " + name + ": not a regular file (only regular files are read)";
        Korvane::RawImageMetadata meta;
        Korvane::RgbImageData image;
        EXPECT_EQ(std::string(reader.read(meta, name.c_str()).getMsg()), expected);
        EXPECT_EQ(std::string(reader.read(meta, image, name.c_str()).getMsg()), expected);
        EXPECT_EQ(std::string(reader.read(image, name.c_str()).getMsg()), expected);
        EXPECT_EQ(image.width(), 0);
    }
}
