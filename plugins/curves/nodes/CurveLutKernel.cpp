#include "plugins/curves/nodes/CurveLutKernel.h"

#include <cstring>

// The 64-bit processor's baseline instructions (SSE2, on every x86-64 processor) serve the
// full-depth loop; elsewhere it is plain C++.
#include "imagelib/LutLookUp.h"

namespace curves {

namespace {

// Eight samples are read, then their eight entries, and the eight results are stored at once: the
// loads of a group do not wait for its stores, and in place every sample is read before it is
// overwritten. The compiler builds the group's 16-byte store from the entries in registers, which
// takes fewer instructions per sample than a store (or a shift and an or) per entry.
// How far ahead of the samples being read their lines are asked for, in samples, where the rows
// come from memory: the processor's own prefetch leaves a good part of the reads waiting there.
constexpr int kPrefetchAhead = 1024;
// Samples per cache line.
constexpr int kLineSamples = 32;

// Asks for the line kPrefetchAhead samples after column c of the row src, or, past its end, of the
// row next (null: none).
inline void prefetchAhead(const std::uint16_t* src, const std::uint16_t* next, int c, int cols) {
    const int ahead = c + kPrefetchAhead;
    if (ahead < cols)
        __builtin_prefetch(src + ahead);
    else if (next != nullptr)
        __builtin_prefetch(next + (ahead - cols));
}

// next: the following row of the same plane when the call reads it too, null otherwise: its start is
// asked for while the end of this row is read. Rows of other calls are not asked for.
template <bool Shifted, bool Prefetch>
void applyRow(const std::uint16_t* src, const std::uint16_t* next, std::uint16_t* dst, int cols,
              const std::uint16_t* table, unsigned shift) {
    constexpr int kGroup = 8;
    int c = 0;
    for (; c + kGroup <= cols; c += kGroup) {
        if (Prefetch && c % kLineSamples == 0) prefetchAhead(src, next, c, cols);
#ifdef ORVIK_LUT_LOOKUP_EIGHT
        if (!Shifted) {
            Orvik::lookUpEight(src + c, dst + c, table);
            continue;
        }
#endif
        unsigned s[kGroup];
        for (int i = 0; i < kGroup; ++i) s[i] = Shifted ? unsigned(src[c + i]) >> shift : src[c + i];
        std::uint16_t d[kGroup];
        for (int i = 0; i < kGroup; ++i) d[i] = table[s[i]];
        std::memcpy(dst + c, d, sizeof d);
    }
    for (; c < cols; ++c) dst[c] = table[Shifted ? unsigned(src[c]) >> shift : src[c]];
}

// As applyRow, with the entry of each sample's cell: a group starts on an even column, so its
// samples alternate between the row's even and odd column tables. A group whose samples all lie
// below the limit (one test of its 16 bytes as two words) takes them straight; otherwise each of its
// samples at or above the limit takes the fallback.
template <bool Shifted, bool Prefetch>
void applyCellRow(const std::uint16_t* src, const std::uint16_t* next, std::uint16_t* dst, int cols,
                  const CellTables& tables, int rowParity) {
    constexpr int kGroup = 8;
    const std::uint16_t* const even = tables.cells[rowParity][0];
    const std::uint16_t* const odd = tables.cells[rowParity][1];
    const unsigned shift = Shifted ? tables.shift : 0;
    const unsigned limit = tables.limit;
    // Bits a sample below the limit has clear, in each 16-bit lane of a word.
    const std::uint64_t high = (~((std::uint64_t(limit) << shift) - 1) & 0xFFFFu) * 0x0001000100010001ull;
    const auto slow = [&](unsigned sample, int c) -> std::uint16_t {
        const unsigned index = sample >> shift;
        if (index < limit) return (c & 1) != 0 ? odd[index] : even[index];
        return tables.fallback(tables.context, index, rowParity, c & 1);
    };
    int c = 0;
    for (; c + kGroup <= cols; c += kGroup) {
        if (Prefetch && c % kLineSamples == 0) prefetchAhead(src, next, c, cols);
        std::uint64_t words[2];
        std::memcpy(words, src + c, sizeof words);
        std::uint16_t d[kGroup];
        if (((words[0] | words[1]) & high) == 0) {
            for (int i = 0; i < kGroup; i += 2) {
                d[i] = even[unsigned(src[c + i]) >> shift];
                d[i + 1] = odd[unsigned(src[c + i + 1]) >> shift];
            }
            std::memcpy(dst + c, d, sizeof d);
        } else {
            for (int i = 0; i < kGroup; ++i) dst[c + i] = slow(src[c + i], c + i);
        }
    }
    for (; c < cols; ++c) dst[c] = slow(src[c], c);
}

template <bool Shifted, bool Prefetch>
void applyCellRows(const Orvik::matrix<unsigned short>& src, Orvik::matrix<unsigned short>& dst,
                   const CellTables& tables, int firstRow, int endRow) {
    for (int r = firstRow; r < endRow; ++r) {
        const std::uint16_t* next = Prefetch && r + 1 < endRow ? src.row(r + 1) : nullptr;
        applyCellRow<Shifted, Prefetch>(src.row(r), next, dst.row(r), src.cols(), tables, r & 1);
    }
}

template <bool Shifted, bool Prefetch>
void applyRows(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, const std::uint16_t* table,
               unsigned shift, int firstRow, int endRow) {
    const int cols = in.width();
    for (int p = 0; p < in.numPlanes(); ++p) {
        const Orvik::matrix<unsigned short>& src = in[p];
        Orvik::matrix<unsigned short>& dst = out[p];
        for (int r = firstRow; r < endRow; ++r) {
            const std::uint16_t* next = Prefetch && r + 1 < endRow ? src.row(r + 1) : nullptr;
            applyRow<Shifted, Prefetch>(src.row(r), next, dst.row(r), cols, table, shift);
        }
    }
}

}  // namespace

void applyCurveTable(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, const std::uint16_t* table,
                     unsigned shift, int firstRow, int endRow, bool fromMemory) {
    if (firstRow < 0) firstRow = 0;
    if (endRow > in.height()) endRow = in.height();
    if (firstRow >= endRow) return;
    // Chosen once per call: the full-depth table (the usual case) has no shift in its inner loop, and
    // rows in the cache are not asked for.
    if (shift == 0) {
        if (fromMemory)
            applyRows<false, true>(in, out, table, 0, firstRow, endRow);
        else
            applyRows<false, false>(in, out, table, 0, firstRow, endRow);
    } else {
        if (fromMemory)
            applyRows<true, true>(in, out, table, shift, firstRow, endRow);
        else
            applyRows<true, false>(in, out, table, shift, firstRow, endRow);
    }
}

void applyCellTables(const Orvik::matrix<unsigned short>& in, Orvik::matrix<unsigned short>& out,
                     const CellTables& tables, int firstRow, int endRow, bool fromMemory) {
    if (firstRow < 0) firstRow = 0;
    if (endRow > in.rows()) endRow = in.rows();
    if (firstRow >= endRow) return;
    if (tables.shift == 0) {
        if (fromMemory)
            applyCellRows<false, true>(in, out, tables, firstRow, endRow);
        else
            applyCellRows<false, false>(in, out, tables, firstRow, endRow);
    } else {
        if (fromMemory)
            applyCellRows<true, true>(in, out, tables, firstRow, endRow);
        else
            applyCellRows<true, false>(in, out, tables, firstRow, endRow);
    }
}

bool findBlockLinear(const std::uint16_t* table, BlockLinearTable& form) {
    for (unsigned b = 0; b < 128; ++b) {
        const std::uint16_t* block = table + 512 * b;
        const std::uint16_t base = block[0];
        const std::uint16_t step = static_cast<std::uint16_t>(block[1] - base);
        for (unsigned j = 0; j < 512; ++j) {
            if (block[j] != static_cast<std::uint16_t>(base + j * step)) return false;
        }
        form.base[b] = base;
        form.step[b] = step;
    }
    return true;
}

}  // namespace curves
