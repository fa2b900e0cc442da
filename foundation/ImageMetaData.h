#pragma once

#include <cstdint>
#include <string>

// Time code of a frame; all 0 and valid after construction.
struct timecode {
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    int32_t frames = 0;
    int32_t rateCode = 0;
    bool valid = true;
};

// Film edge code of a frame. 255 and "??" mean unknown.
class keycode {
public:
    keycode();
    keycode(const keycode& other);
    keycode& operator=(const keycode& other);
    virtual ~keycode();

    // Manufacturer, film type and stock letters back to unknown, the first three counters to 0;
    // the other counters keep their values.
    void reset();

    int32_t manufacturer;
    int32_t filmType;
    // Two-letter stock identifier and its terminator.
    char stock[3];
    // Edge-code counters: 0, 0, 0, 64, 0, 0 after construction.
    int32_t counters[6];
};

// The record that identifies a frame inside the engine: the producing node's scope (its type) and
// name, the output port's name and the name of the input the frame was made from. The production
// fields (further texts, time code, key code) are reserved and keep their defaults.
class ImageMetaData {
public:
    ImageMetaData();
    ImageMetaData(const std::string& nodeScope, const std::string& nodeName, const std::string& portName,
                  const std::string& sourceName);
    ImageMetaData(const ImageMetaData& other);
    ImageMetaData& operator=(const ImageMetaData& other);
    virtual ~ImageMetaData();

    // Everything but the four identifying texts back to its default.
    void reset();

    const std::string& getNodeScope() const { return mNodeScope; }
    const std::string& getNodeName() const { return mNodeName; }
    const std::string& getPortName() const { return mPortName; }
    const std::string& getSourceName() const { return mSourceName; }
    const timecode& getTimeCode() const { return mTimeCode; }
    const keycode& getKeyCode() const { return mKeyCode; }

private:
    static constexpr int kNumTexts = 9;

    std::string mNodeScope;
    std::string mNodeName;
    std::string mPortName;
    std::string mSourceName;
    std::string mTexts[kNumTexts];
    timecode mTimeCode;
    int32_t mFrameValues[3];
    keycode mKeyCode;
    int32_t mReservedCode;
    int32_t mReservedValues[4];
};
