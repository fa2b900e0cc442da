// libFuzzer target for the image decoder's read from a buffer: the input is the whole frame, header
// and data, as a host would hand it over. Built with clang (-fsanitize=fuzzer,address,undefined)
// around the library code of the build.
//
// The input is copied into a heap block of exactly its size, so that ASan reports any read past the
// frame. Every read must either succeed with the image size that getFinalDimensions gives or fail
// with a message; one decoder serves all inputs, as a host would use it.
#include <cstdint>
#include <cstring>
#include <memory>

#include <korvane/Korvane.h>

namespace {

Korvane::KorvaneImageDecoder& decoder() {
    static Korvane::KorvaneImageDecoder* d = [] {
        auto* created = new Korvane::KorvaneImageDecoder();
        Korvane::KorvaneDecoderSettings s;
        s.setDownsamplingSetting(1.5, 1.0, 100);
        created->setNumCpus(2);
        created->setup(s);
        return created;
    }();
    return *d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Frames above 1 MB only repeat what smaller ones show, at a much lower rate.
    if (size > (1u << 20)) return 0;
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(buffer.get(), data, size);

    Korvane::RawImageMetadata meta;
    Korvane::RgbImageData image;
    const Korvane::ErrorValue err = decoder().read(meta, image, buffer.get(), size);
    if (err.isError()) {
        if (err.getMsg()[0] == '\0') __builtin_trap();  // every error says what went wrong
        return 0;
    }
    int w = 0, h = 0;
    const KorvaneMeta::VexaFileHeaderV3& header = meta.vexaFileHeader();
    if (decoder().getFinalDimensions(static_cast<int>(header.imageWidth()), static_cast<int>(header.imageHeight()), w, h)
            .isError())
        __builtin_trap();
    if (image.width() != w || image.height() != h) __builtin_trap();
    return 0;
}
