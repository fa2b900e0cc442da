// Header readers: a version-3 copy and a version-1 conversion, from memory and from a file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "rawformat/FileHeader.h"
#include "tools/framewriter/FrameWriter.h"

namespace {

// Makes a header of the wanted version with fixed contents, so that runs differ in the version
// only.
std::vector<std::uint8_t> headerOf(std::uint32_t version) {
    KorvaneTools::FrameSpec frameSpec;
    frameSpec.headerVersion = version;
    frameSpec.frameRate = 23;
    frameSpec.timeCode = KorvaneTools::makeTimeCode(1, 2, 3, 4);
    std::vector<std::uint8_t> h = KorvaneTools::makeHeader(frameSpec);
    // Fills up with zeros to 4096 bytes, so both versions hand the reader a buffer of equal size.
    h.resize(4096, 0);
    return h;
}

void BM_ReadHeaderFromBuffer(benchmark::State& state) {
    const std::vector<std::uint8_t> frame = headerOf(static_cast<std::uint32_t>(state.range(0)));
    KorvaneMeta::VexaFileHeaderV3 header;
    for (auto _ : state) {
        Korvane::ErrorValue e = KorvanePrivate::readFileHeader(header, frame.data());
        benchmark::DoNotOptimize(e);
        benchmark::DoNotOptimize(header);
    }
}
// The argument is the header version: 3 takes the copy, 1 the conversion.
BENCHMARK(BM_ReadHeaderFromBuffer)->Arg(3)->Arg(1);

void BM_ReadHeaderFromFile(benchmark::State& state) {
    const std::vector<std::uint8_t> frame = headerOf(static_cast<std::uint32_t>(state.range(0)));
    // A temporary file is opened for writing and reading and vanishes when it is closed.
    std::FILE* f = std::tmpfile();
    if (f == nullptr) {
        state.SkipWithError("no temporary file");
        return;
    }
    std::fwrite(frame.data(), 1, frame.size(), f);
    KorvaneMeta::VexaFileHeaderV3 header;
    for (auto _ : state) {
        // Each read moves the position, so every iteration must start over. The first rewind also
        // provides the repositioning C requires between writing and reading a stream.
        std::rewind(f);
        Korvane::ErrorValue e = KorvanePrivate::readFileHeader(header, f);
        benchmark::DoNotOptimize(e);
    }
    std::fclose(f);
}
BENCHMARK(BM_ReadHeaderFromFile)->Arg(3)->Arg(1);

}  // namespace
