#include "plugins/curves/generators/QLutGenerator.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "foundation/ErrorValue.h"

namespace {

const unsigned kEntries = 65536;

// One segment of the walk: its first and last 16-bit value, its step, its number of codes q, the
// ratio q / count and the first code (the sum of q over the segments before).
struct Segment {
    int64_t start;
    int64_t count;  // may be 0 or negative for points out of order: the segment is then empty
    uint64_t step;
    double ratio;
    int64_t base;
};

// Step of segment k: levels[k] when given, else 2^k. Steps beyond any segment length give 0 codes,
// so 2^k saturates instead of overflowing.
uint64_t stepOf(const std::vector<unsigned>& levels, size_t k) {
    if (k < levels.size()) return levels[k];
    return k < 40 ? (uint64_t(1) << k) : (uint64_t(1) << 40);
}

unsigned storedStep(uint64_t step) {
    return step > std::numeric_limits<unsigned>::max() ? std::numeric_limits<unsigned>::max()
                                                       : static_cast<unsigned>(step);
}

// Codes are taken modulo 65536.
inline unsigned short code16(int64_t code) { return static_cast<unsigned short>(uint64_t(code) & 0xFFFFu); }

}  // namespace

QLutGenerator::QLutGenerator() : lut(1, kEntries), compress(true) {}

QLutGenerator::~QLutGenerator() {}

void QLutGenerator::reset() {
    lut.clear();
    segmentOfEntry.assign(kEntries, 0);
    stepOfEntry.assign(kEntries, 0);
}

void QLutGenerator::setParameters(std::vector<unsigned> pointsIn, std::vector<unsigned> levelsIn, bool compressIn) {
    points = std::move(pointsIn);
    levels = std::move(levelsIn);
    compress = compressIn;
    reset();
}

void QLutGenerator::generate() {
    reset();
    for (size_t k = 0; k < points.size(); ++k) {
        if (points[k] > 65535) throw ErrorValue("invalid Q-Lut point %u (out of bounds)", points[k]);
        if (stepOf(levels, k) == 0) {
            throw ErrorValue("invalid Q-Lut step 0 for segment %u", static_cast<unsigned>(k));
        }
    }
    if (compress) {
        buildCompressing();
    } else {
        buildExpanding();
    }
}

void QLutGenerator::buildCompressing() {
    int64_t start = 0;
    int64_t base = 0;
    for (size_t k = 0; k < points.size(); ++k) {
        const int64_t count = int64_t(points[k]) - start + 1;
        const uint64_t step = stepOf(levels, k);
        // Integer division toward zero, with the sign of count.
        const int64_t q = count >= 0 ? int64_t(uint64_t(count) / step) : -int64_t(uint64_t(-count) / step);
        const double r = static_cast<double>(q) / static_cast<double>(count);
        for (int64_t j = 0; j < count; ++j) {
            const int64_t index = start + j;
            const int64_t code = static_cast<int64_t>(static_cast<double>(j) * r) + base;
            if (lut.set(0, static_cast<unsigned>(index), code16(code)) == 0) {
                segmentOfEntry[size_t(index)] = static_cast<unsigned>(k);
                stepOfEntry[size_t(index)] = storedStep(step);
            }
        }
        base += q;
        start = int64_t(points[k]) + 1;
    }
}

void QLutGenerator::buildExpanding() {
    int64_t start = 0;
    int64_t base = 0;
    for (size_t k = 0; k < points.size(); ++k) {
        const int64_t count = int64_t(points[k]) - start + 1;
        const uint64_t step = stepOf(levels, k);
        const int64_t q = count >= 0 ? int64_t(uint64_t(count) / step) : -int64_t(uint64_t(-count) / step);
        const double r = static_cast<double>(q) / static_cast<double>(count);
        int64_t j = 0;
        while (j < count) {
            const unsigned short c = code16(static_cast<int64_t>(static_cast<double>(j) * r) + base);
            uint64_t sum = 0;
            uint64_t num = 0;
            while (j < count && code16(static_cast<int64_t>(static_cast<double>(j) * r) + base) == c) {
                sum += uint64_t(start + j);
                ++num;
                ++j;
            }
            lut.set(0, c, static_cast<unsigned short>(sum / num));
            segmentOfEntry[c] = static_cast<unsigned>(k);
            stepOfEntry[c] = storedStep(step);
        }
        base += q;
        start = int64_t(points[k]) + 1;
    }
}

std::vector<unsigned> parseQLutParameter(const std::string& text, bool& dump) {
    dump = false;
    std::vector<unsigned> result;
    std::string rest = text;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        std::string token;
        if (comma == std::string::npos) {
            token = rest;
            rest.clear();
        } else {
            token = rest.substr(0, comma);
            rest = rest.substr(comma + 1);
        }
        if (token.empty()) continue;
        if (token == "dump") {
            dump = true;
            continue;
        }
        const char* begin = token.c_str();
        char* end = nullptr;
        const unsigned long value = std::strtoul(begin, &end, 10);
        // The whole token must be the number (an embedded NUL character counts as left over).
        if (end == begin || end != begin + token.size()) {
            throw ErrorValue("invalid Q-Lut parameter string '%s' ('%s' is not an integer)", text.c_str(),
                             token.c_str());
        }
        if (value > 65535) {
            throw ErrorValue("invalid Q-Lut parameter string '%s' ('%s' out of bounds)", text.c_str(), token.c_str());
        }
        result.push_back(static_cast<unsigned>(value));
    }
    return result;
}
