/*
 * Exercises an image made of equally sized planes, through its ways of getting them: allocating,
 * sharing another image's planes, viewing an area or a channel range, and mapping an array of
 * matrices. Sharing is checked by writing through one image and reading through another, or by
 * comparing addresses, and allocation by the counters of a test allocator. Failures are read from
 * the thrown message and, in several tests, from the log as well. After a failed map or adjust the
 * target must hold no planes.
 */
#include "imagelib/Img.h"

#include <string>

#include <gtest/gtest.h>

#include "imagelib/ImgTestSupport.h"

using Orvik::AOI;
using Orvik::img;
using Orvik::ImgAlignment;
using Orvik::matrix;
using Image = img<unsigned short>;
using Plane = matrix<unsigned short>;

namespace {

const Vexa::Memory::StandardMemAllocator kHeap;

// Element value that names its plane and position.
unsigned short tag(int p, int r, int c) { return static_cast<unsigned short>(p * 20000 + r * 100 + c); }

// Tags fit 16 bits for planes 0 to 2 at the sizes used here: tag(2, 199, 299) is 60199. Plane 4
// wraps, as 80000 becomes 14464. Within a plane the tags are distinct only while there are at most
// 100 columns; beyond that, (100, 200) and (102, 0) share a value.
void fillTags(Image& image) {
    for (int p = 0; p < image.numPlanes(); ++p)
        for (int r = 0; r < image.height(); ++r)
            for (int c = 0; c < image.width(); ++c)
                image[p](r, c) = tag(p, r, c);
}

} // namespace

TEST(Img, DefaultAndSizedImages) {
    const Image empty;
    EXPECT_EQ(empty.width(), 0);
    EXPECT_EQ(empty.height(), 0);
    EXPECT_EQ(empty.numPlanes(), 0);
    EXPECT_EQ(empty.alignment().toString(), "(1,1,0,1,0)");
    EXPECT_EQ(empty.aoi().toString(), "[0:0][0:0]");

    const ImgAlignment align(32, 16, 4, 2, 0);
    // The constructor takes planes, rows, columns, while imgDimsToString prints planes, width,
    // height, so 1080 and 1920 change places in the text below.
    const Image frame(3, 1080, 1920, align, kHeap);
    EXPECT_EQ(frame.numPlanes(), 3);
    EXPECT_EQ(frame.width(), 1920);
    EXPECT_EQ(frame.height(), 1080);
    EXPECT_EQ(frame.aoi().toString(), "[0:1080][0:1920]");
    EXPECT_EQ(frame.alignment(), align);
    EXPECT_EQ(Orvik::imgDimsToString(frame), "[3][1920][1080]");
    // Different descriptors show that the planes do not share one memory block.
    EXPECT_NE(frame[0].memDescriptor(), frame[2].memDescriptor());

    const struct {
        // A zero or negative dimension is no error: it gives an image without planes, and the
        // requested alignment is dropped for the unaligned record.
        int dc, dy, dx;
    } noImage[] = {{0, 10, 10}, {3, 0, 10}, {3, 10, -1}};
    for (const auto& c : noImage) {
        const Image i(c.dc, c.dy, c.dx, ImgAlignment(), kHeap);
        EXPECT_EQ(i.numPlanes(), 0);
        EXPECT_EQ(i.alignment(), ImgAlignment::unaligned());
    }
}

// Copy construction and assignment take over the planes without allocating, so the memory has to
// live until the last image that uses it lets go.
TEST(Img, CopiesShareThePixelsAndOutliveTheirSource) {
    imgtest::CountingAllocator alloc = imgtest::makeCounting();
    Image copy;
    {
        Image src(3, 4, 5, ImgAlignment(), alloc);
        fillTags(src);
        Image constructed(src);
        // Written through the copy and read back through the source, which replaces the tag 20203
        // at this place in both.
        constructed[1](2, 3) = 7;
        EXPECT_EQ(src[1](2, 3), 7);
        // A copy reports the unaligned record even though its source was allocated with the
        // default alignment; the area of interest is carried over.
        EXPECT_EQ(constructed.alignment(), ImgAlignment::unaligned());
        EXPECT_EQ(constructed.aoi(), src.aoi());
        copy = src;
        copy = copy;  // assigning an image to itself keeps it
    }
    // Both src and constructed are gone here, so any free counted now would mean that copy holds
    // dangling planes.
    EXPECT_EQ(alloc.record().frees, 0);
    EXPECT_EQ(copy.numPlanes(), 3);
    EXPECT_EQ(copy[2](3, 4), tag(2, 3, 4));
    EXPECT_EQ(copy[1](2, 3), 7);
    // Dropping the last user releases one block for each of the three planes.
    copy = Image();
    EXPECT_EQ(alloc.record().frees, 3);
}

TEST(Img, AdjustReusesOrReallocates) {
    imgtest::CountingAllocator alloc = imgtest::makeCounting();
    const ImgAlignment align;
    Image image(3, 20, 30, align, alloc);
    fillTags(image);
    // The same size and alignment must keep the planes: the count stays at 3 and the old tags are
    // still readable.
    image.adjust(3, 20, 30, align, alloc);
    EXPECT_EQ(alloc.record().allocations, 3);
    EXPECT_EQ(image[2](19, 29), tag(2, 19, 29));

    // Any single field of the alignment differing re-allocates.
    const ImgAlignment others[] = {
        ImgAlignment(32, 16, 0, 8, 1), ImgAlignment(64, 32, 0, 8, 1), ImgAlignment(64, 16, 2, 8, 1),
        ImgAlignment(64, 16, 0, 4, 1), ImgAlignment(64, 16, 0, 8, 2),
    };
    // Running total of allocations. The five alignments take it from 3 to 18, and the sizes below
    // to 21, 24, 26 and again 26.
    int allocations = 3;
    for (const ImgAlignment& other : others) {
        image.adjust(3, 20, 30, other, alloc);
        allocations += 3;
        EXPECT_EQ(alloc.record().allocations, allocations) << other.toString();
        EXPECT_EQ(image.alignment(), other);
        EXPECT_EQ(image.aoi().toString(), "[0:20][0:30]");
    }
    // So do other sizes and plane counts.
    const struct {
        int dc, dy, dx, planesAllocated;
    } sizes[] = {{3, 21, 30, 3}, {3, 21, 31, 3}, {2, 21, 31, 2}, {2, 21, 31, 0}};
    for (const auto& s : sizes) {
        // others[4] is the alignment the previous loop ended with, so only the size or plane count
        // can cause an allocation here. The last row repeats the one before it and therefore adds
        // none.
        image.adjust(s.dc, s.dy, s.dx, others[4], alloc);
        allocations += s.planesAllocated;
        EXPECT_EQ(alloc.record().allocations, allocations) << s.dc << "x" << s.dy << "x" << s.dx;
        EXPECT_EQ(image.numPlanes(), s.dc);
        EXPECT_EQ(image.height(), s.dy);
        EXPECT_EQ(image.width(), s.dx);
    }
}

// Going from four planes to three leaves room for four, and the warning reports that capacity next
// to the new count.
TEST(Img, AdjustToFewerPlanesWarnsAboutCapacity) {
    Image image(4, 8, 8, ImgAlignment(), kHeap);
    imgtest::CapturingOutput& log = imgtest::logCapture();
    image.adjust(3, 8, 8, ImgAlignment(), kHeap);
    EXPECT_EQ(image.numPlanes(), 3);
    EXPECT_TRUE(log.has(" WAR: ", "::performance warning in map(dc,dy,dx,align,alloc): img(3) capacity = 4"));
}

// The allocator's refusal passes through two layers, each of which adds its own text in front and
// logs it. The thrown message therefore contains the inner one, and the log holds both.
TEST(Img, AllocationFailureIsWrappedLoggedAndLeavesNoPlanesCounted) {
    imgtest::CountingAllocator alloc = imgtest::makeCounting();
    alloc.record().refuse = true;
    imgtest::CapturingOutput& log = imgtest::logCapture();
    Image image;
    const std::string msg = imgtest::thrownMessage([&] { image.adjust(3, 10, 20, ImgAlignment(), alloc); });
    const std::string inner =
        "Failed to initialize 20x10x3x image\n  - called by IlvanMatrix:";
    // rfind with position 0 yields 0 only if the message starts with the given text, so whatever
    // follows the allocating layer's name stays open here.
    EXPECT_EQ(msg.rfind("Failed to adjust image to 20x10x3 (alignment=(64,16,0,8,1) allocator=CountingAllocator)\n  - " +
                            inner,
                        0),
              0u)
        << msg;
    EXPECT_NE(msg.find("failed to allocate memory: refused"), std::string::npos);
    EXPECT_EQ(image.numPlanes(), 0);
    EXPECT_EQ(image.width(), 0);
    EXPECT_TRUE(log.has(" ERR: ", "::" + msg));
    // The inner layer's log line is the tail of the thrown message, starting where its own text
    // begins.
    EXPECT_TRUE(log.has(" ERR: ", "::" + msg.substr(msg.find(inner))));
    // The one left is alloc itself, so every clone made during the failed adjust has been
    // destroyed.
    EXPECT_EQ(alloc.record().liveClones, 1);
}

TEST(Img, MapOnAreaOfInterest) {
    Image src(3, 200, 300, ImgAlignment(), kHeap);
    fillTags(src);
    // The arguments are first row, row count, first column, column count: rows 100 to 149 and
    // columns 200 to 259. Element (49, 59) of the view is therefore (149, 259) of the source.
    const Image view = src.getAOI(AOI(100, 50, 200, 60));
    EXPECT_EQ(view.width(), 60);
    EXPECT_EQ(view.height(), 50);
    EXPECT_EQ(view.numPlanes(), 3);
    EXPECT_EQ(view.aoi().toString(), "[100:50][200:60]");
    EXPECT_EQ(view.alignment(), ImgAlignment::unaligned());
    EXPECT_EQ(view[2](0, 0), tag(2, 100, 200));
    EXPECT_EQ(view[1](49, 59), tag(1, 149, 259));

    // A view of the whole view keeps its area of interest.
    const Image whole(view);
    // The area stays relative to the original planes and does not restart at [0:50][0:60].
    EXPECT_EQ(whole.aoi().toString(), "[100:50][200:60]");

    Image target(1, 2, 2, ImgAlignment(), kHeap);
    imgtest::CapturingOutput& log = imgtest::logCapture();
    // Ten columns from 295 end at 304, past the last column 299, while the rows fit. The (304,9)
    // in the message is the last column and last row asked for.
    const std::string msg = imgtest::thrownMessage([&] { target.map(src, AOI(0, 10, 295, 10)); });
    const std::string expected =
        "Failed to map AOI [0:10][295:10] (304,9) on img [3][300][200]\n"
        "  - map: AOI [0:10][295:10] is empty or outside of matrix of size 300x200";
    EXPECT_EQ(msg, expected);
    EXPECT_TRUE(log.has(" ERR: ", "::" + expected));
    // The plane that target held before the failed map is gone as well.
    EXPECT_EQ(target.numPlanes(), 0);
    EXPECT_EQ(target.alignment(), ImgAlignment::unaligned());
}

TEST(Img, MapRefusesPlanesOfDifferentSizes) {
    Image src(3, 10, 20, ImgAlignment(), kHeap);
    // The image's own width stays 20, so the mismatch can only be found by looking at each plane
    // when mapping.
    src[1].resize(10, 21, ImgAlignment(), kHeap);  // a plane of its own size, behind the image's back
    Image target;
    EXPECT_EQ(imgtest::thrownMessage([&] { target.map(src); }),
              "Failed to map img on  img of dimensions [3][20][10]\n  - img<T>::map(img) : inconsistent image sizes");
    EXPECT_EQ(target.numPlanes(), 0);
    // A 5x5 area would fit every plane, yet mapping is refused: whole plane sizes are compared,
    // not just the part in view.
    EXPECT_EQ(imgtest::thrownMessage([&] { target.map(src, AOI(0, 5, 0, 5)); }),
              "Failed to map AOI [0:5][0:5] (4,4) on img [3][20][10]\n  - img<T>::map(img) : inconsistent image sizes");
    EXPECT_EQ(target.numPlanes(), 0);
}

TEST(Img, MapOnArrayOfMatrices) {
    // Two matrices of equal size and one that is a column wider, so that a mismatch can be placed
    // first or last.
    Plane a(10, 20, ImgAlignment(), kHeap), b(10, 20, ImgAlignment(), kHeap), wide(10, 21, ImgAlignment(), kHeap);
    a.fill(1);
    b.fill(2);
    const std::string prefix = "img<T>::map(matrix<T>**): failed to map img on array of matrices\n  - ";
    struct Case {
        std::vector<const Plane*> planes;
        const char* cause;  // null: success
    };
    const Case cases[] = {
        {{&a, &b, &a}, nullptr},
        {{&a, &wide}, "matrices differ in size"},
        {{&wide, &a}, "matrices differ in size"},
        {{&a, nullptr, &b}, "matrix 1 is NULL"},
        {{nullptr}, "matrix 0 is NULL"},
    };
    for (const Case& c : cases) {
        // Starts with two planes of another size, so that a failed map can be seen to drop them.
        Image image(2, 3, 3, ImgAlignment(), kHeap);
        const std::string msg =
            imgtest::thrownMessage([&] { image.map(c.planes.data(), static_cast<int32_t>(c.planes.size())); });
        if (c.cause == nullptr) {
            EXPECT_EQ(msg, "no error");
            EXPECT_EQ(image.numPlanes(), 3);
            EXPECT_EQ(image.aoi().toString(), "[0:10][0:20]");
            EXPECT_EQ(image.alignment(), ImgAlignment::unaligned());
            EXPECT_EQ(image[1](9, 19), 2);
            // Equal addresses show that the matrix is shared and not copied.
            EXPECT_EQ(image[2].data(), a.data());
        } else {
            EXPECT_EQ(msg, prefix + c.cause);
            EXPECT_EQ(image.numPlanes(), 0);
            EXPECT_EQ(image.aoi().toString(), "[0:0][0:0]");
        }
    }

    Image image(2, 3, 3, ImgAlignment(), kHeap);
    // A null array, even with a count of 3, and a count of 0 both give an empty image without
    // throwing.
    image.map(nullptr, 3);
    EXPECT_EQ(image.numPlanes(), 0);
    const Plane* one[] = {&a};
    image.map(one, 0);
    EXPECT_EQ(image.numPlanes(), 0);

    // The one-matrix constructor, and an image mapped on its own plane.
    Image single(b);
    EXPECT_EQ(single.numPlanes(), 1);
    EXPECT_EQ(single[0](0, 0), 2);
    // The pointers lead into the image being remapped, so map must not release its old planes
    // before it has taken what it needs from them.
    const Plane* own[] = {&single[0], &single[0]};
    single.map(own, 2);
    EXPECT_EQ(single.numPlanes(), 2);
    EXPECT_EQ(single[1](9, 19), 2);

    // More room than planes: the capacity warning names both.
    Image big(4, 2, 2, ImgAlignment(), kHeap);
    imgtest::CapturingOutput& log = imgtest::logCapture();
    const Plane* two[] = {&a, &b};
    big.map(two, 2);
    EXPECT_TRUE(log.has(" WAR: ", "::performance warning in map(const matrix<T>* m[],SInt N): img(2) capacity = 4"));
}

TEST(Img, CopyWritesPixelsOfAnEqualSizedImage) {
    Image src(3, 6, 7, ImgAlignment(), kHeap);
    fillTags(src);
    // A different alignment is no obstacle: copy moves element values into memory that dst already
    // owns, and only the dimensions have to agree.
    Image dst(3, 6, 7, ImgAlignment(16, 16, 8, 1, 0), kHeap);
    dst.copy(src);
    EXPECT_NE(dst[0].data(), src[0].data());
    EXPECT_EQ(dst[2](5, 6), tag(2, 5, 6));
    dst.copy(dst);  // planes that share memory are left alone

    const struct {
        int dc, dy, dx;
        const char* message;
    } cases[] = {
        {4, 6, 7, "img<T>::copy(img): images differ in size: [3][6][7] != [4][6][7]"},
        {3, 7, 7, "img<T>::copy(img): images differ in size: [3][6][7] != [3][7][7]"},
        {3, 6, 8, "img<T>::copy(img): images differ in size: [3][6][7] != [3][6][8]"},
    };
    for (const auto& c : cases) {
        const Image other(c.dc, c.dy, c.dx, ImgAlignment(), kHeap);
        EXPECT_EQ(imgtest::thrownMessage([&] { dst.copy(other); }), c.message);
    }
}

TEST(Img, AllocatingMapReplacesPlanesHeldBefore) {
    Image image(3, 10, 10, ImgAlignment(), kHeap);
    // Each of the three dimensions differs from the image's old ones, so none of the values below
    // can be left over.
    image.map(2, 4, 6, ImgAlignment(), kHeap);
    EXPECT_EQ(image.numPlanes(), 2);
    EXPECT_EQ(image.width(), 6);
    EXPECT_EQ(image.height(), 4);
    EXPECT_EQ(image[1].cols(), 6);
}

TEST(Img, ImagesOfOtherElementTypes) {
    // Makes the compiler instantiate the container for a second element type, with an image that
    // has no planes.
    img<unsigned int> wide;
    EXPECT_EQ(wide.numPlanes(), 0);
    const img<unsigned int> copy(wide);
    EXPECT_EQ(Orvik::imgDimsToString(copy), "[0][0][0]");
}

TEST(Img, ChannelRangeViews) {
    Image src(5, 4, 6, ImgAlignment(), kHeap);
    fillTags(src);
    // The arguments are first plane and count, so this selects planes 1, 2 and 3, and plane 0 of
    // the view is plane 1 of the source.
    const Image mid = src.getCOI(1, 3);
    ASSERT_EQ(mid.numPlanes(), 3);
    EXPECT_EQ(mid.width(), 6);
    EXPECT_EQ(mid.height(), 4);
    EXPECT_EQ(mid.aoi(), src.aoi());
    EXPECT_EQ(mid.alignment(), ImgAlignment::unaligned());
    EXPECT_EQ(mid[0](3, 5), tag(1, 3, 5));
    EXPECT_EQ(mid[2](0, 0), tag(3, 0, 0));
    const Image rgb = src.getRGB();
    ASSERT_EQ(rgb.numPlanes(), 3);
    EXPECT_EQ(rgb[2](1, 2), tag(2, 1, 2));
    // Views: no sample is copied.
    EXPECT_EQ(&rgb[1](0, 0), &src[1](0, 0));
    // A count of zero gives an empty image and no error.
    EXPECT_EQ(src.getCOI(2, 0).numPlanes(), 0);

    imgtest::CapturingOutput& log = imgtest::logCapture();
    struct Case {
        int first, count;
        const char* message;
    };
    // The range 3 + 3 = 6 runs past the five planes, and a negative first plane is refused even
    // though -1 + 2 would stay below five.
    const Case cases[] = {
        {3, 3, "Failed to map img on COI [3:3] of img [5][6][4]\n  - can't create COI(3,3) of image with only 5 color channels"},
        {-1, 2, "Failed to map img on COI [-1:2] of img [5][6][4]\n  - can't create COI(-1,2) of image with only 5 color channels"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(imgtest::thrownMessage([&] { src.getCOI(c.first, c.count); }), c.message);
        EXPECT_TRUE(log.has(" ERR: ", std::string("::") + c.message));
    }
    // getRGB asks for planes 0 to 2, so an image without planes fails with the range error.
    EXPECT_EQ(imgtest::thrownMessage([&] { Image().getRGB(); }),
              "Failed to map img on COI [0:3] of img [0][0][0]\n  - can't create COI(0,3) of image with only 0 color channels");

    src[2].resize(4, 7, ImgAlignment(), kHeap);  // a plane of its own size, behind the image's back
    // Only the selected planes are compared. Planes 1 and 2 now differ in width, while planes 3
    // and 4 still match and can be viewed.
    EXPECT_EQ(imgtest::thrownMessage([&] { src.getCOI(1, 2); }),
              "Failed to map img on COI [1:2] of img [5][6][4]\n  - img<T>::map(img) : inconsistent image sizes");
    EXPECT_EQ(src.getCOI(3, 2).numPlanes(), 2);
}
