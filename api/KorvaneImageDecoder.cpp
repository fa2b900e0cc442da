// The image decoder: engine creation, set-up, and the development of raw frames held in memory.
#include <korvane/KorvaneDecoder.h>

#include <malloc.h>

#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "api/frontend/CopyImageData.h"
#include "api/frontend/FrameGeometry.h"
#include "api/frontend/VexaInternalImageHandler.h"
#include "foundation/parallel/ThreadPoolRegistry.h"
#include "rawformat/FileHeader.h"

namespace Korvane {

namespace {

// Develops a raw frame in memory through an engine handler that each decoder owns alone; mHandler
// is null until setup, setNumCpus or an image read first needs it. setup stores and checks the
// settings, starts the engine, then passes it the thread count and the settings. An image read
// checks the settings, the header and the input's size before it puts the samples into the
// handler's frame buffer and runs the engine. Exceptions leave setup and the reads as returned
// errors.
const char* const kTooSmall = "Input file is too small, please check your input data!";

// The global ::ErrorValue is a different type from Korvane::ErrorValue, so it is converted here.
// Its message goes in as an argument, so a percent sign in it is not taken for a format.
ErrorValue internalFailure(const char* where, const ::ErrorValue& err) {
    return ErrorValue("%s: %s", where, err.getMsg().c_str());
}

}  // namespace

KorvaneImageDecoder::KorvaneImageDecoder() : mHandler(nullptr) {}

KorvaneImageDecoder::KorvaneImageDecoder(const KorvaneDecoderSettings& settings) : mHandler(nullptr) {
    // A constructor cannot return the result, but an image read checks the settings again and,
    // where no engine exists, repeats the setup and reports its error.
    setup(settings);
}

// A copy never shares the engine: it builds its own on its first setup.
KorvaneImageDecoder::KorvaneImageDecoder(const KorvaneImageDecoder& other) : KorvaneDecoder(other), mHandler(nullptr) {}

KorvaneImageDecoder& KorvaneImageDecoder::operator=(const KorvaneImageDecoder& other) {
    // Self-assignment would otherwise discard a working engine.
    if (this != &other) {
        KorvaneDecoder::operator=(other);
        // The engine was set up for the settings that were just replaced.
        deleteHandler();
    }
    return *this;
}

KorvaneImageDecoder::~KorvaneImageDecoder() { deleteHandler(); }

void KorvaneImageDecoder::deleteHandler() {
    if (mHandler == nullptr) return;
    try {
        delete mHandler;
    } catch (...) {
    }
    // The null pointer makes a repeated call return early, so removeUser runs once per deleted
    // handler, and it lets the next setup build a new one.
    mHandler = nullptr;
    ThreadPoolRegistry::removeUser();
    // The last decoder of the process is gone: hand the C heap's free pages back to the system too.
    // The nodes' per-frame working buffers come from there, and the heap keeps what they freed (the
    // image memory itself went back with the engine).
    if (ThreadPoolRegistry::userCount() == 0) malloc_trim(0);
}

ErrorValue KorvaneImageDecoder::initInternalHandler() {
    if (mHandler != nullptr) return ErrorValue();
    try {
        // If construction throws, mHandler stays null and the next call tries again; after a
        // failed start, the handler must be deleted first.
        mHandler = new KorvanePrivate::VexaInternalImageHandler();
    } catch (const ErrorValue& err) {
        return err;
    } catch (const ::ErrorValue& err) {
        return internalFailure("Error creating the internal image handler", err);
    } catch (const std::bad_alloc&) {
        return ErrorValue("Error creating the internal image handler: out of memory");
    } catch (...) {
        return ErrorValue("Error creating the internal image handler");
    }
    ErrorValue result;
    try {
        mHandler->initRenderingEngine();
        return result;
    } catch (const ErrorValue& err) {
        result = err;
    } catch (const ::ErrorValue& err) {
        result = internalFailure("Error initialising rendering engine", err);
    } catch (...) {
        result = ErrorValue("Error initialising rendering engine");
    }
    // A handler whose engine did not start is of no use; the next call starts a new one.
    deleteHandler();
    return result;
}

void KorvaneImageDecoder::setNumCpus(int numCpus) {
    // Stored first, so that a valid count still reaches the engine at the next setup if it cannot
    // start now.
    KorvaneDecoder::setNumCpus(numCpus);
    try {
        if (!initInternalHandler().isError()) mHandler->setThreading(numCpus);
    } catch (...) {
        // Threading errors are not reported; the engine keeps its last thread count.
    }
}

ErrorValue KorvaneImageDecoder::setup(const KorvaneDecoderSettings& settings) {
    try {
        ErrorValue err = KorvaneDecoder::setup(settings);
        if (err.isError()) return err;
        err = initInternalHandler();
        if (err.isError()) return err;
        try {
            // Passed on at each setup because the engine may be new: after an assignment from a
            // decoder with 8 CPUs, the replacement engine learns of the 8 here.
            mHandler->setThreading(mNumCpus);
        } catch (...) {
            // Not reported: the engine keeps its last thread count.
        }
        return mHandler->setup(mSettings);
    } catch (const ErrorValue& err) {
        return err;
    } catch (const ::ErrorValue& err) {
        return ErrorValue("%s", err.getMsg().c_str());
    } catch (...) {
        return ErrorValue("KorvaneImageDecoder::setup: unexpected internal failure");
    }
}

ErrorValue KorvaneImageDecoder::getFinalDimensions(int width, int height, int& outWidth, int& outHeight) const {
    try {
        // 64-bit products: a host's large size must not overflow on the way to the result.
        long long w = width, h = height;
        // A factor of 0 is skipped, as it would divide by zero.
        if (mSettings.getProxyMode() && mSettings.getProxyFactor() != 0) {
            w /= mSettings.getProxyFactor();
            h /= mSettings.getProxyFactor();
        }
        double factor = 0.0, aspect = 0.0;
        int crispness = 0;
        mSettings.getDownsamplingSetting(factor, aspect, crispness);
        long long num = 1, den = 1;
        // The factors are compared exactly, so 1.4f widened to double would match no branch and be
        // refused. Both 1.0 and 0.0 keep the size; a refusal leaves outWidth and outHeight
        // unwritten.
        if (factor == 1.0 || factor == 0.0) {
        } else if (factor == 1.25) {
            num = 4, den = 5;
        } else if (factor == 1.4) {
            num = 32, den = 45;
        } else if (factor == 1.5) {
            num = 2, den = 3;
        } else if (factor == 2.0) {
            den = 2;
        } else if (factor == 3.0) {
            den = 3;
        } else if (factor == 3.75) {
            num = 4, den = 15;
        } else {
            return ErrorValue("getFinalDimensions: Unknown factor %f", factor);
        }
        // Multiplying first keeps precision: 1000 at 32/45 gives 711, while 1000 / 45 * 32 would
        // give 704. With proxy factor 2, a 2880x1620 frame becomes 1440x810; factor 1.4 makes that
        // 1024x576, and aspect 2.0 halves the height to 288.
        w = w * num / den;
        h = h * num / den;
        if (aspect == 2.0) h /= 2;
        outWidth = static_cast<int>(w);
        outHeight = static_cast<int>(h);
        return ErrorValue();
    } catch (...) {
        return ErrorValue("getFinalDimensions: unexpected internal failure");
    }
}

ErrorValue KorvaneImageDecoder::read(RawImageMetadata& metadata, const void* buffer, std::uint64_t size) {
    try {
        // readFileHeader gets the pointer without a length, so the size must be checked before the
        // call.
        if (buffer == nullptr || size < KorvanePrivate::kMinInputSize) return ErrorValue("%s", kTooSmall);
        return KorvanePrivate::readFileHeader(metadata.vexaFileHeader(), buffer);
    } catch (...) {
        return ErrorValue("KorvaneImageDecoder::read: unexpected internal failure");
    }
}

ErrorValue KorvaneImageDecoder::read(RawImageMetadata& metadata, RgbImageData& image, const void* buffer,
                                     std::uint64_t size) {
    try {
        if (buffer == nullptr || size < KorvanePrivate::kMinInputSize) return ErrorValue("%s", kTooSmall);
        ErrorValue err = mSettings.validate();
        if (err.isError()) return err;
        // Metadata is filled before the decode and keeps the header even if the decode fails. The
        // image read parses the header again into its own copy, and mSettings is not adapted to
        // it.
        err = KorvanePrivate::readFileHeader(metadata.vexaFileHeader(), buffer);
        if (err.isError()) return err;
        return read(image, buffer, size);
    } catch (...) {
        return ErrorValue("KorvaneImageDecoder::read: unexpected internal failure");
    }
}

ErrorValue KorvaneImageDecoder::read(RgbImageData& image, const void* buffer, std::uint64_t size) {
    try {
        ErrorValue err = mSettings.validate();
        if (err.isError()) return err;
        if (buffer == nullptr || size < KorvanePrivate::kMinInputSize) return ErrorValue("%s", kTooSmall);
        KorvaneMeta::VexaFileHeaderV3 header;
        err = KorvanePrivate::readFileHeader(header, buffer);
        if (err.isError()) return err;

        // Every check on the header's sizes comes before anything is allocated.
        std::uint64_t required = 0;
        err = KorvanePrivate::frameByteCount(header, required);
        if (err.isError()) return err;
        const int w = static_cast<int>(header.imageWidth()), h = static_cast<int>(header.imageHeight());
        const std::uint64_t headerLength = header.headerLength();
        const bool packed = header.imageDataType() == 1;
        // Neither unpack nor memcpy is told where the input ends, so this check must come first. A
        // 2880x1620 frame takes 9331200 bytes after its header with 16-bit samples and 6998400
        // with packed 12-bit ones; a longer buffer passes and its excess is ignored.
        if (size < required)
            return ErrorValue(
                "Input file is too small, expected %d * %d x %d bpp + %llu bytes of header = %llu bytes instead of "
                "%llu. Please check your input data!",
                w, h, packed ? 12 : 16, static_cast<unsigned long long>(headerLength),
                static_cast<unsigned long long>(required), static_cast<unsigned long long>(size));

        if (mHandler == nullptr) {
            // Reached after default construction, a copy, an assignment or a failed start. The
            // argument is mSettings itself, so the base setup assigns the object to itself.
            err = setup(mSettings);
            if (err.isError()) return err;
        }
        // Widened before multiplying, since 50000 x 50000 samples would already overflow an int.
        const size_t samples = static_cast<size_t>(w) * static_cast<size_t>(h);
        // The handler provides this buffer, and no path here frees it.
        uint16_t* frame = mHandler->frameBuffer(samples);
        if (frame == nullptr)
            return ErrorValue("Error allocating %llu bytes of memory", static_cast<unsigned long long>(samples * 2));
        const unsigned char* data = static_cast<const unsigned char*>(buffer) + headerLength;
        if (packed) {
            err = mHandler->unpack(reinterpret_cast<const uint32_t*>(data), frame, w, h);
            if (err.isError()) return err;
        } else {
            // The samples are little-endian, as the host's.
            std::memcpy(frame, data, samples * 2);
        }
        err = mHandler->setImageData(frame, w, h);
        if (err.isError()) return err;
        // Serves the engine during this call only; the caller's result arrives in image.
        Orvik::img<unsigned short> out;
        return mHandler->process(out, image);
    } catch (const ErrorValue& err) {
        return err;
    } catch (const ::ErrorValue& err) {
        return ErrorValue("%s", err.getMsg().c_str());
    } catch (const std::bad_alloc&) {
        return ErrorValue("KorvaneImageDecoder::read: out of memory");
    } catch (...) {
        return ErrorValue("KorvaneImageDecoder::read: unexpected internal failure");
    }
}

}  // namespace Korvane
