#pragma once
// What the front end's benchmarks share: the synthetic frames (made once per size), the core
// count, and the process's memory figures.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "tools/decode/SyntheticScene.h"
#include "tools/framewriter/FrameWriter.h"

namespace KorvaneBench {

inline int allCores() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

// A raw frame (4096-byte header, 12-bit packed samples) of the synthetic scene, kept for the
// process's lifetime.
inline const std::vector<std::uint8_t>& frame(int width, int height) {
    static std::map<std::pair<int, int>, std::vector<std::uint8_t>> frames;
    std::vector<std::uint8_t>& f = frames[{width, height}];
    if (f.empty()) {
        KorvaneTools::FrameSpec desc;
        desc.width = static_cast<std::uint32_t>(width);
        desc.height = static_cast<std::uint32_t>(height);
        f = KorvaneTools::makeFrame(desc, KorvaneTools::makeScene(desc.width, desc.height));
    }
    return f;
}

inline double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

// The process's peak resident size so far.
inline double peakMegabytes() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024.0 / 1e6;  // KiB on Linux
}

// Minor page faults of the process so far (pages touched for the first time, or again after the
// system took them back).
inline long minorFaults() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Bytes the C heap has handed out and not had back (small blocks and mapped ones).
inline double heapInUseMegabytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / 1e6;
}

}  // namespace KorvaneBench
