#pragma once
// Shared pieces of the front-end tests: environment variables for one scope, synthetic frames, and
// whether the node plug-ins of a full decode are in this build.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <korvane/Korvane.h>

#include "tools/decode/SyntheticScene.h"
#include "tools/framewriter/FrameWriter.h"

namespace KorvaneTest {

// Sets (or with a null value unsets) an environment variable for the scope of one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : mName(name) {
        const char* old = std::getenv(name);
        mHadOld = old != nullptr;
        if (mHadOld) mOld = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (mHadOld)
            setenv(mName.c_str(), mOld.c_str(), 1);
        else
            unsetenv(mName.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string mName, mOld;
    bool mHadOld = false;
};

// A version-3 frame of the synthetic scene.
inline std::vector<std::uint8_t> sceneFrame(std::uint32_t width, std::uint32_t height,
                                            std::uint32_t dataType = KorvaneTools::kDataType12BitPacked) {
    KorvaneTools::FrameSpec desc;
    desc.width = width;
    desc.height = height;
    desc.dataType = dataType;
    return KorvaneTools::makeFrame(desc, KorvaneTools::makeScene(width, height));
}

// A frame whose header says what the caller wants, followed by `dataBytes` zero bytes.
inline std::vector<std::uint8_t> headerOnlyFrame(std::uint32_t width, std::uint32_t height, std::uint32_t dataType,
                                                 std::size_t dataBytes, std::uint32_t headerLength = 0) {
    KorvaneTools::FrameSpec desc;
    desc.width = 2;
    desc.height = 2;
    desc.editHeader = [=](KorvaneMeta::VexaFileHeaderV3& h) {
        if (headerLength != 0) h.setHeaderLength(headerLength);
        h.setImageWidth(width);
        h.setImageHeight(height);
        h.setImageDataType(dataType);
    };
    std::vector<std::uint8_t> bytes = KorvaneTools::makeHeader(desc);
    bytes.resize(bytes.size() + dataBytes, 0);
    return bytes;
}

// The node types a full decode needs that no plug-in of this build provides ("" when all are there).
std::string missingNodeTypes();

}  // namespace KorvaneTest
