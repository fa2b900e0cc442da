/*
 * Checks the matrix type's geometry, ownership and element operations. Geometry tests compare row
 * stride, padding and requested bytes with worked figures. Ownership tests count allocations and
 * frees through a recording allocator while copies and views share one block. Several element
 * tests fill a matrix with values that encode their position, run map, paste or matcopy, and
 * compare the result with the position it came from. An AOI is given as first row, row count,
 * first column, column count, while sizes printed like 100x20 put columns first.
 */
#include "imagelib/Matrix.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "imagelib/ImgTestSupport.h"

using Orvik::AOI;
using Orvik::ImgAlignment;
using Orvik::matrix;
using Orvik::MatrixBuffer;
using U16 = matrix<unsigned short>;

namespace {

const Vexa::Memory::StandardMemAllocator kHeap;

// Element value that names its position.
unsigned short tag(int r, int c) { return static_cast<unsigned short>(r * 256 + c); }

// For example, element (5, 7) holds 5 * 256 + 7 = 1287. Values stay distinct as long as there are
// at most 256 rows and 256 columns, so bigger matrices would need another pattern.
void fillTags(U16& m) {
    for (int r = 0; r < m.rows(); ++r)
        for (int c = 0; c < m.cols(); ++c)
            m(r, c) = tag(r, c);
}

} // namespace

TEST(Matrix, EmptyAndSizedConstruction) {
    const U16 empty;
    EXPECT_EQ(empty.rows(), 0);
    EXPECT_EQ(empty.cols(), 0);
    EXPECT_EQ(empty.bps(), 0);
    EXPECT_EQ(empty.data(), nullptr);
    EXPECT_FALSE(empty.memDescriptor());

    // Sizes below 1 leave the matrix empty without error.
    const U16 noRows(0, 5, ImgAlignment(), kHeap);
    EXPECT_EQ(noRows.cols(), 0);
    EXPECT_FALSE(noRows.memDescriptor());

    const U16 m(3, 4, ImgAlignment(), kHeap);
    EXPECT_EQ(m.rows(), 3);
    EXPECT_EQ(m.cols(), 4);
    EXPECT_FALSE(m.hasAOI());
    ASSERT_TRUE(m.memDescriptor());
    EXPECT_EQ(m.memDescriptor()->data(), m.data());
    EXPECT_EQ(m.memDescriptor()->bps(), m.bps());
    EXPECT_EQ(m.memDescriptor()->rows(), 3);
    EXPECT_EQ(m.memDescriptor()->cols(), 4);
    EXPECT_EQ(m.memDescriptor()->pixelSize(), 2u);
}

TEST(Matrix, BytesPerRowPaddingAndAllocationSize) {
    struct Case {
        int rows, cols;
        ImgAlignment align;
        int bps, padding;
        size_t bytes;  // asked of the allocator
    };
    const ImgAlignment def;
    // The default alignment is (64,16,0,8,1). For 10 rows of 100 two-byte elements, 200 bytes plus
    // 8 of padding give a stride of 208, a multiple of 16. The 10 rows become 16, a multiple of 8,
    // plus 1 extra, so 17 * 208 + 63 = 3599 bytes are requested. The 63 is one less than the start
    // alignment and leaves room to move the first element up to a 64-byte boundary. A row count
    // already divisible by 8 still gains 8: 1080 becomes 1089.
    const Case cases[] = {
        {10, 100, def, 208, 8, (10 - 2 + 8 + 1) * 208 + 63},
        {10, 101, def, 224, 22, 17 * 224 + 63},
        {10, 96, def, 192, 0, 17 * 192 + 63},
        {1080, 1920, def, 3840, 0, 1089 * 3840 + 63},  // always at least one whole granule more
        {8, 1, def, 16, 14, (8 + 8 + 1) * 16 + 63},
        {5, 5, ImgAlignment(1, 1, 0, 1, 0), 10, 0, 6 * 10},
        {5, 5, ImgAlignment(1, 1, 3, 1, 0), 14, 4, 6 * 14},    // pad 3 rounds up to 4 bytes
        {5, 5, ImgAlignment(1, 1, 0, 0, 0), 10, 0, 6 * 10},    // linesmultiple 0 counts as 1
        {5, 5, ImgAlignment(1, 1, 0, -7, 2), 10, 0, 8 * 10},
        {5, 5, ImgAlignment(1, 1, 0, 1, -9), 10, 0, 5 * 10},   // never fewer rows than the matrix has
    };
    for (const Case& c : cases) {
        imgtest::CountingAllocator alloc = imgtest::makeCounting();
        const U16 m(c.rows, c.cols, c.align, alloc);
        EXPECT_EQ(m.bps(), c.bps) << c.cols << " cols " << c.align.toString();
        EXPECT_EQ(m.padding(), c.padding) << c.cols << " cols " << c.align.toString();
        EXPECT_EQ(m.memLayout().padding, c.padding);
        ASSERT_EQ(alloc.record().sizes.size(), 1u);
        EXPECT_EQ(alloc.record().sizes[0], c.bytes) << c.rows << "x" << c.cols << " " << c.align.toString();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(m.data()) % static_cast<uintptr_t>(c.align.imagestart), 0u);
        // The last element of the last row lies inside the block.
        const auto* end = reinterpret_cast<const unsigned char*>(&m(c.rows - 1, c.cols - 1) + 1);
        const auto* block = static_cast<const unsigned char*>(m.memDescriptor()->block());
        EXPECT_LE(end, block + m.memDescriptor()->size());
    }
}

TEST(Matrix, DoubleRowsHonourScanlinePadAndStartAlignment) {
    const matrix<double> padded(4, 1, ImgAlignment(64, 16, 3, 8, 1), kHeap);
    EXPECT_GE(padded.padding(), 8);
    EXPECT_EQ(padded.bps(), 16);

    // A start alignment that is not a power of two still gives a multiple of it.
    const matrix<double> odd(4, 3, ImgAlignment(48, 16, 0, 8, 1), kHeap);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(odd.data()) % 48u, 0u);
}

// Unlike the constructor, initialize treats a size below 1 as an error, and the failures here cost
// the matrix the 2x2 block it held. The same text is thrown and logged, with the cause on a line
// of its own.
TEST(Matrix, InitializeFailuresLeaveTheMatrixEmptyAndAreLogged) {
    struct Case {
        int rows, cols;
        ImgAlignment align;
        const char* cause;
    };
    const Case cases[] = {
        {0, 5, ImgAlignment(), "called with invalid image size 5x0"},
        {3, -1, ImgAlignment(), "called with invalid image size -1x3"},
        {2, 5, ImgAlignment(64, 3, 0, 8, 1), "bps is not a multiple of pixel size (bps=13, sizeof(T)=2"},
    };
    for (const Case& c : cases) {
        imgtest::CapturingOutput& log = imgtest::logCapture();
        U16 m(2, 2, ImgAlignment(), kHeap);
        const std::string expected = "Failed to initialize matrix of size " + std::to_string(c.cols) + "x" +
                                     std::to_string(c.rows) + " (alignment=" + c.align.toString() +
                                     ",allocator=VexaMem::StandardMemAllocator)\n  - " + c.cause;
        EXPECT_EQ(imgtest::thrownMessage([&] { m.initialize(c.rows, c.cols, c.align, kHeap); }), expected);
        EXPECT_TRUE(log.has(" ERR: ", "::IlvanIP::matrix<T>::initialize() : " + expected)) << c.cause;
        EXPECT_EQ(m.rows(), 0);
        EXPECT_EQ(m.cols(), 0);
        EXPECT_EQ(m.bps(), 0);
        EXPECT_EQ(m.data(), nullptr);
        EXPECT_FALSE(m.memDescriptor());
    }
}

TEST(Matrix, InitializeRefusesAnInvalidAlignmentHandedOverAsATemporary) {
    // A temporary record reaches initialize without a copy: it is checked all the same, before anything
    // is allocated, and the matrix keeps what it held.
    imgtest::CountingAllocator alloc = imgtest::makeCounting();
    // The single allocation expected below is this one, made for the 2x2 matrix; the three refused
    // calls add none and leave its data pointer as it was.
    U16 m(2, 2, ImgAlignment(), alloc);
    const void* before = m.data();
    EXPECT_EQ(imgtest::thrownMessage([&] { m.initialize(4, 4, ImgAlignment(64, 0, 0, 8, 1), alloc); }),
              "invalid alignment ((64,0,0,8,1)): scanlinestart shall _not_ be < 1!");
    // With both values negative, the scanline start is the one reported, so it is checked ahead of
    // the image start.
    EXPECT_EQ(imgtest::thrownMessage([&] { m.initialize(4, 4, ImgAlignment(-16, -16, 0, 8, 1), alloc); }),
              "invalid alignment ((-16,-16,0,8,1)): scanlinestart shall _not_ be < 1!");
    EXPECT_EQ(imgtest::thrownMessage([&] { m.initialize(4, 4, ImgAlignment(0, 16, 0, 8, 1), alloc); }),
              "invalid alignment ((0,16,0,8,1)): imagestart shall _not_ be < 1!");
    EXPECT_EQ(alloc.record().allocations, 1);
    EXPECT_EQ(m.data(), before);
    EXPECT_EQ(m.rows(), 2);
}

TEST(Matrix, AllocatorFailureAndOversizedMatricesAreRefused) {
    imgtest::CountingAllocator alloc = imgtest::makeCounting();
    // The refusing allocator still records a request, which lets the test see a size too big to
    // allocate for real. Here 2097152 rows become 2097161, times 2048 bytes, plus 63: 4294985791.
    // Cut to 32 bits that would be 18495, a block far too small for the matrix.
    alloc.record().refuse = true;

    // More than 32 bits of block: asked of the allocator in full, not wrapped to a small block.
    EXPECT_EQ(imgtest::thrownMessage([&] { U16 m(1 << 21, 1024, ImgAlignment(), alloc); }),
              "Failed to initialize matrix of size 1024x2097152 (alignment=(64,16,0,8,1),allocator=CountingAllocator)"
              "\n  - failed to allocate memory: refused 4294985791 bytes");
    EXPECT_EQ(alloc.record().sizes, std::vector<size_t>{4294985791u});

    // Rows longer than a 32-bit row stride can express never reach the allocator.
    const int32_t huge = std::numeric_limits<int32_t>::max();
    // With 2 bytes per element, 2147483647 columns need 4294967294 bytes a row. 1073741824 columns
    // need 2147483648, one more than the largest 32-bit stride, so the second case sits right on
    // the edge.
    const struct {
        int rows, cols;
        const char* cause;
    } refused[] = {
        {1, huge, "allocating matrix of size 2147483647x1 failed"},
        {1, huge / 2 + 1, "allocating matrix of size 1073741824x1 failed"},
    };
    for (const auto& c : refused) {
        const std::string msg = imgtest::thrownMessage([&] { U16 m(c.rows, c.cols, ImgAlignment(), alloc); });
        EXPECT_NE(msg.find(std::string("\n  - ") + c.cause), std::string::npos) << msg;
    }
    EXPECT_EQ(alloc.record().sizes.size(), 1u);
    // The limit is in bytes, not columns: 300000000 doubles take 2400000000 bytes.
    EXPECT_EQ(imgtest::thrownMessage([&] { matrix<double> m(1, 300000000, ImgAlignment(), alloc); }).substr(0, 17),
              "Failed to initial");
    EXPECT_EQ(alloc.record().sizes.size(), 1u);
    EXPECT_EQ(alloc.record().liveClones, 1);
}

TEST(Matrix, CopiesShareTheBlockAndOutliveTheirParent) {
    imgtest::CountingAllocator alloc = imgtest::makeCounting();
    U16 copy;
    U16 view;
    {
        U16 parent(20, 30, ImgAlignment(), alloc);
        fillTags(parent);
        copy = parent;
        view.map(parent, AOI(5, 10, 7, 20));
        U16 constructed(parent);
        EXPECT_EQ(constructed.data(), parent.data());
        // The four owners are parent, copy, view and constructed. The first and last go at the end
        // of the scope, and the block stays until both others have released it.
        EXPECT_EQ(parent.memDescriptor().use_count(), 4);
    }
    EXPECT_EQ(alloc.record().frees, 0);
    EXPECT_EQ(copy(19, 29), tag(19, 29));
    EXPECT_EQ(view(0, 0), tag(5, 7));
    EXPECT_EQ(view(9, 19), tag(14, 26));
    copy(5, 7) = 1;
    EXPECT_EQ(view(0, 0), 1);
    copy.release();
    EXPECT_EQ(alloc.record().frees, 0);
    view.release();
    EXPECT_EQ(alloc.record().frees, 1);
}

TEST(Matrix, MapOnAreaOfInterest) {
    U16 src(20, 100, ImgAlignment(), kHeap);
    fillTags(src);
    struct Case {
        AOI aoi;
        bool ok;
    };
    // The area has to be non-empty and end inside the 20 x 100 source: columns 90 + 10 = 100 just
    // fit, 95 + 10 = 105 do not, and rows 11 + 10 = 21 are one too many. Negative starts are
    // refused even where start plus count is in range.
    const Case cases[] = {
        {AOI(0, 10, 90, 10), true},   {AOI(0, 10, 95, 10), false}, {AOI(0, 20, 0, 100), true},
        {AOI(19, 1, 99, 1), true},    {AOI(11, 10, 0, 5), false},  {AOI(-1, 5, 0, 5), false},
        {AOI(0, 5, -1, 5), false},    {AOI(0, 0, 0, 5), false},    {AOI(0, 5, 0, 0), false},
    };
    for (const Case& c : cases) {
        U16 view(3, 3, ImgAlignment(), kHeap);
        if (!c.ok) {
            EXPECT_EQ(imgtest::thrownMessage([&] { view.map(src, c.aoi); }),
                      "map: AOI " + c.aoi.toString() + " is empty or outside of matrix of size 100x20");
            EXPECT_FALSE(view.memDescriptor()) << "a failed map leaves the matrix released";
            EXPECT_EQ(view.rows(), 0);
            continue;
        }
        ASSERT_TRUE(view.map(src, c.aoi)) << c.aoi.toString();
        EXPECT_EQ(view.rows(), c.aoi.rows);
        EXPECT_EQ(view.cols(), c.aoi.cols);
        EXPECT_EQ(view.bps(), src.bps());
        // The stride stays that of src, so the columns left out count as padding: a view 10
        // columns wide adds 90 * 2 = 180 bytes.
        EXPECT_EQ(view.padding(), src.padding() + (100 - c.aoi.cols) * 2);
        EXPECT_FALSE(view.hasAOI());
        EXPECT_EQ(view.memDescriptor(), src.memDescriptor());
        EXPECT_EQ(view(0, 0), tag(c.aoi.row0, c.aoi.col0));
        EXPECT_EQ(view(c.aoi.rows - 1, c.aoi.cols - 1), tag(c.aoi.row0 + c.aoi.rows - 1, c.aoi.col0 + c.aoi.cols - 1));
    }

    // A view of a view, and a matrix mapped on an area of itself.
    U16 outer;
    outer.map(src, AOI(2, 10, 3, 50));
    U16 inner;
    inner.map(outer, AOI(1, 2, 4, 5));
    EXPECT_EQ(inner(0, 0), tag(3, 7));
    // Source and target are the same object here, and the offsets still count from its old origin
    // (2, 3). The new origin is (3, 7), so element (1, 4) is (4, 11) of src.
    outer.map(outer, AOI(1, 2, 4, 5));
    EXPECT_EQ(outer(1, 4), tag(4, 11));
    U16 whole;
    whole.map(outer);
    EXPECT_EQ(whole.data(), outer.data());
    EXPECT_EQ(whole.bps(), outer.bps());
}

TEST(Matrix, MapOnCallersBuffer) {
    std::vector<unsigned short> storage(3 * 8, 7);
    MatrixBuffer buffer;
    buffer.pointer = storage.data();
    buffer.size = storage.size() * sizeof(unsigned short);
    buffer.padding = 4;  // 6 columns of 2 bytes + 4 bytes: 16 bytes per row

    U16 m;
    ASSERT_TRUE(m.map(3, 6, buffer));
    EXPECT_EQ(m.bps(), 16);
    EXPECT_EQ(m.data(), storage.data());
    EXPECT_EQ(m.memDescriptor()->allocator(), nullptr);
    EXPECT_EQ(m.memDescriptor()->bps(), 16);
    m(2, 5) = 1;
    EXPECT_EQ(storage[2 * 8 + 5], 1);

    struct Case {
        int rows, cols, padding;
        const char* message;
    };
    // The size needed is rows * (cols * 2 + padding): 4 * 16 = 64 and 1 * 60 = 60 both exceed 48.
    // The last case needs 9800000000 bytes, which arithmetic in 32 bits would get wrong.
    const Case refused[] = {
        {4, 6, 4, "Orvik::matrix<T>::map : failed, since buffer is to small (imgsize=64,bufsize=48)"},
        {1, 30, 0, "Orvik::matrix<T>::map : failed, since buffer is to small (imgsize=60,bufsize=48)"},
        {-1, 6, 0, "Orvik::matrix<T>::map : failed, invalid size (rows=-1,cols=6,padding=0)"},
        {2, -6, 0, "Orvik::matrix<T>::map : failed, invalid size (rows=2,cols=-6,padding=0)"},
        {2, 6, -4, "Orvik::matrix<T>::map : failed, invalid size (rows=2,cols=6,padding=-4)"},
        {70000, 70000, 0, "Orvik::matrix<T>::map : failed, since buffer is to small (imgsize=9800000000,bufsize=48)"},
    };
    for (const Case& c : refused) {
        MatrixBuffer b = buffer;
        b.padding = c.padding;
        EXPECT_EQ(imgtest::thrownMessage([&] { m.map(c.rows, c.cols, b); }), c.message);
        EXPECT_FALSE(m.memDescriptor());
    }
    // Storage is freed by its vector only; a matrix that outlives nothing frees nothing.
}

TEST(Matrix, ResizeKeepsSameSizeAndReplacesSharedBlock) {
    imgtest::CountingAllocator alloc = imgtest::makeCounting();
    U16 m(100, 100, ImgAlignment(), alloc);
    const unsigned short* before = m.data();
    // Only rows and columns decide whether resize keeps the block; the different alignment passed
    // here changes nothing when they match.
    EXPECT_FALSE(m.resize(100, 100, ImgAlignment(1, 1, 0, 1, 0), alloc).isError());
    EXPECT_EQ(m.data(), before);
    EXPECT_EQ(alloc.record().allocations, 1);

    U16 view;
    view.map(m, AOI(10, 20, 10, 20));
    fillTags(m);
    // The view covers 10 x 20 elements of m's block. A new size gives it a block of its own
    // instead of touching the shared one, so m keeps its elements and becomes sole owner again.
    EXPECT_FALSE(view.resize(30, 30, ImgAlignment(), alloc).isError());
    EXPECT_NE(view.memDescriptor(), m.memDescriptor());
    EXPECT_EQ(alloc.record().allocations, 2);
    EXPECT_EQ(view.rows(), 30);
    EXPECT_EQ(m(10, 10), tag(10, 10));
    EXPECT_EQ(m.memDescriptor().use_count(), 1);

    // Zero rows release the block without an error, where initialize would throw.
    EXPECT_FALSE(view.resize(0, 30, ImgAlignment(), alloc).isError());
    EXPECT_FALSE(view.memDescriptor());

    alloc.record().refuse = true;
    // This overload returns the failure, while the one with a unit name and line number throws it;
    // both meet the same refused allocation.
    const ErrorValue err = view.resize(5, 5, ImgAlignment(), alloc);
    EXPECT_TRUE(err.isError());
    EXPECT_EQ(err.getMsg().substr(0, 29), "Failed to initialize matrix o");

    // The throwing form puts the caller's unit and line in front, code kept.
    const std::string thrown =
        imgtest::thrownMessage([&] { view.resize(5, 5, ImgAlignment(), alloc, "IlvanMatrix", 42); });
    EXPECT_EQ(thrown, "called by IlvanMatrix:42\n  - " + err.getMsg());
}

TEST(Matrix, FillAndClearLeaveRowPaddingAlone) {
    std::vector<unsigned short> storage(4 * 10, 0xBEEF);
    // Each row is 6 * 2 bytes of elements and 8 bytes of padding: 10 elements of storage, with
    // 0xBEEF expected to survive in columns 6 to 9.
    MatrixBuffer buffer{storage.data(), storage.size() * 2, 8};
    U16 m;
    m.map(4, 6, buffer);
    const struct {
        unsigned short value;
    } cases[] = {{0}, {1}, {0x0101}, {65535}};
    // 0, 0x0101 and 65535 have two equal bytes, 1 has not: a fill that repeated its low byte would
    // give 0x0101 instead.
    for (const auto& c : cases) {
        m.fill(c.value);
        for (int r = 0; r < 4; ++r)
            for (int i = 0; i < 10; ++i)
                EXPECT_EQ(storage[r * 10 + i], i < 6 ? c.value : 0xBEEF) << r << "," << i;
    }
    m.fill(9);
    m.clear();
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(storage[r * 10 + 9], 0xBEEF);
    EXPECT_EQ(storage[3 * 10 + 5], 0);

    matrix<double> d(3, 5, ImgAlignment(), kHeap);
    d.fill(0.25);
    EXPECT_EQ(d(2, 4), 0.25);
    d.clear();
    EXPECT_EQ(d(1, 3), 0.0);
}

TEST(Matrix, MultiplyWrapsTo16Bits) {
    U16 m(1, 4, ImgAlignment(), kHeap);
    // 40000 * 2 = 80000, less 65536, is 14464; 65535 * 2 = 131070 leaves 65534.
    m(0, 0) = 40000;
    m(0, 1) = 3;
    m(0, 2) = 0;
    m(0, 3) = 65535;
    m.multiply(2);
    EXPECT_EQ(m(0, 0), 14464);
    EXPECT_EQ(m(0, 1), 6);
    EXPECT_EQ(m(0, 2), 0);
    EXPECT_EQ(m(0, 3), 65534);
}

TEST(Matrix, MultiplyOfLargeValuesByLargeFactorsWraps) {
    // Products beyond the range of int: still taken modulo 65536.
    const struct {
        unsigned short value;
        uint16_t factor;
        unsigned short product;
    } cases[] = {
        {65535, 65535, 1},
        {50000, 50000, 0xF900},  // 2500000000 mod 65536
        {65535, 2, 65534},
        {1, 65535, 65535},
    };
    // Both operands promote to int, where 65535 * 65535 = 4294836225 would overflow, which is
    // undefined for signed types, so the product has to be formed unsigned. It equals 65534 *
    // 65536 + 1, hence the expected 1.
    for (const auto& c : cases) {
        U16 m(1, 1, ImgAlignment(), kHeap);
        m(0, 0) = c.value;
        m.multiply(c.factor);
        EXPECT_EQ(m(0, 0), c.product) << c.value << " * " << c.factor;
    }
}

TEST(Matrix, PasteClipsToTheTarget) {
    U16 src(10, 10, ImgAlignment(), kHeap);
    fillTags(src);
    struct Case {
        int row, col;
        int firstRow, firstCol, lastRow, lastCol;  // target rectangle written, inclusive; -1: nothing
        int srcRow0, srcCol0;                      // source element landing on the first target element
    };
    // For (-3, -2), the first 3 rows and 2 columns of src fall off, leaving target rows 0 to 6 and
    // columns 0 to 7 that start from source element (3, 2). At (45, -9) just source column 9 is
    // left. Row 100 and column -10 lie one step past the last position with any overlap.
    const Case cases[] = {
        {95, 95, 95, 95, 99, 99, 0, 0},
        {0, 0, 0, 0, 9, 9, 0, 0},
        {-3, -2, 0, 0, 6, 7, 3, 2},
        {45, -9, 45, 0, 54, 0, 0, 9},
        {100, 0, -1, -1, -1, -1, 0, 0},
        {0, -10, -1, -1, -1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        U16 dst(100, 100, ImgAlignment(), kHeap);
        // No tag in the 10 x 10 source exceeds 9 * 256 + 9 = 2313, so 60000 cannot be mistaken for
        // a pasted element.
        dst.fill(60000);
        dst.paste(src, c.row, c.col);
        for (int r = 0; r < 100; ++r)
            for (int k = 0; k < 100; ++k) {
                const bool inside = c.firstRow >= 0 && r >= c.firstRow && r <= c.lastRow && k >= c.firstCol &&
                                    k <= c.lastCol;
                const unsigned short want =
                    inside ? tag(c.srcRow0 + r - c.firstRow, c.srcCol0 + k - c.firstCol) : 60000;
                ASSERT_EQ(dst(r, k), want) << "paste at " << c.row << "," << c.col << " element " << r << "," << k;
            }
    }
}

TEST(Matrix, RowPointersFollowTheRowStride) {
    U16 m(5, 7, ImgAlignment(), kHeap);
    // The offsets are compared as bytes, since the stride is counted in bytes and includes the row
    // padding.
    const std::unique_ptr<unsigned short*[]> rows = m.rowPointers();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(reinterpret_cast<unsigned char*>(rows[i]) - reinterpret_cast<unsigned char*>(m.data()),
                  static_cast<ptrdiff_t>(i) * m.bps());
}

TEST(Matcopy, CopiesRowsAndRefusesOtherSizes) {
    U16 src(6, 9, ImgAlignment(), kHeap);
    fillTags(src);
    U16 dst(6, 9, ImgAlignment(1, 1, 6, 1, 0), kHeap);
    Orvik::matcopy(dst, src);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 9; ++c)
            ASSERT_EQ(dst(r, c), tag(r, c));

    // The same 54 elements in another shape: rows and columns must both match, not just the total.
    U16 other(9, 6, ImgAlignment(), kHeap);
    EXPECT_EQ(imgtest::thrownMessage([&] { Orvik::matcopy(other, src); }),
              "matcopy: matrices differ in size: [9][6] != [6][9]");

    U16 same(src);
    Orvik::matcopy(same, src);  // the same elements: nothing to do
    EXPECT_EQ(src(5, 8), tag(5, 8));

    matrix<double> a(2, 2, ImgAlignment(), kHeap), b(2, 2, ImgAlignment(), kHeap);
    b.fill(1.5);
    Orvik::matcopy(a, b);
    EXPECT_EQ(a(1, 1), 1.5);
}

TEST(Matcopy, OverlappingViewsOfOneBlockCopyAsThroughABuffer) {
    // Views of a 12 x 16 block shifted against each other in every direction.
    struct Case {
        AOI dst, src;
    };
    // A fixed loop order fails for some of these shifts. Moving down one row from the top would
    // overwrite source row 1 before it was read, moving up needs the opposite order, and shifts
    // inside a row raise the same question between columns. The expected tags are computed from
    // positions, not read from the overwritten block.
    const Case cases[] = {
        {AOI(1, 10, 2, 10), AOI(0, 10, 2, 10)},  // down one row
        {AOI(0, 10, 2, 10), AOI(1, 10, 2, 10)},  // up one row
        {AOI(1, 10, 3, 10), AOI(1, 10, 2, 10)},  // right one column
        {AOI(1, 10, 1, 10), AOI(1, 10, 2, 10)},  // left one column
        {AOI(2, 10, 5, 10), AOI(0, 10, 0, 10)},  // down and right
        {AOI(0, 10, 6, 10), AOI(2, 10, 0, 10)},  // up and right
    };
    for (const Case& c : cases) {
        U16 block(12, 16, ImgAlignment(), kHeap);
        fillTags(block);
        U16 dst, src;
        dst.map(block, c.dst);
        src.map(block, c.src);
        Orvik::matcopy(dst, src);
        for (int r = 0; r < 10; ++r)
            for (int k = 0; k < 10; ++k)
                ASSERT_EQ(dst(r, k), tag(c.src.row0 + r, c.src.col0 + k))
                    << c.dst.toString() << " <- " << c.src.toString() << " at " << r << "," << k;
    }

    // Overlapping views of one buffer with different row strides.
    std::vector<unsigned short> storage(200);
    for (size_t i = 0; i < storage.size(); ++i)
        storage[i] = static_cast<unsigned short>(i);
    const std::vector<unsigned short> before = storage;
    U16 wide, narrow;
    // Starts at element 3 with 12 elements per row, so row 0 of wide covers elements 3 to 10 while
    // row 1 of narrow covers 8 to 15. A front-to-back copy would spoil elements 8 to 10 before
    // reading them.
    wide.map(5, 8, MatrixBuffer{storage.data() + 3, 190 * 2, 8});  // 12 elements per row
    narrow.map(5, 8, MatrixBuffer{storage.data(), 200 * 2, 0});    // 8 elements per row
    Orvik::matcopy(wide, narrow);
    for (int r = 0; r < 5; ++r)
        for (int k = 0; k < 8; ++k)
            ASSERT_EQ(wide(r, k), before[r * 8 + k]) << r << "," << k;
}
