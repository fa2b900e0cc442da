/*
 * Exercises the public value types: the error object, the channel descriptor, the RGB image, the
 * raw image metadata and the library version. The image tests concentrate on memory, namely how
 * rows and channels are laid out, when a mapped buffer is accepted, and who frees the planes.
 * Copies of an image share their planes without any reference count, so tests that copy an owner
 * must drop the extra ownership before the objects go out of scope. The metadata tests tie each
 * header accessor to a byte offset and a little-endian form. Several checks rely on
 * AddressSanitizer or LeakSanitizer to notice a bad access, a double free or a leak.
 */
#include "rawformat/PublicTypes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <korvane/KorvaneTypes.h>

namespace {

using Korvane::ChannelData;
using Korvane::ErrorValue;
using Korvane::RawImageMetadata;
using Korvane::RgbImageData;

// Turns a pointer into an integer so that its alignment can be tested with a remainder.
std::uintptr_t addr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// ---------------------------------------------------------------------------------------------
// ErrorValue

// Exposes the protected formatter.
struct FormatterProbe : ErrorValue {
    // Forwards its variable arguments as a va_list, the form the formatter takes. No size is
    // passed, so the target must have room for 2048 characters.
    static void format(char* target, const char* fmt, ...) {
        va_list args;
        va_start(args, fmt);
        fmtString(target, fmt, args);
        va_end(args);
    }
};

TEST(PublicErrorValue, DefaultIsSuccess) {
    const ErrorValue ok;
    EXPECT_FALSE(ok.isError());
    EXPECT_EQ(ok.getErrorCode(), 0);
    EXPECT_STREQ(ok.getMsg(), "");
}

TEST(PublicErrorValue, ConstructorsFormatAndSetFlagAndCode) {
    const ErrorValue a("Invalid color order %s", "rgb");
    EXPECT_TRUE(a.isError());
    // An error built without a code has code 0, the same as success, so callers must ask isError
    // and not compare the code.
    EXPECT_EQ(a.getErrorCode(), 0);
    EXPECT_STREQ(a.getMsg(), "Invalid color order rgb");

    // A leading integer selects the constructor that takes a code; the format string then comes
    // second.
    const ErrorValue b(1, "RGB gains out of range %d", 3);
    EXPECT_TRUE(b.isError());
    EXPECT_EQ(b.getErrorCode(), 1);
    EXPECT_STREQ(b.getMsg(), "RGB gains out of range 3");
}

TEST(PublicErrorValue, SetErrorResetsCodeAndReturnsCopy) {
    ErrorValue e(7, "old %s", "text");
    // Without a code argument the earlier 7 must not survive, or the new text would be paired with
    // the code of the old failure.
    const ErrorValue copy = e.setError("new %d", 42);
    EXPECT_EQ(e.getErrorCode(), 0);
    EXPECT_TRUE(e.isError());
    EXPECT_STREQ(e.getMsg(), "new 42");
    EXPECT_EQ(copy.getErrorCode(), e.getErrorCode());
    EXPECT_EQ(copy.isError(), e.isError());
    EXPECT_STREQ(copy.getMsg(), e.getMsg());

    const ErrorValue coded = e.setError(9, "coded");
    EXPECT_EQ(e.getErrorCode(), 9);
    EXPECT_EQ(coded.getErrorCode(), 9);
    EXPECT_STREQ(coded.getMsg(), "coded");
}

TEST(PublicErrorValue, ClearErrorAndCopies) {
    ErrorValue e(5, "failure");
    ErrorValue assigned;
    assigned = e;
    const ErrorValue constructed(e);
    // The cast gives both pointers the same type, const ErrorValue*, which the braced list needs
    // to deduce its element type.
    for (const ErrorValue* v : {static_cast<const ErrorValue*>(&assigned), &constructed}) {
        EXPECT_TRUE(v->isError());
        EXPECT_EQ(v->getErrorCode(), 5);
        EXPECT_STREQ(v->getMsg(), "failure");
    }
    // Assignment copies the text up to its terminator: a longer old text does not show through.
    ErrorValue longer("a much longer message than the next one");
    longer = ErrorValue("short");
    EXPECT_STREQ(longer.getMsg(), "short");

    e.clearError();
    EXPECT_FALSE(e.isError());
    EXPECT_EQ(e.getErrorCode(), 0);
    EXPECT_STREQ(e.getMsg(), "");
}

TEST(PublicErrorValue, LongMessagesAreCutAt2047Characters) {
    const std::string huge(5000, 'x');
    const ErrorValue e("%s", huge.c_str());
    // The text buffer has 2048 characters and one is kept for the terminator, so 5000 characters
    // are cut to 2047.
    EXPECT_EQ(std::strlen(e.getMsg()), 2047u);

    // The formatter never writes past the 2048-character target.
    std::vector<char> target(2048 + 16, '#');
    FormatterProbe::format(target.data(), "%s", huge.c_str());
    EXPECT_EQ(target[2047], '\0');
    for (std::size_t i = 2048; i < target.size(); ++i) {
        EXPECT_EQ(target[i], '#') << i;
    }
    // A null format gives the empty text.
    FormatterProbe::format(target.data(), nullptr);
    EXPECT_STREQ(target.data(), "");
}

TEST(PublicErrorValue, HeapAllocationUsesClassOperators) {
    ErrorValue* e = new ErrorValue("on the heap %d", 1);
    EXPECT_STREQ(e->getMsg(), "on the heap 1");
    delete e;
}

// ---------------------------------------------------------------------------------------------
// ChannelData

TEST(PublicChannelData, AddressingUsesByteRowStrideAndSampleElementStride) {
    unsigned short buf[24] = {};
    // The two strides use different units: 3 is the distance between samples of a row in samples,
    // 12 the distance between rows in bytes, which is 6 unsigned shorts.
    ChannelData c(buf + 1, 3, 12);  // interleaved, 6 samples per row
    c.pix(1, 2) = 77;
    // Row 1 adds 6 samples and column 2 adds 2 * 3 = 6, counted from the base at index 1, which
    // gives index 13.
    EXPECT_EQ(buf[1 + 6 + 6], 77);
    ChannelData copy;
    copy = c;
    // A copied descriptor points to the same samples; nothing is duplicated.
    EXPECT_EQ(&copy.pix(1, 2), &buf[13]);
    c.reset();
    EXPECT_EQ(c.data, nullptr);
    EXPECT_EQ(c.elementStride, 0);
    EXPECT_EQ(c.rowStride, 0);
}

// ---------------------------------------------------------------------------------------------
// RgbImageData

void expectEmpty(const RgbImageData& img) {
    EXPECT_EQ(img.width(), 0);
    EXPECT_EQ(img.height(), 0);
    EXPECT_FALSE(img.getDataOwnership());
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(img.channelData(c).data, nullptr);
    }
}

TEST(PublicRgbImageData, DefaultIsEmpty) {
    const RgbImageData img;
    expectEmpty(img);
}

TEST(PublicRgbImageData, PlanarAllocationLayout) {
    struct Case {
        int height, width, padding, rowStride;
    };
    // The expected row stride is width * 2 + padding in bytes: 5 * 2 + 6 = 16. Images without
    // pixels are valid as well, and a width of 0 with padding 8 still has a stride of 8.
    const Case cases[] = {{1080, 1920, 0, 3840}, {3, 5, 6, 16}, {1, 1, 0, 2}, {0, 0, 0, 0}, {2, 0, 8, 8}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.height << "x" << k.width << " pad " << k.padding);
        RgbImageData img;
        const ErrorValue err = img.allocPlanarImage(k.height, k.width, k.padding);
        ASSERT_FALSE(err.isError()) << err.getMsg();
        EXPECT_EQ(img.width(), k.width);
        EXPECT_EQ(img.height(), k.height);
        // Even a 0 by 0 image counts as an owner after a successful allocation.
        EXPECT_TRUE(img.getDataOwnership());
        EXPECT_TRUE(img.isPlanar());
        EXPECT_FALSE(img.isInterleavedRGB());
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(img.channelData(c).rowStride, k.rowStride);
            EXPECT_EQ(img.channelData(c).elementStride, 1);
            // Each plane starts on a 64-byte boundary on its own; the row stride is not rounded
            // up, so later rows need not be aligned.
            EXPECT_EQ(addr(img.channelData(c).data) % 64, 0u);
        }
        EXPECT_NE(img.channelData(0).data, img.channelData(1).data);
        // Every sample of the layout is writable (ASan checks the bounds).
        for (int c = 0; c < 3; ++c) {
            for (int y = 0; y < k.height; ++y) {
                for (int x = 0; x < k.width; ++x) {
                    // Each plane gets its own thousand, so planes that overlapped would spoil the
                    // value read back below. The largest value, 2000 + 1079 + 1919 = 4998, fits an
                    // unsigned short.
                    img.pix(c, y, x) = static_cast<unsigned short>(c * 1000 + y + x);
                }
            }
        }
        if (k.height > 0 && k.width > 0) {
            EXPECT_EQ(img.pix(2, k.height - 1, k.width - 1), 2000 + k.height - 1 + k.width - 1);
        }
    }
}

TEST(PublicRgbImageData, InterleavedAllocationLayout) {
    struct Case {
        const char* order;
        int redOffset, greenOffset, blueOffset;  // bytes from the aligned start
    };
    // Channel 0 is always red, whatever the order in memory. In BGR, red is the third sample of a
    // pixel and so begins 4 bytes in.
    const Case cases[] = {{"RGB", 0, 2, 4}, {"BGR", 4, 2, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.order);
        RgbImageData img;
        ASSERT_FALSE(img.allocInterleavedImage(2, 4, k.order, 8).isError());
        EXPECT_TRUE(img.getDataOwnership());
        // Red does not begin the block in BGR order, so its offset is taken off to find the
        // aligned start.
        const unsigned char* start = reinterpret_cast<const unsigned char*>(img.channelData(0).data) - k.redOffset;
        EXPECT_EQ(addr(start) % 64, 0u);
        const int offsets[3] = {k.redOffset, k.greenOffset, k.blueOffset};
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(reinterpret_cast<const unsigned char*>(img.channelData(c).data), start + offsets[c]);
            EXPECT_EQ(img.channelData(c).elementStride, 3);
            // Four pixels of three 2-byte samples plus 8 bytes of padding make 32.
            EXPECT_EQ(img.channelData(c).rowStride, 32);
        }
        EXPECT_EQ(img.isInterleavedRGB(), std::string(k.order) == "RGB");
        EXPECT_EQ(img.isInterleavedBGR(), std::string(k.order) == "BGR");
        EXPECT_FALSE(img.isPlanar());
        img.pix(2, 1, 3) = 9;  // last sample of the layout
        EXPECT_EQ(img.pix(2, 1, 3), 9);
    }
}

TEST(PublicRgbImageData, BadArgumentsLeaveAnEmptyImage) {
    unsigned short buf[64] = {};
    ChannelData ch(buf, 1, 8);
    struct Case {
        const char* what;
        // Each call gets the image as its argument, so the loop below can give every case a fresh
        // one that already owns memory.
        std::function<ErrorValue(RgbImageData&)> call;
        const char* message;  // expected text, or the start of it
    };
    // Row lengths must fit a signed 32-bit byte count: 400000000 pixels * 3 samples * 2 bytes is
    // 2400000000, above 2147483647. The too-small cases miss by one sample: two interleaved rows
    // of 2 pixels need 12, and three planar rows of 8, 8 and 6 bytes need 11.
    const Case cases[] = {
        {"lower-case order", [](RgbImageData& i) { return i.allocInterleavedImage(2, 4, "rgb", 0); },
         "Invalid color order rgb"},
        {"longer order", [](RgbImageData& i) { return i.allocInterleavedImage(2, 4, "RGBA", 0); },
         "Invalid color order RGBA"},
        {"null order", [](RgbImageData& i) { return i.allocInterleavedImage(2, 4, nullptr, 0); },
         "Invalid color order (null)"},
        {"map bad order", [&](RgbImageData& i) { return i.map(buf, 0, 2, 2, "GBR", 0); }, "Invalid color order GBR"},
        {"negative height", [](RgbImageData& i) { return i.allocPlanarImage(-1, 4, 0); },
         "allocPlanarImage: height -1, width 4 and row padding 0 must not be negative"},
        {"negative width", [](RgbImageData& i) { return i.allocInterleavedImage(2, -4, "RGB", 0); },
         "allocInterleavedImage: height 2, width -4 and row padding 0 must not be negative"},
        {"negative padding", [](RgbImageData& i) { return i.allocPlanarImage(2, 4, -2); },
         "allocPlanarImage: height 2, width 4 and row padding -2 must not be negative"},
        {"map channels negative", [&](RgbImageData& i) { return i.map(ch, ch, ch, -2, 4); },
         "map: height -2 and width 4 must not be negative"},
        {"map interleaved negative", [&](RgbImageData& i) { return i.map(buf, 0, 2, 2, "RGB", -1); },
         "map: height 2, width 2 and row padding -1 must not be negative"},
        {"map planar negative", [&](RgbImageData& i) { return i.map(buf, buf, buf, 0, 2, -2, 0); },
         "map: height 2, width -2 and row padding 0 must not be negative"},
        {"planar row too long", [](RgbImageData& i) { return i.allocPlanarImage(1, 0x7FFFFFFF, 0); },
         "allocPlanarImage: a row of width 2147483647 with row padding 0 does not fit"},
        {"interleaved row too long", [](RgbImageData& i) { return i.allocInterleavedImage(1, 400000000, "RGB", 0); },
         "allocInterleavedImage: a row of width 400000000 with row padding 0 does not fit"},
        {"interleaved buffer too small", [&](RgbImageData& i) { return i.map(buf, 11, 2, 2, "RGB", 0); },
         "map: buffer of 11 samples is too small for 2 rows of 2 pixels with row padding 0 (needs 12 samples)"},
        {"planar buffers too small", [&](RgbImageData& i) { return i.map(buf, buf, buf, 9, 3, 3, 2); },
         "map: buffers of 9 samples are too small for 3 rows of 3 pixels with row padding 2 (needs 11 samples)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        RgbImageData img;
        // Start from an owning image: the failure must free it and leave the image empty.
        ASSERT_FALSE(img.allocPlanarImage(4, 4, 0).isError());
        const ErrorValue err = k.call(img);
        EXPECT_TRUE(err.isError());
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(std::string(err.getMsg()).rfind(k.message, 0), 0u) << err.getMsg();
        expectEmpty(img);
    }
}

TEST(PublicRgbImageData, MapSizeIsTheBufferLengthInSamples) {
    // 2 rows of 3 pixels, padding 4 bytes: interleaved rows of 22 bytes, the last row needs 18.
    std::vector<unsigned short> buf(64, 0);
    struct Case {
        std::uint64_t size;
        bool ok;
    };
    // Sizes of 2^63 samples and more are large enough for any layout (doubling them must not wrap).
    const std::uint64_t huge = std::uint64_t(1) << 63;
    // A size of 0 means that the length is not given and is not checked. Otherwise 22 + 18 = 40
    // bytes, or 20 samples, are needed, as the padding after the last row is not counted. Doubling
    // 2^63 in 64 bits would give 0 and wrongly look too small.
    const Case interleaved[] = {{0, true},    {20, true},       {19, false},         {1, false},
                                {1000, true}, {huge, true},     {huge + 5, true},    {~std::uint64_t(0), true}};
    for (const Case& k : interleaved) {
        SCOPED_TRACE(k.size);
        RgbImageData img;
        // Mapping only describes the buffer, so claiming far more samples than the vector has is
        // harmless here as long as no pixel is touched.
        EXPECT_EQ(!img.map(buf.data(), k.size, 2, 3, "RGB", 4).isError(), k.ok);
    }
    // Planar rows of 6 + 2 bytes, the last row needs 6: 3 rows need 8 + 8 + 6 bytes = 11 samples.
    const Case planar[] = {{0, true}, {11, true}, {10, false}, {huge, true}, {huge + 3, true}};
    for (const Case& k : planar) {
        SCOPED_TRACE(k.size);
        RgbImageData img;
        EXPECT_EQ(!img.map(buf.data(), buf.data() + 16, buf.data() + 32, k.size, 3, 3, 2).isError(), k.ok);
    }
}

TEST(PublicRgbImageData, MapInterleavedPlacesChannelsWithoutAligning) {
    std::vector<unsigned short> buf(3 * 2 * 2 + 1);
    unsigned short* data = buf.data() + 1;  // deliberately off any 64-byte boundary
    RgbImageData img;
    ASSERT_FALSE(img.map(data, 0, 2, 2, "BGR", 0).isError());
    EXPECT_FALSE(img.getDataOwnership());
    EXPECT_TRUE(img.isInterleavedBGR());
    // In BGR order blue comes first, so channel 2 sits exactly at the given pointer, without being
    // moved to an aligned address.
    EXPECT_EQ(img.channelData(2).data, data);
    EXPECT_EQ(img.channelData(0).data, data + 2);
    EXPECT_EQ(img.channelData(0).rowStride, 12);
    img.pix(0, 1, 1) = 5;
    // Row 1 is 6 samples on, column 1 another 3, and red is 2 into the pixel: index 11.
    EXPECT_EQ(data[6 + 3 + 2], 5);
}

TEST(PublicRgbImageData, MapChannelDescriptorsCopiesThem) {
    // The arrays stay uninitialised because only the descriptors are compared and no sample is
    // read.
    unsigned short r[4], g[4], b[4];
    RgbImageData img;
    ASSERT_FALSE(img.map(ChannelData(r, 1, 4), ChannelData(g, 1, 4), ChannelData(b, 1, 4), 2, 2).isError());
    EXPECT_EQ(img.width(), 2);
    EXPECT_EQ(img.height(), 2);
    EXPECT_EQ(img.channelData(1).data, g);
    EXPECT_FALSE(img.getDataOwnership());
    EXPECT_TRUE(img.isPlanar());
    // Remapping an image onto its own descriptors keeps them.
    ASSERT_FALSE(img.map(img.channelData(0), img.channelData(1), img.channelData(2), 2, 2).isError());
    EXPECT_EQ(img.channelData(2).data, b);
}

TEST(PublicRgbImageData, MappedPlanesAreFreedOnlyWhenOwned) {
    // Not owned: the destructor leaves the host's buffers alone (ASan would report a bad free).
    {
        // The vectors are declared before the image and so outlive it; 8 samples hold exactly 2
        // rows of 4.
        std::vector<unsigned short> r(8), g(8), b(8);
        RgbImageData img;
        ASSERT_FALSE(img.map(r.data(), g.data(), b.data(), 8, 2, 4, 0).isError());
        EXPECT_FALSE(img.getDataOwnership());
    }
    // Owned after setDataOwnership(true): array deletion of the three pointers (LeakSanitizer
    // would report them otherwise).
    {
        RgbImageData img;
        // Array new is required, because the image releases owned planes with array delete.
        ASSERT_FALSE(img.map(new unsigned short[8], new unsigned short[8], new unsigned short[8], 8, 2, 4, 0).isError());
        // Ownership has to be claimed after map, which leaves the image as a non-owner.
        img.setDataOwnership(true);
    }
}

TEST(PublicRgbImageData, CopyingAnOwnerMakesTwoOwnersOfTheSamePlanes) {
    RgbImageData a;
    ASSERT_FALSE(a.allocPlanarImage(2, 2, 0).isError());
    RgbImageData b(a);
    // The copy takes over the ownership flag along with the pointers, and no count is kept of how
    // many images share the planes.
    EXPECT_TRUE(b.getDataOwnership());
    EXPECT_EQ(b.channelData(0).data, a.channelData(0).data);
    RgbImageData c;
    c = a;
    EXPECT_TRUE(c.getDataOwnership());
    // The host keeps one owner.
    b.setDataOwnership(false);
    c.setDataOwnership(false);
}

TEST(PublicRgbImageData, AssigningOverAnOwnerFreesItsPlanes) {
    RgbImageData a;
    ASSERT_FALSE(a.allocPlanarImage(2, 2, 0).isError());
    RgbImageData b;
    ASSERT_FALSE(b.allocInterleavedImage(2, 2, "RGB", 0).isError());
    b = a;  // b's interleaved buffer is freed (LeakSanitizer), a's planes are now shared
    // The flag is cleared right after the assignment so that b does not free the planes a still
    // uses.
    b.setDataOwnership(false);
    // Assigning a copy of the same planes again frees nothing.
    RgbImageData c(a);
    // Both images already name the same planes and both claim them. Freeing the old planes of c
    // first would leave a with dangling pointers.
    c = a;
    c.setDataOwnership(false);
    // Self-assignment must not free the planes either, or a would keep pointers to released memory
    // and its ownership flag.
    a = a;
    EXPECT_TRUE(a.getDataOwnership());
}

TEST(PublicRgbImageData, ZeroLeavesSamples) {
    RgbImageData img;
    ASSERT_FALSE(img.allocPlanarImage(1, 1, 0).isError());
    img.pix(0, 0, 0) = 123;
    // The call does not clear pixels, so code that needs a black image has to write the samples
    // itself.
    img.zero();
    EXPECT_EQ(img.pix(0, 0, 0), 123);
}

// ---------------------------------------------------------------------------------------------
// RawImageMetadata

TEST(PublicRawImageMetadata, ComparisonsAndContentInformation) {
    RawImageMetadata a;
    // A new metadata object has a header of zero bytes throughout; the cases below depend on that,
    // since 0x5A is then sure to differ.
    for (std::size_t i = 0; i < 4096; ++i) {
        EXPECT_EQ(a.vexaFileHeader().bytes()[i], 0) << i;
    }
    RawImageMetadata b;
    EXPECT_TRUE(a == b);
    struct Case {
        std::size_t offset;
        bool sameContent;
    };
    // The content comparison covers bytes 84 to 351, as the offsets on both sides of each limit
    // show. Images that differ only in size (bytes 20 to 27) or time code (byte 424) therefore
    // still match, while different white balance gains at 100 do not.
    const Case cases[] = {{0, true}, {83, true}, {84, false}, {200, false}, {351, false}, {352, true}, {4095, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.offset);
        RawImageMetadata c = a;
        c.vexaFileHeader().bytes()[k.offset] = 0x5A;
        EXPECT_TRUE(c != a);
        EXPECT_FALSE(c == a);
        EXPECT_EQ(c.compareByContentInformation(a), k.sameContent);
        RawImageMetadata d;
        d = c;
        EXPECT_TRUE(d == c);
    }
}

TEST(PublicRawImageMetadata, HeaderAccessorsAreLittleEndianAtTheirOffsets) {
    RawImageMetadata m;
    KorvaneMeta::VexaFileHeaderV3& h = m.vexaFileHeader();
    struct Case {
        std::size_t offset;
        // Pointers to member functions let a single loop run the same checks over every integer
        // accessor pair.
        void (KorvaneMeta::VexaFileHeaderV3::*set)(std::uint32_t);
        std::uint32_t (KorvaneMeta::VexaFileHeaderV3::*get)() const;
    };
    using H = KorvaneMeta::VexaFileHeaderV3;
    const Case cases[] = {
        {8, &H::setHeaderLength, &H::headerLength},       {12, &H::setHeaderVersion, &H::headerVersion},
        {20, &H::setImageWidth, &H::imageWidth},          {24, &H::setImageHeight, &H::imageHeight},
        {28, &H::setImageDataType, &H::imageDataType},    {32, &H::setField32, &H::field32},
        {88, &H::setProcessingVersion, &H::processingVersion},
        {92, &H::setColorTemperature, &H::colorTemperature},
        {112, &H::setWbGainsValid, &H::wbGainsValid},     {116, &H::setExposureIndex, &H::exposureIndex},
        {188, &H::setColorMode, &H::colorMode},           {192, &H::setCrispness, &H::crispness},
        {356, &H::setCameraFlag, &H::cameraFlag},         {420, &H::setFrameRate, &H::frameRate},
        {424, &H::setTimeCode, &H::timeCode},             {428, &H::setTimeCodeFrameCount, &H::timeCodeFrameCount},
        {432, &H::setFrameRateAndFlag, &H::frameRateAndFlag}, {436, &H::setField436, &H::field436},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.offset);
        // Clearing the header for each case keeps bytes set by the previous accessor out of the
        // count of nonzero bytes.
        std::memset(&h, 0, sizeof h);
        (h.*k.set)(0x11223344u);
        // Four different byte values reveal a wrong byte order as well as a wrong offset.
        const std::uint8_t expected[4] = {0x44, 0x33, 0x22, 0x11};
        EXPECT_EQ(std::memcmp(h.bytes() + k.offset, expected, 4), 0);
        EXPECT_EQ((h.*k.get)(), 0x11223344u);
        EXPECT_EQ(h.u32At(k.offset), 0x11223344u);
        // The value 7 is stored as 07 00 00 00, so exactly one nonzero byte remains if the write
        // replaced all four bytes and touched no others.
        h.setU32At(k.offset, 7);
        EXPECT_EQ((h.*k.get)(), 7u);
        // Nothing outside the four bytes moved.
        int nonZero = 0;
        for (std::size_t i = 0; i < 4096; ++i) {
            nonZero += h.bytes()[i] != 0;
        }
        EXPECT_EQ(nonZero, 1);
    }
    struct FloatCase {
        std::size_t offset;
        void (H::*set)(float);
        float (H::*get)() const;
    };
    const FloatCase floats[] = {{96, &H::setTint, &H::tint},
                                {100, &H::setWbGainRed, &H::wbGainRed},
                                {104, &H::setWbGainGreen, &H::wbGainGreen},
                                {108, &H::setWbGainBlue, &H::wbGainBlue},
                                {196, &H::setPixelAspectRatio, &H::pixelAspectRatio}};
    for (const FloatCase& k : floats) {
        SCOPED_TRACE(k.offset);
        std::memset(&h, 0, sizeof h);
        (h.*k.set)(1.0f);  // 0x3F800000
        // The float is stored as its IEEE 754 bit pattern, lowest byte first, and not converted to
        // an integer.
        const std::uint8_t expected[4] = {0x00, 0x00, 0x80, 0x3F};
        EXPECT_EQ(std::memcmp(h.bytes() + k.offset, expected, 4), 0);
        EXPECT_EQ((h.*k.get)(), 1.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// Version

TEST(PublicVersion, LibraryVersionText) {
    const Korvane::KorvaneVersion v = Korvane::getKorvaneSDKVersion();
    // Exact comparison of the doubles works because the value is expected to be the very constant
    // 3.1, not the result of arithmetic.
    EXPECT_EQ(v.version, 3.1);
    EXPECT_EQ(v.build, 42148);
    EXPECT_STREQ(Korvane::asText(v), "3.1 build 42148 Linux");
    // Together with the line above this fixes kBuildSiteWord as "Linux"; changing that word means
    // changing the expected texts here and in the revision table.
    EXPECT_EQ(std::string(Korvane::asText(v)), std::string("3.1 build 42148 ") + KorvanePrivate::kBuildSiteWord);
}

TEST(PublicVersion, RevisionTexts) {
    struct Case {
        const char* revision;
        int build;
        const char* text;
    };
    // A plain number becomes the build, and for "12:13" it is the part before the colon. A
    // trailing M, S or P turns the build into 0 even though digits precede it. Only a positive
    // build is named in the text: -5 is kept as the number but described as a development build.
    const Case cases[] = {
        {"42148", 42148, "3.1 build 42148 Linux"},
        {"42148M", 0, "3.1 development build Linux"},
        {"42148S", 0, "3.1 development build Linux"},
        {"42148P", 0, "3.1 development build Linux"},
        {"", 0, "3.1 development build Linux"},
        {"0", 0, "3.1 development build Linux"},
        {"-5", -5, "3.1 development build Linux"},
        {"12:13", 12, "3.1 build 12 Linux"},
        {nullptr, 0, "3.1 development build Linux"},
    };
    for (const Case& k : cases) {
        // A null revision is one of the cases, so it is replaced by a printable text before it
        // reaches the trace message.
        SCOPED_TRACE(k.revision != nullptr ? k.revision : "(null)");
        const Korvane::KorvaneVersion v = KorvanePrivate::makeKorvaneVersion(k.revision);
        EXPECT_EQ(v.version, 3.1);
        EXPECT_EQ(v.build, k.build);
        EXPECT_STREQ(v.text, k.text);
    }
}

}  // namespace
