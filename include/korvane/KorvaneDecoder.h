#pragma once
// Decoders: the base that holds settings and CPU count, the image decoder that develops raw frames
// held in memory, and the reader that develops raw frames stored in files.
#include <cstdint>

#include <korvane/KorvaneDecoderSettings.h>
#include <korvane/KorvaneExport.h>
#include <korvane/KorvaneTypes.h>

namespace KorvanePrivate {
class VexaInternalImageHandler;
}

namespace Korvane {

// Holds the settings and the number of CPUs a decode may use.
class KORVANE_API KorvaneDecoder {
public:
    KorvaneDecoder();
    KorvaneDecoder(const KorvaneDecoder& other);
    KorvaneDecoder& operator=(const KorvaneDecoder& other);
    virtual ~KorvaneDecoder();

    // Copies the settings (kept also when they are refused) and returns their validation.
    virtual ErrorValue setup(const KorvaneDecoderSettings& settings);
    // Copies the stored settings into out and returns their validation.
    virtual ErrorValue getSetup(KorvaneDecoderSettings& out) const;
    // Counts of 0 or less are ignored.
    virtual void setNumCpus(int numCpus);

protected:
    KorvaneDecoderSettings mSettings;
    std::int32_t mNumCpus;
};

// Develops raw frames held in memory into 16-bit RGB images. The decoder builds its processing
// engine on its first setup (or first read) and keeps it until it is destroyed. One decoder serves
// one thread at a time; decoders are independent of each other.
//
// Copying copies the settings and the CPU count, never the engine: a copy builds its own on its
// first setup.
class KORVANE_API KorvaneImageDecoder : public KorvaneDecoder {
public:
    KorvaneImageDecoder();
    // Sets up with the settings; a refusal is not reported here (read validates again).
    explicit KorvaneImageDecoder(const KorvaneDecoderSettings& settings);
    KorvaneImageDecoder(const KorvaneImageDecoder& other);
    KorvaneImageDecoder& operator=(const KorvaneImageDecoder& other);
    ~KorvaneImageDecoder() override;

    ErrorValue setup(const KorvaneDecoderSettings& settings) override;
    void setNumCpus(int numCpus) override;

    // The size of the image read delivers for a frame of width x height with the stored settings.
    ErrorValue getFinalDimensions(int width, int height, int& outWidth, int& outHeight) const;

    // The frame's header only.
    ErrorValue read(RawImageMetadata& metadata, const void* buffer, std::uint64_t size);
    // The developed image, with the stored settings. An empty image is allocated planar; an image
    // that has a size must have exactly the size of the result.
    ErrorValue read(RgbImageData& image, const void* buffer, std::uint64_t size);
    // Both.
    ErrorValue read(RawImageMetadata& metadata, RgbImageData& image, const void* buffer, std::uint64_t size);

protected:
    // Creates the engine when there is none yet and starts it. An engine that fails to start is
    // deleted again, so that the next call tries afresh.
    ErrorValue initInternalHandler();

private:
    void deleteHandler();

    KorvanePrivate::VexaInternalImageHandler* mHandler;
};

// Develops raw frames stored in files.
class KORVANE_API KorvaneImageReader : public KorvaneImageDecoder {
public:
    KorvaneImageReader();
    KorvaneImageReader(const KorvaneImageReader& other);
    KorvaneImageReader& operator=(const KorvaneImageReader& other);
    ~KorvaneImageReader() override;

    // The header only.
    ErrorValue read(RawImageMetadata& metadata, const char* fileName);
    // Header and image; the decoder's settings are first taken over from the header.
    ErrorValue read(RawImageMetadata& metadata, RgbImageData& image, const char* fileName);
    // The image with the decoder's current settings.
    ErrorValue read(RgbImageData& image, const char* fileName);

    using KorvaneImageDecoder::read;
};

}  // namespace Korvane
