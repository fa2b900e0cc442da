// libFuzzer target for both header readers. Built with clang (-fsanitize=fuzzer,address,undefined).
//
// The buffer reader gets exactly 4096 heap bytes (ASan reports any read past them); the stream
// reader gets the raw input, of any length, through an in-memory file. Where the input holds a
// whole 4096-byte header both readers must agree on the result and the header.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "rawformat/FileHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[KorvanePrivate::kHeaderSizeV3]);
    std::memset(buffer.get(), 0, KorvanePrivate::kHeaderSizeV3);
    std::memcpy(buffer.get(), data, size < KorvanePrivate::kHeaderSizeV3 ? size : KorvanePrivate::kHeaderSizeV3);

    auto fromBuffer = std::make_unique<KorvaneMeta::VexaFileHeaderV3>();
    const Korvane::ErrorValue bufferResult = KorvanePrivate::readFileHeader(*fromBuffer, buffer.get());
    if (!bufferResult.isError() && fromBuffer->headerVersion() == 3 &&
        std::memcmp(fromBuffer->bytes(), buffer.get(), KorvanePrivate::kHeaderSizeV3) != 0) {
        __builtin_trap();  // a version-3 header must come back unchanged
    }
    if (bufferResult.isError() && bufferResult.getMsg()[0] == '\0') {
        __builtin_trap();  // every error says what went wrong
    }

    if (size == 0) {
        return 0;  // fmemopen refuses an empty buffer
    }
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (file == nullptr) {
        return 0;
    }
    auto fromStream = std::make_unique<KorvaneMeta::VexaFileHeaderV3>();
    const Korvane::ErrorValue streamResult = KorvanePrivate::readFileHeader(*fromStream, file);
    std::fclose(file);
    if (size >= KorvanePrivate::kHeaderSizeV3) {
        if (bufferResult.isError() != streamResult.isError()) {
            __builtin_trap();
        }
        if (std::memcmp(fromBuffer->bytes(), fromStream->bytes(), KorvanePrivate::kHeaderSizeV3) != 0) {
            __builtin_trap();
        }
    } else if (!streamResult.isError()) {
        __builtin_trap();  // a short stream is always an error
    }
    return 0;
}
