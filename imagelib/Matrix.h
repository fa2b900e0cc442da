#pragma once
// Orvik::matrix<T>: one image plane (or a table of doubles) over a shared memory block.
//
// A matrix never owns memory directly: it holds a shared reference to a MatrixMemDescriptor, which
// owns the block (or records a caller's buffer). Copies and views share the descriptor, so the block
// lives as long as any matrix refers to it. Element (r, c) lives at
//     viewData + bps * r + c * sizeof(T)
// and the size every operation reads is (rows, cols) of the view area.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/make_shared.hpp>

#include "foundation/ErrorValue.h"
#include "foundation/MemoryManager.h"
#include "imagelib/AOI.h"
#include "imagelib/ImgAlignment.h"
#include "imagelib/MemDescriptor.h"

namespace Orvik {

namespace detail {
// Lines of the matrix code go through the matrix source file's own logger object.
void logMatrixError(const std::string& text);
} // namespace detail

// Layout of a matrix in memory: columns, rows, bytes of padding behind each row, first element.
template <typename T>
struct MatrixLayout {
    int32_t width = 0;
    int32_t height = 0;
    int32_t padding = 0;
    T* data = nullptr;
};

// A caller's buffer for matrix<T>::map(rows, cols, buffer): never freed by the matrix.
struct MatrixBuffer {
    void* pointer = nullptr;
    uint64_t size = 0;     // bytes
    int32_t padding = 0;   // bytes behind each row
};

template <typename T>
class matrix {
public:
    using Allocator = Vexa::Memory::MemAllocator;

    // Empty matrix: every field zero, no descriptor.
    matrix() noexcept = default;
    // Shares src's descriptor; the copy is a plain matrix over src's view.
    matrix(const matrix& src) noexcept;
    matrix& operator=(const matrix& src) noexcept;
    // Allocates when rows >= 1 and cols >= 1; smaller sizes leave the matrix empty without error.
    matrix(int32_t rows, int32_t cols, ImgAlignment alignment, const Allocator& allocator);
    virtual ~matrix();

    // Drops the descriptor reference and zeroes both layouts, bps and the view area.
    virtual void release() noexcept;

    // Allocates a rows x cols matrix laid out by the alignment record; throws ErrorValue.
    void initialize(int32_t rows, int32_t cols, ImgAlignment alignment, const Allocator& allocator);

    // Re-allocates when the size differs from the memory layout; returns the error instead of throwing.
    ErrorValue resize(int32_t rows, int32_t cols, ImgAlignment alignment, const Allocator& allocator);
    // Throwing form: the error gets "called by <unit>:<line>" in front.
    void resize(int32_t rows, int32_t cols, ImgAlignment alignment, const Allocator& allocator, const char* unit,
                int line);

    // Views: each returns true or throws ErrorValue.
    bool map(const matrix& src, const AOI& aoi);
    bool map(const matrix& src);
    bool map(int32_t rows, int32_t cols, const MatrixBuffer& buffer);

    // Sets every element of the view area; row padding is not touched.
    void fill(T value);
    void clear();
    // Every element becomes element * factor, truncated to the element type (wraps modulo 65536 for 16 bits).
    void multiply(uint16_t factor);
    // Copies src into this matrix with its top-left element at (row, col), clipped to this matrix.
    void paste(const matrix& src, int32_t row, int32_t col);
    // rows() pointers, entry i = data() + bps() * i.
    std::unique_ptr<T*[]> rowPointers() const;

    int32_t rows() const { return m_rows; }
    int32_t cols() const { return m_cols; }
    int32_t bps() const { return m_bps; }
    int32_t padding() const { return m_view.padding; }
    T* data() { return m_view.data; }
    const T* data() const { return m_view.data; }
    T* row(int32_t r) { return rowAt(m_view.data, r); }
    const T* row(int32_t r) const { return rowAt(m_view.data, r); }
    T& operator()(int32_t r, int32_t c) { return row(r)[c]; }
    const T& operator()(int32_t r, int32_t c) const { return row(r)[c]; }
    bool isEmpty() const { return m_rows < 1 || m_cols < 1; }

    // True when the view area differs from the memory layout.
    bool hasAOI() const;
    const MatrixLayout<T>& memLayout() const { return m_mem; }
    const MatrixLayout<T>& viewLayout() const { return m_view; }
    const boost::shared_ptr<MatrixMemDescriptor>& memDescriptor() const { return m_memDesc; }

private:
    T* rowAt(T* base, int32_t r) const {
        return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(base) + static_cast<ptrdiff_t>(m_bps) * r);
    }
    void setPlain(int32_t rows, int32_t cols, int32_t padding, T* data, int32_t bps) noexcept;
    void zeroFields() noexcept;

    MatrixLayout<T> m_mem;
    MatrixLayout<T> m_view;
    int32_t m_bps = 0;
    int32_t m_row0 = 0;
    int32_t m_rows = 0;
    int32_t m_col0 = 0;
    int32_t m_cols = 0;
    boost::shared_ptr<MatrixMemDescriptor> m_memDesc;
};

// Copies the elements of src into dst (same size); overlapping views of one block are copied as if
// through an intermediate buffer. Throws ErrorValue when the sizes differ.
template <typename T>
void matcopy(matrix<T>& dst, const matrix<T>& src);

// ---------------------------------------------------------------------------------------------------------

template <typename T>
matrix<T>::matrix(const matrix& src) noexcept {
    setPlain(src.m_rows, src.m_cols, src.m_view.padding, src.m_view.data, src.m_bps);
    m_memDesc = src.m_memDesc;
}

template <typename T>
matrix<T>& matrix<T>::operator=(const matrix& src) noexcept {
    if (this != &src) {
        boost::shared_ptr<MatrixMemDescriptor> keep = src.m_memDesc;
        setPlain(src.m_rows, src.m_cols, src.m_view.padding, src.m_view.data, src.m_bps);
        m_memDesc.swap(keep);
    }
    return *this;
}

template <typename T>
matrix<T>::matrix(int32_t rows, int32_t cols, ImgAlignment alignment, const Allocator& allocator) {
    if (rows >= 1 && cols >= 1)
        initialize(rows, cols, alignment, allocator);
}

template <typename T>
matrix<T>::~matrix() {
    matrix<T>::release();
}

template <typename T>
void matrix<T>::release() noexcept {
    m_memDesc.reset();
    zeroFields();
}

template <typename T>
void matrix<T>::zeroFields() noexcept {
    m_mem = MatrixLayout<T>();
    m_view = MatrixLayout<T>();
    m_bps = 0;
    m_row0 = m_rows = m_col0 = m_cols = 0;
}

template <typename T>
void matrix<T>::setPlain(int32_t rows, int32_t cols, int32_t padding, T* data, int32_t bps) noexcept {
    m_mem.width = cols;
    m_mem.height = rows;
    m_mem.padding = padding;
    m_mem.data = data;
    m_view = m_mem;
    m_bps = bps;
    m_row0 = 0;
    m_rows = rows;
    m_col0 = 0;
    m_cols = cols;
}

template <typename T>
bool matrix<T>::hasAOI() const {
    if ((m_cols >= 1 && m_rows > 0) || (m_mem.width >= 1 && m_mem.height >= 1))
        return m_row0 != 0 || m_col0 != 0 || m_cols != m_mem.width || m_rows != m_mem.height;
    return false;
}

template <typename T>
void matrix<T>::initialize(int32_t rows, int32_t cols, ImgAlignment alignment, const Allocator& allocator) {
    // A temporary record is handed over without the copy that validates it: check it as a copy would.
    alignment.validate();
    const int64_t s = static_cast<int64_t>(sizeof(T));
    try {
        if (rows < 1 || cols < 1)
            throw ErrorValue("called with invalid image size %ldx%ld", static_cast<long>(cols), static_cast<long>(rows));

        // Sizes are worked out in 64 bits: a row or block size that does not fit is refused below rather
        // than wrapped into a too small allocation.
        const int64_t rowBytes = static_cast<int64_t>(cols) * s;
        const int64_t minPad = (static_cast<int64_t>(alignment.scanlinepad) + s - 1) / s * s;
        const int64_t lineStart = alignment.scanlinestart < 1 ? 1 : alignment.scanlinestart;
        const int64_t rem = rowBytes % lineStart;
        // The remainder itself is added before rounding (100 16-bit columns: 208 bytes, 101: 224).
        const int64_t bps = (lineStart + std::max(rem, minPad) + rowBytes - 1) & (-lineStart);
        if (bps > std::numeric_limits<int32_t>::max())
            throw ErrorValue("allocating matrix of size %ldx%ld failed", static_cast<long>(cols), static_cast<long>(rows));
        if (bps % s != 0)
            throw ErrorValue("bps is not a multiple of pixel size (bps=%ld, sizeof(T)=%d", static_cast<long>(bps),
                             static_cast<int>(s));
        const int64_t padding = bps - rowBytes;

        const int64_t lm = alignment.linesmultiple < 1 ? 1 : alignment.linesmultiple;
        // At least one whole granule is always added; negative extra lines never give fewer rows than asked.
        const int64_t allocRows = std::max<int64_t>(rows - rows % lm + lm + alignment.extralines, rows);
        uint64_t bytes = 0;
        if (__builtin_mul_overflow(static_cast<uint64_t>(allocRows), static_cast<uint64_t>(bps), &bytes) ||
            __builtin_add_overflow(bytes, static_cast<uint64_t>(alignment.imagestart) - 1, &bytes) ||
            bytes > static_cast<uint64_t>(std::numeric_limits<ptrdiff_t>::max()))
            throw ErrorValue("allocating matrix of size %ldx%ld failed", static_cast<long>(cols), static_cast<long>(rows));

        boost::shared_ptr<MatrixMemDescriptor> desc;
        try {
            desc = boost::make_shared<MatrixMemDescriptor>(bytes, allocator);
        } catch (const std::bad_alloc&) {
            throw ErrorValue("allocating matrix of size %ldx%ld failed", static_cast<long>(cols), static_cast<long>(rows));
        }
        m_memDesc.swap(desc);
        desc.reset();
        if (m_memDesc->block() == nullptr)
            throw ErrorValue("allocating matrix of size %ldx%ld failed", static_cast<long>(cols), static_cast<long>(rows));

        const uintptr_t start = reinterpret_cast<uintptr_t>(m_memDesc->block());
        const uintptr_t align = static_cast<uintptr_t>(alignment.imagestart < 1 ? 1 : alignment.imagestart);
        T* data = reinterpret_cast<T*>((start + align - 1) / align * align);

        setPlain(rows, cols, static_cast<int32_t>(padding), data, static_cast<int32_t>(bps));
        m_memDesc->setLayout(data, m_bps, rows, cols, static_cast<uint64_t>(s));
    } catch (ErrorValue& e) {
        // A failed matrix is left empty; it holds no block.
        release();
        e.prependMsg("Failed to initialize matrix of size %ldx%ld (alignment=%s,allocator=%s)",
                     static_cast<long>(cols), static_cast<long>(rows), alignment.toString().c_str(),
                     allocator.name().c_str());
        detail::logMatrixError("IlvanIP::matrix<T>::initialize() : " + e.getMsg());
        throw;
    }
}

template <typename T>
ErrorValue matrix<T>::resize(int32_t rows, int32_t cols, ImgAlignment alignment, const Allocator& allocator) {
    try {
        if (hasAOI())
            return ErrorValue("can't adjust matrix size while AOI is set");
        if (cols != m_mem.width || rows != m_mem.height) {
            release();
            if (rows >= 1 && cols >= 1)
                initialize(rows, cols, alignment, allocator);
        }
    } catch (const ErrorValue& e) {
        return e;
    }
    return ErrorValue();
}

template <typename T>
void matrix<T>::resize(int32_t rows, int32_t cols, ImgAlignment alignment, const Allocator& allocator, const char* unit,
                       int line) {
    ErrorValue err = resize(rows, cols, alignment, allocator);
    if (err.isError()) {
        err.prependMsg("called by %s:%d", unit, line);
        throw err;
    }
}

template <typename T>
bool matrix<T>::map(const matrix& src, const AOI& aoi) {
    // Taken before release so that a matrix can be mapped on an area of itself.
    const matrix source(src);
    release();
    const bool inside = aoi.cols > 0 && aoi.rows > 0 && source.m_cols > 0 && source.m_rows > 0 && aoi.col0 >= 0 &&
                        static_cast<int64_t>(aoi.col0) + aoi.cols - 1 <= static_cast<int64_t>(source.m_cols) - 1 &&
                        aoi.row0 >= 0 &&
                        static_cast<int64_t>(aoi.row0) + aoi.rows - 1 <= static_cast<int64_t>(source.m_rows) - 1;
    if (!inside)
        throw ErrorValue("map: AOI %s is empty or outside of matrix of size %ldx%ld", aoi.toString().c_str(),
                         static_cast<long>(source.m_cols), static_cast<long>(source.m_rows));
    const int32_t padding =
        source.m_view.padding + (source.m_view.width - aoi.cols) * static_cast<int32_t>(sizeof(T));
    T* data = source.rowAt(source.m_view.data, aoi.row0) + aoi.col0;
    setPlain(aoi.rows, aoi.cols, padding, data, padding + aoi.cols * static_cast<int32_t>(sizeof(T)));
    m_memDesc = source.m_memDesc;
    return true;
}

template <typename T>
bool matrix<T>::map(const matrix& src) {
    const matrix source(src);
    release();
    setPlain(source.m_rows, source.m_cols, source.m_view.padding, source.m_view.data, source.m_bps);
    m_memDesc = source.m_memDesc;
    return true;
}

template <typename T>
bool matrix<T>::map(int32_t rows, int32_t cols, const MatrixBuffer& buffer) {
    release();
    const int64_t s = static_cast<int64_t>(sizeof(T));
    const int64_t bps = static_cast<int64_t>(buffer.padding) + static_cast<int64_t>(cols) * s;
    // A negative size or padding would place rows outside the buffer.
    if (rows < 0 || cols < 0 || buffer.padding < 0 || bps > std::numeric_limits<int32_t>::max())
        throw ErrorValue("Orvik::matrix<T>::map : failed, invalid size (rows=%d,cols=%d,padding=%d)",
                         static_cast<int>(rows), static_cast<int>(cols), static_cast<int>(buffer.padding));
    const uint64_t needed = static_cast<uint64_t>(bps) * static_cast<uint64_t>(rows);
    if (needed > buffer.size)
        throw ErrorValue("Orvik::matrix<T>::map : failed, since buffer is to small (imgsize=%llu,bufsize=%llu)",
                         static_cast<unsigned long long>(needed), static_cast<unsigned long long>(buffer.size));
    try {
        m_memDesc = boost::make_shared<MatrixMemDescriptor>(buffer.pointer, buffer.size);
    } catch (const std::bad_alloc&) {
        release();
        throw ErrorValue("creating of mapping memory descriptor failed");
    }
    T* data = static_cast<T*>(buffer.pointer);
    setPlain(rows, cols, buffer.padding, data, static_cast<int32_t>(bps));
    m_memDesc->setLayout(data, m_bps, rows, cols, static_cast<uint64_t>(s));
    return true;
}

template <typename T>
void matrix<T>::clear() {
    if (m_rows < 1 || m_cols < 1)
        return;
    const size_t rowBytes = static_cast<size_t>(m_cols) * sizeof(T);
    if (static_cast<size_t>(m_bps) == rowBytes) {
        std::memset(m_view.data, 0, rowBytes * static_cast<size_t>(m_rows));
        return;
    }
    for (int32_t r = 0; r < m_rows; ++r)
        std::memset(row(r), 0, rowBytes);
}

template <typename T>
void matrix<T>::fill(T value) {
    if (value == T(0)) {
        clear();
        return;
    }
    if (m_rows < 1 || m_cols < 1)
        return;
    const size_t rowBytes = static_cast<size_t>(m_cols) * sizeof(T);
    if (static_cast<size_t>(m_bps) == rowBytes) {
        std::fill_n(m_view.data, static_cast<size_t>(m_cols) * static_cast<size_t>(m_rows), value);
        return;
    }
    for (int32_t r = 0; r < m_rows; ++r)
        std::fill_n(row(r), m_cols, value);
}

template <typename T>
void matrix<T>::multiply(uint16_t factor) {
    // Integer elements multiply in 64-bit unsigned arithmetic: 16-bit operands would be promoted to int,
    // whose product of two large values overflows.
    using Wide = typename std::conditional<std::is_integral<T>::value, uint64_t, T>::type;
    for (int32_t r = 0; r < m_rows; ++r) {
        T* p = row(r);
        for (int32_t c = 0; c < m_cols; ++c)
            p[c] = static_cast<T>(static_cast<Wide>(p[c]) * static_cast<Wide>(factor));
    }
}

template <typename T>
void matrix<T>::paste(const matrix& src, int32_t row_, int32_t col_) {
    // Target range clipped to this matrix; the source is read from the matching offset, so a negative
    // offset cuts off the source's first rows or columns.
    const int64_t r0 = std::max<int64_t>(row_, 0);
    const int64_t r1 = std::min<int64_t>(static_cast<int64_t>(row_) + src.m_rows, m_rows);
    const int64_t c0 = std::max<int64_t>(col_, 0);
    const int64_t c1 = std::min<int64_t>(static_cast<int64_t>(col_) + src.m_cols, m_cols);
    if (r1 <= r0 || c1 <= c0)
        return;
    const size_t bytes = static_cast<size_t>(c1 - c0) * sizeof(T);
    for (int64_t r = r0; r < r1; ++r) {
        const T* s = src.row(static_cast<int32_t>(r - row_)) + (c0 - col_);
        std::memmove(row(static_cast<int32_t>(r)) + c0, s, bytes);
    }
}

template <typename T>
std::unique_ptr<T*[]> matrix<T>::rowPointers() const {
    const int32_t n = std::max(m_rows, 0);
    std::unique_ptr<T*[]> out(new T*[static_cast<size_t>(n)]);
    for (int32_t i = 0; i < n; ++i)
        out[static_cast<size_t>(i)] = rowAt(m_view.data, i);
    return out;
}

template <typename T>
void matcopy(matrix<T>& dst, const matrix<T>& src) {
    if (dst.rows() != src.rows() || dst.cols() != src.cols())
        throw ErrorValue("%s: matrices differ in size: [%ld][%ld] != [%ld][%ld]", "matcopy", static_cast<long>(dst.rows()),
                         static_cast<long>(dst.cols()), static_cast<long>(src.rows()), static_cast<long>(src.cols()));
    if (dst.viewLayout().data == src.viewLayout().data && dst.viewLayout().padding == src.viewLayout().padding)
        return;
    const int32_t rows = src.rows();
    if (rows < 1 || src.cols() < 1)
        return;
    const size_t rowBytes = static_cast<size_t>(src.cols()) * sizeof(T);
    const size_t dstBps = static_cast<size_t>(dst.bps());
    const size_t srcBps = static_cast<size_t>(src.bps());
    unsigned char* d = reinterpret_cast<unsigned char*>(dst.data());
    const unsigned char* s = reinterpret_cast<const unsigned char*>(src.data());
    const size_t lastRow = static_cast<size_t>(rows - 1);
    const uintptr_t dBegin = reinterpret_cast<uintptr_t>(d), dEnd = dBegin + dstBps * lastRow + rowBytes;
    const uintptr_t sBegin = reinterpret_cast<uintptr_t>(s), sEnd = sBegin + srcBps * lastRow + rowBytes;

    if (dBegin >= sEnd || sBegin >= dEnd) {
        if (dstBps == rowBytes && srcBps == rowBytes) {
            std::memcpy(d, s, rowBytes * static_cast<size_t>(rows));
            return;
        }
        for (size_t r = 0; r <= lastRow; ++r)
            std::memcpy(d + dstBps * r, s + srcBps * r, rowBytes);
        return;
    }
    if (dstBps == srcBps) {
        // Same row stride: a row written never lies over a source row still to be read when the rows
        // are taken in the direction of the shift.
        if (dBegin > sBegin) {
            for (size_t r = lastRow + 1; r-- > 0;)
                std::memmove(d + dstBps * r, s + srcBps * r, rowBytes);
        } else {
            for (size_t r = 0; r <= lastRow; ++r)
                std::memmove(d + dstBps * r, s + srcBps * r, rowBytes);
        }
        return;
    }
    // Overlapping views with different strides: go through a packed copy of the source.
    std::vector<unsigned char> tmp(rowBytes * static_cast<size_t>(rows));
    for (size_t r = 0; r <= lastRow; ++r)
        std::memcpy(tmp.data() + rowBytes * r, s + srcBps * r, rowBytes);
    for (size_t r = 0; r <= lastRow; ++r)
        std::memcpy(d + dstBps * r, tmp.data() + rowBytes * r, rowBytes);
}

extern template class matrix<unsigned short>;
extern template class matrix<unsigned int>;
extern template class matrix<double>;
extern template void matcopy<unsigned short>(matrix<unsigned short>&, const matrix<unsigned short>&);
extern template void matcopy<unsigned int>(matrix<unsigned int>&, const matrix<unsigned int>&);
extern template void matcopy<double>(matrix<double>&, const matrix<double>&);

} // namespace Orvik
