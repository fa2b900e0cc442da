#pragma once

#include <cstddef>

namespace KorvanePrivate {

// Kernels that expand groups of packed 12-bit samples: each group of 12 bytes (three little-endian
// 32-bit words w0, w1, w2) becomes eight 16-bit samples p0..p7 (16 bytes, little-endian, upper
// 4 bits zero). With M = w0 * 2^64 + w1 * 2^32 + w2, the pairs (p0,p1), (p2,p3), (p4,p5), (p6,p7)
// are the 24-bit fields of M from the top, the first sample of a pair in the lower 12 bits.
// In bytes b0..b11 of the group (b0 = lowest byte of w0), with lo/hi the bytes of a 16-bit value:
//   p0 = (b1 | b2 << 8) & 0xFFF     p1 = (b2 | b3 << 8) >> 4
//   p2 = (b6 | b7 << 8) & 0xFFF     p3 = (b7 | b0 << 8) >> 4
//   p4 = (b11 | b4 << 8) & 0xFFF    p5 = (b4 | b5 << 8) >> 4
//   p6 = (b8 | b9 << 8) & 0xFFF     p7 = (b9 | b10 << 8) >> 4
//
// Source and target need no alignment: every load and store goes through memcpy or unaligned SIMD
// loads and stores. The kernels read exactly groups * 12 bytes and write groups * 16 bytes.
using Unpack12BitKernel = void (*)(const void* source, void* target, std::size_t groups);

void unpack12BitGroupsScalar(const void* source, void* target, std::size_t groups);
// Only to be called when the processor has the instructions (cpuHasSsse3 / cpuHasAvx2).
void unpack12BitGroupsSsse3(const void* source, void* target, std::size_t groups);
void unpack12BitGroupsAvx2(const void* source, void* target, std::size_t groups);

// What the processor offers and SIMD is not turned off for (foundation/platform/CpuFeatures.h).
bool cpuHasSsse3();
bool cpuHasAvx2();

// The fastest kernel this processor runs, chosen once on first use.
Unpack12BitKernel bestUnpack12BitKernel();
const char* bestUnpack12BitKernelName();

}  // namespace KorvanePrivate
