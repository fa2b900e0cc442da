// The decoder base: settings and CPU count.
#include <korvane/KorvaneDecoder.h>

#include <exception>

namespace Korvane {

// Keeps the settings and the CPU count, and turns exceptions thrown in setup and getSetup into
// returned errors so that none reaches the caller.
KorvaneDecoder::KorvaneDecoder() : mNumCpus(1) {}

KorvaneDecoder::KorvaneDecoder(const KorvaneDecoder& other) : mSettings(other.mSettings), mNumCpus(other.mNumCpus) {}

KorvaneDecoder& KorvaneDecoder::operator=(const KorvaneDecoder& other) {
    mSettings = other.mSettings;
    mNumCpus = other.mNumCpus;
    return *this;
}

KorvaneDecoder::~KorvaneDecoder() {}

ErrorValue KorvaneDecoder::setup(const KorvaneDecoderSettings& settings) {
    try {
        // Stored before they are checked: refused settings stay in mSettings, and later validate
        // calls report them again.
        mSettings = settings;
        return mSettings.validate();
    } catch (...) {
        return ErrorValue("KorvaneDecoder::setup: unexpected internal failure");
    }
}

ErrorValue KorvaneDecoder::getSetup(KorvaneDecoderSettings& out) const {
    try {
        out = mSettings;
        return mSettings.validate();
    } catch (...) {
        return ErrorValue("KorvaneDecoder::getSetup: unexpected internal failure");
    }
}

void KorvaneDecoder::setNumCpus(int numCpus) {
    // Zero and negative counts are ignored, and the last count stays.
    if (numCpus > 0) mNumCpus = numCpus;
}

}  // namespace Korvane
