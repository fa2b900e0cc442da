/*
 * Checks how a plane count and a sample size in bits turn into a GL internal format, an external
 * format and type, and their printable names. The two format classes are always given the same
 * input, because a texture needs a matching pair. Everything works on GL constants alone, so plain
 * TESTs without a GL context are enough.
 */
#include "gl/TextureFormat.h"

#include <gtest/gtest.h>

#include "gl/GlHeaders.h"

namespace {

// One row: the two inputs first, then what both classes must answer. bytesPerPixel follows from
// format and type, not from the requested bits: 1 plane of 12 bits is stored as an unsigned short
// and takes 2 bytes.
struct FormatCase {
    int planes;
    int bits;
    GLenum internal;
    const char* internalName;
    GLenum format;
    GLenum type;
    int bytesPerPixel;
};

TEST(KelmoTextureFormat, ChoosesByPlanesAndBits) {
    // Sizes that GL does not store as such move to another width: 0 and 1 bit become 8-bit, 12
    // becomes 16-bit, 64 becomes 32-bit float. One plane of 32 bits is the odd one out, a
    // luminance format that has no printable name.
    const FormatCase cases[] = {
        {1, 8, GL_RED, "1-Channel 8-Bit int", GL_RED, GL_UNSIGNED_BYTE, 1},
        {1, 12, GL_R16, "1-Channel 16-Bit int", GL_RED, GL_UNSIGNED_SHORT, 2},
        {1, 16, GL_R16, "1-Channel 16-Bit int", GL_RED, GL_UNSIGNED_SHORT, 2},
        {1, 32, GL_LUMINANCE32F_ARB, "Unknown", GL_RED, GL_FLOAT, 4},
        {3, 1, GL_RGB8, "RGB 8-Bit int", GL_RGB, GL_UNSIGNED_BYTE, 3},
        {3, 16, GL_RGB16, "RGB 16-Bit int", GL_RGB, GL_UNSIGNED_SHORT, 6},
        {3, 32, GL_RGB32F_ARB, "RGB 32-Bit float", GL_RGB, GL_FLOAT, 12},
        {4, 0, GL_RGBA8, "RGBA 8-Bit int", GL_RGBA, GL_UNSIGNED_BYTE, 4},
        {4, 16, GL_RGBA16, "RGBA 16-Bit int", GL_RGBA, GL_UNSIGNED_SHORT, 8},
        {4, 64, GL_RGBA32F_ARB, "RGBA 32-Bit float", GL_RGBA, GL_FLOAT, 16},
    };
    for (const FormatCase& c : cases) {
        // Adds the row's inputs to any failure reported in this pass of the loop, which otherwise
        // shows only the shared line.
        SCOPED_TRACE(testing::Message() << c.planes << " planes, " << c.bits << " bits");
        // Fresh objects for each row, so a choice that sets nothing cannot pass on the previous
        // row's values.
        kelmoTextureInternalFormat in;
        kelmoTextureExternalFormat ex;
        EXPECT_FALSE(in.choose(c.planes, c.bits).isError());
        EXPECT_FALSE(ex.choose(c.planes, c.bits).isError());
        EXPECT_EQ(in.getFormat(), c.internal);
        EXPECT_EQ(in.getPlanes(), c.planes);
        EXPECT_EQ(in.getName(), c.internalName);
        EXPECT_EQ(ex.getFormat(), c.format);
        EXPECT_EQ(ex.getType(), c.type);
        EXPECT_EQ(ex.getBytesPerPixel(), c.bytesPerPixel);
    }
}

TEST(KelmoTextureFormat, RejectsPlaneCountsAndSampleSizesItCannotStore) {
    struct Case {
        int planes;
        int bits;
        const char* internalMsg;
        const char* externalMsg;
    };
    // The messages give bytes, not bits: 24 bits are reported as 3 bytes per color and 16 bits as
    // 2. Two planes fail at any size here, while three planes fail only because of the 3-byte
    // sample.
    const Case cases[] = {
        {2, 16, "Error choosing internal pixel format.\n  - Unhandled color plane count (color planes: 2, bytes per color: 2)",
         "Error choosing external pixel format.\n  - Unhandled color plane count (color planes: 2, bytes per color: 2)"},
        {3, 24, "Error choosing internal pixel format.\n  - Unhandled bytes per color (color planes: 3, bytes per color: 3)",
         "Error choosing external pixel format.\n  - Unhandled bytes per color (color planes: 3, bytes per color: 3)"},
        // Both wrong: the external choice keeps the second message.
        {5, 24, "Error choosing internal pixel format.\n  - Unhandled color plane count (color planes: 5, bytes per color: 3)",
         "Error choosing external pixel format.\n  - Unhandled bytes per color (color planes: 5, bytes per color: 3)"},
    };
    for (const Case& c : cases) {
        kelmoTextureInternalFormat in;
        kelmoTextureExternalFormat ex;
        // For 5 planes of 24 bits the two classes give different reasons, so code that shows the
        // message cannot expect the same text from both.
        EXPECT_EQ(in.choose(c.planes, c.bits).getMsg(), c.internalMsg);
        EXPECT_EQ(ex.choose(c.planes, c.bits).getMsg(), c.externalMsg);
    }
}

TEST(KelmoTextureFormat, NamesEveryFormatAndType) {
    // Also covers formats that the choices above never yield, such as the intensity and 16-bit
    // float ones, since nameOf takes any GL constant. A value outside its list gives "Unknown",
    // not an error.
    const std::pair<GLenum, const char*> internal[] = {
        {GL_INTENSITY8, "Intensity 8-Bit int"},   {GL_INTENSITY16, "Intensity 16-Bit int"},
        {GL_RGB8, "RGB 8-Bit int"},               {GL_RGBA8, "RGBA 8-Bit int"},
        {GL_INTENSITY32F_ARB, "Intensity 32-Bit float"}, {GL_RGBA16F_ARB, "RGBA 16-Bit float"},
        {GL_RGB16F_ARB, "RGB 16-Bit float"},      {GL_LUMINANCE16F_ARB, "Luminance 16-Bit float"},
        {0, "Unknown"},
    };
    for (const auto& c : internal) {
        EXPECT_EQ(kelmoTextureInternalFormat::nameOf(c.first), c.second);
    }
    // The type is held at GL_FLOAT because only the format decides this name. GL_ALPHA is a real
    // GL format, but it has no name here.
    const std::pair<GLenum, const char*> formats[] = {{GL_RED, "R"},     {GL_GREEN, "G"}, {GL_BLUE, "B"},
                                                      {GL_RGB, "RGB"},   {GL_RGBA, "RGBA"},
                                                      {GL_LUMINANCE, "Luminance"}, {GL_BGRA, "BGRA"},
                                                      {GL_ALPHA, "Unknown"}};
    for (const auto& c : formats) {
        EXPECT_EQ(kelmoTextureExternalFormat(c.first, GL_FLOAT).getFormatName(), c.second);
    }
    // The other way round: the format stays GL_RGB and the type varies, with GL_BYTE as the one
    // without a name.
    const std::pair<GLenum, const char*> types[] = {
        {GL_UNSIGNED_BYTE, "unsigned byte"}, {GL_UNSIGNED_SHORT, "unsigned short"}, {GL_UNSIGNED_INT, "unsigned int"},
        {GL_FLOAT, "float"},                 {GL_HALF_FLOAT_ARB, "half float"},     {GL_BYTE, "Unknown"}};
    for (const auto& c : types) {
        EXPECT_EQ(kelmoTextureExternalFormat(GL_RGB, c.first).getTypeName(), c.second);
    }
}

// Bytes per pixel are components times the size of the type: 4 x 1, 4 x 2, 3 x 4 and 1 x 1.
// GL_BYTE is counted correctly although its name is "Unknown".
TEST(KelmoTextureFormat, BytesPerPixelOfOtherLayouts) {
    EXPECT_EQ(kelmoTextureExternalFormat(GL_BGRA, GL_UNSIGNED_BYTE).getBytesPerPixel(), 4);
    EXPECT_EQ(kelmoTextureExternalFormat(GL_RGBA, GL_HALF_FLOAT_ARB).getBytesPerPixel(), 8);
    EXPECT_EQ(kelmoTextureExternalFormat(GL_RGB, GL_UNSIGNED_INT).getBytesPerPixel(), 12);
    EXPECT_EQ(kelmoTextureExternalFormat(GL_LUMINANCE, GL_BYTE).getBytesPerPixel(), 1);
}

} // namespace
