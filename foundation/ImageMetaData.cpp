/*
 * Implements construction, copying and resetting of the frame record and of the key code embedded
 * in it. Copies are written out member by member, with the fixed arrays copied as raw bytes. The
 * constructors that build a new record finish in reset(), which leaves the four identifying texts
 * alone.
 */
#include "foundation/ImageMetaData.h"

#include <cstring>

keycode::keycode() : manufacturer(255), filmType(255), stock{'?', '?', '\0'}, counters{0, 0, 0, 64, 0, 0} {}

keycode::keycode(const keycode& other) : manufacturer(other.manufacturer), filmType(other.filmType) {
    // sizeof covers the whole array, the terminator included. A member added to this class has to
    // be added by hand both here and in operator=.
    std::memcpy(stock, other.stock, sizeof(stock));
    std::memcpy(counters, other.counters, sizeof(counters));
}

keycode& keycode::operator=(const keycode& other) {
    manufacturer = other.manufacturer;
    filmType = other.filmType;
    std::memcpy(stock, other.stock, sizeof(stock));
    std::memcpy(counters, other.counters, sizeof(counters));
    return *this;
}

keycode::~keycode() {}

void keycode::reset() {
    stock[0] = '?';
    stock[1] = '?';
    stock[2] = '\0';
    manufacturer = 255;
    filmType = 255;
    counters[0] = 0;
    counters[1] = 0;
    counters[2] = 0;
}

ImageMetaData::ImageMetaData() : mFrameValues{0, 0, 0}, mReservedCode(255), mReservedValues{0, 0, 0, 0} { reset(); }

ImageMetaData::ImageMetaData(const std::string& nodeScope, const std::string& nodeName, const std::string& portName,
                             const std::string& sourceName)
    : mNodeScope(nodeScope),
      mNodeName(nodeName),
      mPortName(portName),
      mSourceName(sourceName),
      mFrameValues{0, 0, 0},
      mReservedCode(255),
      mReservedValues{0, 0, 0, 0} {
    reset();
}

// Members are default-constructed first and then assigned, so the list of copied members exists
// only in operator=. The plain integer members hold indeterminate values until that assignment has
// run.
ImageMetaData::ImageMetaData(const ImageMetaData& other) { *this = other; }

ImageMetaData& ImageMetaData::operator=(const ImageMetaData& other) {
    mNodeScope = other.mNodeScope;
    mNodeName = other.mNodeName;
    mPortName = other.mPortName;
    mSourceName = other.mSourceName;
    for (int i = 0; i < kNumTexts; ++i) {
        mTexts[i] = other.mTexts[i];
    }
    mTimeCode = other.mTimeCode;
    std::memcpy(mFrameValues, other.mFrameValues, sizeof(mFrameValues));
    mKeyCode = other.mKeyCode;
    mReservedCode = other.mReservedCode;
    std::memcpy(mReservedValues, other.mReservedValues, sizeof(mReservedValues));
    return *this;
}

ImageMetaData::~ImageMetaData() {}

void ImageMetaData::reset() {
    for (std::string& text : mTexts) {
        text.clear();
    }
    mTimeCode = timecode();
    for (int32_t& v : mFrameValues) {
        v = 0;
    }
    // Leaves the last three counters of the key code alone, so the 64 set at construction
    // survives.
    mKeyCode.reset();
    mReservedCode = 255;
    for (int32_t& v : mReservedValues) {
        v = 0;
    }
}
