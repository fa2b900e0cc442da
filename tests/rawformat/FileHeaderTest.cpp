/*
 * Checks how a KORVANE file header is read from a memory buffer and from a stdio stream, and that
 * a good frame gives the same 4096 bytes by either route. Helpers build the frame in memory, wrap
 * it in a temporary file for the stream reader, and pre-fill the destination so that bytes left
 * unwritten show up. Version 3 headers must arrive unchanged, while the 512-byte headers of
 * versions 1 and 2 are converted to the version 3 layout. The failure cases pin down the message
 * texts and also what the header holds afterwards, because readFileHeader fills its output even
 * when it returns an error.
 */
#include "rawformat/FileHeader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "tools/framewriter/FrameWriter.h"

namespace {

using KorvaneMeta::VexaFileHeaderV3;
using KorvanePrivate::readFileHeader;
using KorvaneTools::FrameSpec;

// A frame's bytes as an open binary file positioned at a given offset (bytes before it are filler).
struct FileHandle {
    // Stays null when no temporary file could be created; the destructor then has nothing to
    // close.
    std::FILE* f = nullptr;
    explicit FileHandle(const std::vector<std::uint8_t>& bytes, long prefix = 0) {
        f = std::tmpfile();
        if (f == nullptr) {
            return;
        }
        // The filler is nonzero, so a reader that started at offset 0 instead of at the prefix
        // would pick up 0xEE bytes and fail the comparison.
        const std::vector<std::uint8_t> filler(static_cast<std::size_t>(prefix), 0xEE);
        if (!filler.empty()) {
            std::fwrite(filler.data(), 1, filler.size(), f);
        }
        if (!bytes.empty()) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        }
        // The seek sets the start position and is also what C requires between writing to an
        // update stream and reading from it.
        std::fseek(f, prefix, SEEK_SET);
    }
    ~FileHandle() {
        if (f != nullptr) {
            std::fclose(f);
        }
    }
    // The handle owns the FILE pointer, so a copy would close the same stream twice.
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
};

// A whole frame, padded with zeros so that the buffer reader's 4096 bytes are always there.
std::vector<std::uint8_t> frameBytes(const FrameSpec& frameSpec) {
    std::vector<std::uint8_t> f =
        KorvaneTools::makeFrame(frameSpec, KorvaneTools::makePattern(frameSpec.width, frameSpec.height, KorvaneTools::Pattern::Ramp));
    if (f.size() < 4096) {
        f.resize(4096, 0);
    }
    return f;
}

// The picture is only 16 by 4, which keeps the pixel data small; frameBytes then pads the frame to
// 4096 bytes.
FrameSpec oldSpec(std::uint32_t version, std::uint32_t rate, std::uint32_t timeCode) {
    FrameSpec s;
    s.headerVersion = version;
    s.width = 16;
    s.height = 4;
    s.frameRate = rate;
    s.timeCode = timeCode;
    return s;
}

// Starts the header with a known nonzero pattern, so a byte the reader forgets to set differs from
// the expected zero or frame byte.
std::unique_ptr<VexaFileHeaderV3> filledHeader(std::uint8_t fill) {
    auto h = std::make_unique<VexaFileHeaderV3>();
    std::memset(h.get(), fill, sizeof *h);
    return h;
}

TEST(FileHeaderReader, Version3ComesBackByteForByte) {
    FrameSpec frameSpec;
    // The pattern runs to the last byte of the header and wraps at 256: byte 440 gets 3080 mod 256
    // = 8. Byte 3 is altered as well, to show that the start of the header is not normalised
    // either.
    frameSpec.editHeader = [](VexaFileHeaderV3& h) {
        // Bytes no accessor names pass through as they are.
        for (std::size_t i = 440; i < 4096; ++i) {
            h.bytes()[i] = static_cast<std::uint8_t>(i * 7);
        }
        h.bytes()[3] = 0x99;
    };
    const std::vector<std::uint8_t> frame = frameBytes(frameSpec);
    auto fromBuffer = filledHeader(0xAB);
    const Korvane::ErrorValue e1 = readFileHeader(*fromBuffer, frame.data());
    EXPECT_FALSE(e1.isError()) << e1.getMsg();
    EXPECT_EQ(std::memcmp(fromBuffer->bytes(), frame.data(), 4096), 0);

    FileHandle file(frame);
    auto fromStream = filledHeader(0xAB);
    const Korvane::ErrorValue e2 = readFileHeader(*fromStream, file.f);
    EXPECT_FALSE(e2.isError()) << e2.getMsg();
    EXPECT_EQ(std::memcmp(fromStream->bytes(), frame.data(), 4096), 0);
    // The stream is left directly behind the 4096-byte header, at the first byte that follows it.
    EXPECT_EQ(std::ftell(file.f), 4096);
}

TEST(FileHeaderReader, WrongVersionsAreRefusedAndLeftAsRead) {
    for (std::uint32_t version : {0u, 4u, 7u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(version);
        FrameSpec frameSpec;
        frameSpec.headerVersion = version;
        const std::vector<std::uint8_t> frame = frameBytes(frameSpec);
        VexaFileHeaderV3 h;
        const Korvane::ErrorValue e1 = readFileHeader(h, frame.data());
        ASSERT_TRUE(e1.isError());
        // The version is printed as a signed number, so 0xFFFFFFFF appears as -1. Only the buffer
        // reader names the version; the stream reader's text below has no number.
        EXPECT_EQ(std::string(e1.getMsg()), "Error reading meta data from file. Incorrect version " +
                                                std::to_string(static_cast<int>(version)) + " of KORVANE data");
        // The refused header still holds the raw bytes, so a caller has to look at the returned
        // error and not at the header contents.
        EXPECT_EQ(std::memcmp(h.bytes(), frame.data(), 4096), 0);

        FileHandle file(frame);
        const Korvane::ErrorValue e2 = readFileHeader(h, file.f);
        ASSERT_TRUE(e2.isError());
        EXPECT_STREQ(e2.getMsg(), "Error reading meta data from file. Incorrect version of KORVANE data");
        EXPECT_EQ(std::memcmp(h.bytes(), frame.data(), 4096), 0);
    }
}

TEST(FileHeaderReader, OldHeadersAreConvertedAlikeByBothReaders) {
    struct Case {
        // These are the raw values stored in the old header; the row below them holds what the
        // converted header must report.
        std::uint32_t version, width, height, rate, timeCode;
        // frameRate is the nearest standard rate times 1000, while frameRateAndFlag is the raw
        // rate times 1000 with the top bit cleared. Rate 23 therefore gives 23976 in the first and
        // 23000 in the second.
        std::uint32_t dataType, frameRate, frameRateAndFlag, frameCount;
    };
    // Time codes hold two decimal digits per byte, hours in the highest byte, so this is
    // 01:02:03:04. At 24 frames per second it is 3723 * 24 + 4 = 89356 frames.
    const std::uint32_t tc01020304 = 0x01020304;
    // The last row shows the wrapping: 0xFFFFFFFF * 1000 leaves 4294966296, which is 2147482648
    // without the top bit. 99:59:59:99 is 359999 seconds, and multiplying by 0xFFFFFFFF acts like
    // -1, so the count is 99 - 359999 modulo 2^32, or 4294607396.
    const Case cases[] = {
        {1, 2880, 1620, 24, tc01020304, 1, 24000, 24000, ((1 * 60 + 2) * 60 + 3) * 24 + 4},
        {2, 2880, 1620, 24, tc01020304, 2, 24000, 24000, ((1 * 60 + 2) * 60 + 3) * 24 + 4},
        // Rates that are not standard snap to the nearest standard one in bytes 420-423 only.
        {1, 16, 4, 23, 0, 1, 23976, 23000, 0},
        {1, 16, 4, 60, 0x00000130, 1, 60000, 60000, 1 * 60 + 30},
        {1, 16, 4, 0, 0x00000005, 1, 23976, 0, 5},
        {1, 16, 4, 12, 0, 1, 23976, 12000, 0},
        {1, 16, 4, 15, 0, 1, 23976, 15000, 0},
        {1, 16, 4, 27, 0, 1, 25000, 27000, 0},
        {2, 16, 4, 30, 0x23595929, 2, 30000, 30000, ((23 * 60 + 59) * 60 + 59) * 30 + 29},
        // Rate arithmetic wraps in 32 bits: 5,000,000 * 1000 mod 2^32 = 705032704.
        {1, 16, 4, 5000000, 0, 1, 60000, 705032704u & 0x7FFFFFFFu, 0},
        // 99:59:59:99 at the largest rate: the frame count wraps, it never overflows a signed type.
        {1, 16, 4, 0xFFFFFFFFu, 0x99595999, 1, 60000, (0xFFFFFFFFu * 1000u) & 0x7FFFFFFFu,
         ((99u * 60u + 59u) * 60u + 59u) * 0xFFFFFFFFu + 99u},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "version " << k.version << " rate " << k.rate);
        // The rate of 0 is a placeholder. Bytes 64 to 67 are overwritten below with the raw rate,
        // lowest byte first: 5000000 is 0x004C4B40 and is stored as 40 4B 4C 00.
        FrameSpec frameSpec = oldSpec(k.version, 0, k.timeCode);
        frameSpec.width = k.width;
        frameSpec.height = k.height;
        std::vector<std::uint8_t> frame = KorvaneTools::makeHeader(frameSpec);
        frame.resize(4096, 0x5C);  // bytes past the old header must not leak into the result
        // The frame writer stores whole rates; put the raw value in directly.
        frame[64] = static_cast<std::uint8_t>(k.rate);
        frame[65] = static_cast<std::uint8_t>(k.rate >> 8);
        frame[66] = static_cast<std::uint8_t>(k.rate >> 16);
        frame[67] = static_cast<std::uint8_t>(k.rate >> 24);

        auto fromBuffer = filledHeader(0xAB);
        const Korvane::ErrorValue e1 = readFileHeader(*fromBuffer, frame.data());
        ASSERT_FALSE(e1.isError()) << e1.getMsg();
        const VexaFileHeaderV3& h = *fromBuffer;
        EXPECT_EQ(h.headerLength(), 512u);
        // A converted header reports version 0, not 3 and not the old number, so the source
        // version cannot be read back from this field.
        EXPECT_EQ(h.headerVersion(), 0u);
        EXPECT_EQ(h.imageWidth(), k.width);
        EXPECT_EQ(h.imageHeight(), k.height);
        EXPECT_EQ(h.imageDataType(), k.dataType);
        EXPECT_EQ(h.field32(), 0u);
        EXPECT_EQ(h.frameRate(), k.frameRate);
        // The time code keeps its binary-coded decimal form; only the frame count next to it is
        // computed from the digits and the raw rate.
        EXPECT_EQ(h.timeCode(), k.timeCode);
        EXPECT_EQ(h.timeCodeFrameCount(), k.frameCount);
        EXPECT_EQ(h.frameRateAndFlag(), k.frameRateAndFlag);
        EXPECT_EQ(h.field436(), 0u);
        // From here on the values are the same for both old versions and do not depend on the
        // input, so they are the defaults the conversion supplies.
        EXPECT_EQ(h.exposureIndex(), 200u);
        EXPECT_EQ(h.colorTemperature(), 5600u);
        EXPECT_EQ(h.tint(), 0.0f);
        EXPECT_EQ(h.pixelAspectRatio(), 1.0f);
        EXPECT_EQ(h.crispness(), 100u);
        EXPECT_EQ(h.wbGainRed(), 0.0f);
        EXPECT_EQ(h.wbGainGreen(), 0.0f);
        EXPECT_EQ(h.wbGainBlue(), 0.0f);
        EXPECT_EQ(h.wbGainsValid(), 1u);
        EXPECT_EQ(h.cameraFlag(), 1u);
        EXPECT_EQ(h.processingVersion(), 0u);
        EXPECT_EQ(h.colorMode(), 0u);
        // Every byte no field names is zero.
        VexaFileHeaderV3 expected;
        std::memset(&expected, 0, sizeof expected);
        // Copying the listed fields from the result makes them equal by construction, so the
        // comparison tests only the other bytes. Offsets 12, 32, 88, 188 and 436 are left out
        // because those fields must be zero themselves.
        for (std::size_t off : {8u, 20u, 24u, 28u, 92u, 96u, 100u, 104u, 108u, 112u, 116u, 192u, 196u, 356u, 420u,
                                424u, 428u, 432u}) {
            expected.setU32At(off, h.u32At(off));
        }
        EXPECT_EQ(std::memcmp(h.bytes(), expected.bytes(), 4096), 0);

        // The stream reader fills every field the same way, and stops after the old header.
        FileHandle file(frame);
        // The fill differs from the 0xAB used for the buffer reader; a byte that neither reader
        // wrote would make the two headers unequal.
        auto fromStream = filledHeader(0xCD);
        const Korvane::ErrorValue e2 = readFileHeader(*fromStream, file.f);
        ASSERT_FALSE(e2.isError()) << e2.getMsg();
        EXPECT_EQ(std::memcmp(fromStream->bytes(), fromBuffer->bytes(), 4096), 0);
        EXPECT_EQ(std::ftell(file.f), 512);
    }
}

TEST(FileHeaderReader, OldTimeCodesThatAreNotDecimalAreRefused) {
    // The first four values put a hexadecimal digit into hours, minutes, seconds and frames in
    // turn, so each byte is checked separately. The last has no decimal digit at all.
    for (std::uint32_t tc : {0x0A000000u, 0x000F0000u, 0x00003A00u, 0x0000000Cu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(testing::Message() << std::hex << tc);
        const std::vector<std::uint8_t> frame = frameBytes(oldSpec(1, 24, tc));
        char expected[160];
        std::snprintf(expected, sizeof expected,
                      "Error reading meta data: time code 0x%08X of the version 1 header is not binary-coded decimal",
                      tc);
        VexaFileHeaderV3 h;
        const Korvane::ErrorValue e1 = readFileHeader(h, frame.data());
        ASSERT_TRUE(e1.isError());
        EXPECT_STREQ(e1.getMsg(), expected);
        // The count stays 0 because it cannot be derived, but the raw time code is kept for the
        // caller to inspect.
        EXPECT_EQ(h.timeCodeFrameCount(), 0u);
        EXPECT_EQ(h.timeCode(), tc);

        FileHandle file(frame);
        const Korvane::ErrorValue e2 = readFileHeader(h, file.f);
        ASSERT_TRUE(e2.isError());
        EXPECT_STREQ(e2.getMsg(), expected);
    }
}

TEST(FileHeaderReader, ShortStreamsAreErrorsWithUnreadBytesZero) {
    FrameSpec v3;
    const std::vector<std::uint8_t> full3 = frameBytes(v3);
    const std::vector<std::uint8_t> full1 = frameBytes(oldSpec(1, 24, 0x01020304));
    struct Case {
        const char* what;
        const std::vector<std::uint8_t>* frame;
        std::size_t length;
        const char* message;
    };
    // With no bytes the version reads as 0, so the version error comes first. The version sits at
    // offset 12, so 14 bytes are enough to see a 3. The 600-byte case fails although the old
    // header is only 512 bytes long: the stream must supply 4096 bytes for old versions too.
    const Case cases[] = {
        {"empty file", &full3, 0, "Error reading meta data from file. Incorrect version of KORVANE data"},
        // The two version bytes that arrived say 3; the short read is the error.
        {"ends inside the version", &full3, 14, "Error reading meta data from file (result from fread =  0)"},
        {"version 3, 100 bytes", &full3, 100, "Error reading meta data from file (result from fread =  0)"},
        {"version 3, 4095 bytes", &full3, 4095, "Error reading meta data from file (result from fread =  0)"},
        {"version 1, 300 bytes", &full1, 300, "Error reading meta data from file (result from fread =  0)"},
        {"version 1, 600 bytes", &full1, 600, "Error reading meta data from file (result from fread =  0)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::vector<std::uint8_t> bytes(k.frame->begin(), k.frame->begin() + static_cast<long>(k.length));
        FileHandle file(bytes);
        auto h = filledHeader(0xAB);
        const Korvane::ErrorValue e = readFileHeader(*h, file.f);
        ASSERT_TRUE(e.isError());
        EXPECT_STREQ(e.getMsg(), k.message);
        if (k.frame == &full3) {
            // What arrived is kept, the rest is zero: nothing stale from before the call.
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                ASSERT_EQ(h->bytes()[i], bytes[i]) << i;
            }
            for (std::size_t i = bytes.size(); i < 4096; ++i) {
                ASSERT_EQ(h->bytes()[i], 0) << i;
            }
        } else {
            // Even after a short read an old header is converted: the version has become 0 and the
            // width has moved to its new place.
            EXPECT_EQ(h->headerVersion(), 0u);
            EXPECT_EQ(h->imageWidth(), 16u);
        }
    }
}

TEST(FileHeaderReader, StreamStartsWhereTheFileIsPositioned) {
    const std::vector<std::uint8_t> v1 = frameBytes(oldSpec(1, 25, 0x00000102));
    FileHandle file(v1, 100);
    VexaFileHeaderV3 fromStream, fromBuffer;
    ASSERT_FALSE(readFileHeader(fromStream, file.f).isError());
    // The end position counts from where the frame began, 100 + 512 = 612, and not from the start
    // of the file.
    EXPECT_EQ(std::ftell(file.f), 100 + 512);
    ASSERT_FALSE(readFileHeader(fromBuffer, v1.data()).isError());
    EXPECT_EQ(std::memcmp(fromStream.bytes(), fromBuffer.bytes(), 4096), 0);
    // 0x00000102 is one second and two frames, which at 25 frames per second makes 27.
    EXPECT_EQ(fromStream.timeCodeFrameCount(), 1u * 25u + 2u);
}

TEST(FileHeaderReader, OldHeaderFromAPipeIsConvertedButReportsTheLostPosition) {
    const std::vector<std::uint8_t> v1 = frameBytes(oldSpec(1, 24, 0));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Nothing reads from the pipe yet, so the write completes only because a frame this small fits
    // into the pipe's buffer.
    ASSERT_EQ(write(fds[1], v1.data(), v1.size()), static_cast<ssize_t>(v1.size()));
    // Closing the write end lets the reader meet the end of the data instead of waiting for more.
    close(fds[1]);
    std::FILE* f = fdopen(fds[0], "rb");
    ASSERT_NE(f, nullptr);
    VexaFileHeaderV3 h;
    const Korvane::ErrorValue e = readFileHeader(h, f);
    // fclose also closes fds[0], which belongs to the stream since fdopen. It comes before the
    // assertions so that a failing one cannot leak the descriptor.
    std::fclose(f);
    ASSERT_TRUE(e.isError());
    EXPECT_STREQ(e.getMsg(), "Error reading meta data from file (cannot return to the start of the frame)");
    EXPECT_EQ(h.imageWidth(), 16u);
    EXPECT_EQ(h.frameRate(), 24000u);
}

TEST(FileHeaderReader, NullInputsAreErrors) {
    VexaFileHeaderV3 h;
    // The casts choose between the buffer and the stream overload; a bare nullptr would be
    // ambiguous.
    EXPECT_STREQ(readFileHeader(h, static_cast<const void*>(nullptr)).getMsg(),
                 "Error reading meta data from buffer: no data");
    EXPECT_STREQ(readFileHeader(h, static_cast<std::FILE*>(nullptr)).getMsg(),
                 "Error reading meta data from file: no file");
}

}  // namespace
