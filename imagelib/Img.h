#pragma once
// Orvik::img<T>: the engine's image, an ordered list of equally sized planes plus the alignment record
// the planes were allocated with and the area of interest that places the image inside the image it
// was mapped from. Copying an image maps it: copies share pixel memory.

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "foundation/ErrorValue.h"
#include "foundation/MemoryManager.h"
#include "imagelib/AOI.h"
#include "imagelib/COI.h"
#include "imagelib/ImgAlignment.h"
#include "imagelib/Matrix.h"

namespace Orvik {

namespace detail {
// Lines of the image code go through the image source file's own logger object.
void logImgError(const std::string& text);
void logImgWarning(const std::string& text);
std::string formatCapacityWarning(const char* where, long planes, long capacity);
} // namespace detail

template <typename T>
class img;

// "[planes][width][height]"
template <typename T>
std::string imgDimsToString(const img<T>& image) {
    return "[" + std::to_string(image.numPlanes()) + "][" + std::to_string(image.width()) + "][" +
           std::to_string(image.height()) + "]";
}

template <typename T>
class img {
public:
    using Allocator = Vexa::Memory::MemAllocator;

    // No planes, zero AOI, the unaligned record.
    img();
    // Allocates dc planes of dy rows and dx columns.
    img(int32_t dc, int32_t dy, int32_t dx, ImgAlignment alignment, const Allocator& allocator);
    // A view of all of src: shares its pixel memory.
    img(const img& src);
    // A view of an area of src.
    img(const img& src, const AOI& aoi);
    // A one-plane view of the matrix.
    explicit img(const matrix<T>& plane);
    virtual ~img() = default;

    // Makes this image a view of all of src, as the copy constructor does.
    img& operator=(const img& src);

    // Allocates dc planes of dy x dx; does nothing when a size is below 1. Throws ErrorValue.
    void map(int32_t dc, int32_t dy, int32_t dx, ImgAlignment alignment, const Allocator& allocator);
    // Re-allocates unless plane count, size and alignment already match (the pixels are then kept).
    void adjust(int32_t dc, int32_t dy, int32_t dx, ImgAlignment alignment, const Allocator& allocator);
    // Views; throw ErrorValue and leave the image empty on failure.
    void map(const img& src);
    void map(const img& src, const AOI& aoi);
    void map(const matrix<T>* const* planes, int32_t count);

    // Copies the pixel values of src (same plane count and size) into this image's planes.
    void copy(const img& src);
    // A new image mapped on that area of this image.
    img getAOI(const AOI& aoi) const;
    // A new image whose planes are views of count planes of this image from plane first on (no copy).
    // A count below 1 gives an empty image; a range outside the planes throws ErrorValue.
    img getCOI(int32_t first, int32_t count) const;
    // The first three planes.
    img getRGB() const { return getCOI(0, 3); }

    int32_t width() const { return m_numPlanes < 1 ? 0 : m_planes[0].cols(); }
    int32_t height() const { return m_numPlanes < 1 ? 0 : m_planes[0].rows(); }
    int32_t numPlanes() const { return m_numPlanes; }
    matrix<T>& operator[](int32_t i) { return m_planes[static_cast<size_t>(i)]; }
    const matrix<T>& operator[](int32_t i) const { return m_planes[static_cast<size_t>(i)]; }
    matrix<T>& plane(int32_t i) { return m_planes[static_cast<size_t>(i)]; }
    const matrix<T>& plane(int32_t i) const { return m_planes[static_cast<size_t>(i)]; }
    const ImgAlignment& alignment() const { return m_alignment; }
    const AOI& aoi() const { return m_aoi; }

private:
    // Planes destroyed (capacity kept), plane count 0, AOI zero, flag cleared, unaligned record.
    void makeEmpty();
    void reservePlanes(int32_t count, const char* where);
    // Makes this (empty) image a view of the planes of src in coi; throws and stays empty on failure.
    void mapChannels(const img& src, const COI& coi);
    // Empties this image, then takes one plane per plane of src, each set up by addPlane(plane, src
    // plane); throws when src's planes differ in size. False (and empty) when src has no plane.
    template <typename AddPlane>
    bool mapPlanesOf(const img& src, const char* where, AddPlane addPlane);

    std::vector<matrix<T>> m_planes;
    // Forces adjust to re-create the planes.
    bool m_reallocate = false;
    int32_t m_numPlanes = 0;
    ImgAlignment m_alignment;
    AOI m_aoi;
};

// ---------------------------------------------------------------------------------------------------------

template <typename T>
img<T>::img() {
    m_alignment = ImgAlignment::unaligned();
}

template <typename T>
img<T>::img(int32_t dc, int32_t dy, int32_t dx, ImgAlignment alignment, const Allocator& allocator) : img() {
    map(dc, dy, dx, alignment, allocator);
}

template <typename T>
img<T>::img(const img& src) : img() {
    map(src);
}

template <typename T>
img<T>::img(const img& src, const AOI& aoi) : img() {
    map(src, aoi);
}

template <typename T>
img<T>::img(const matrix<T>& plane) : img() {
    const matrix<T>* planes[1] = {&plane};
    map(planes, 1);
}

template <typename T>
img<T>& img<T>::operator=(const img& src) {
    if (this != &src)
        map(src);
    return *this;
}

template <typename T>
void img<T>::makeEmpty() {
    m_planes.clear();
    m_numPlanes = 0;
    m_aoi = AOI();
    m_reallocate = false;
    m_alignment = ImgAlignment::unaligned();
}

template <typename T>
void img<T>::reservePlanes(int32_t count, const char* where) {
    m_planes.reserve(static_cast<size_t>(count));
    if (m_planes.capacity() != static_cast<size_t>(count))
        detail::logImgWarning(
            detail::formatCapacityWarning(where, static_cast<long>(count), static_cast<long>(m_planes.capacity())));
}

template <typename T>
void img<T>::map(int32_t dc, int32_t dy, int32_t dx, ImgAlignment alignment, const Allocator& allocator) {
    if (dc < 1 || dy < 1 || dx < 1)
        return;
    try {
        try {
            // Planes held from before would otherwise stay in front of the new ones.
            if (!m_planes.empty() || m_numPlanes != 0)
                makeEmpty();
            m_aoi = AOI(0, dy, 0, dx);
            reservePlanes(dc, "map(dc,dy,dx,align,alloc)");
            for (int32_t i = 0; i < dc; ++i) {
                m_planes.emplace_back();
                m_planes.back().resize(dy, dx, alignment, allocator, "IlvanMatrix", __LINE__);
            }
            m_numPlanes = dc;
            m_reallocate = false;
            m_alignment = alignment;
        } catch (const std::bad_alloc& e) {
            throw ErrorValue("bad alloc: %s", e.what());
        }
    } catch (ErrorValue& e) {
        e.prependMsg("Failed to initialize %ldx%ldx%ldx image", static_cast<long>(dx), static_cast<long>(dy),
                     static_cast<long>(dc));
        detail::logImgError(e.getMsg());
        throw;
    }
}

template <typename T>
void img<T>::adjust(int32_t dc, int32_t dy, int32_t dx, ImgAlignment alignment, const Allocator& allocator) {
    if (!m_reallocate && m_numPlanes == dc && height() == dy && width() == dx && !(m_alignment != alignment))
        return;
    try {
        makeEmpty();
        map(dc, dy, dx, alignment, allocator);
    } catch (ErrorValue& e) {
        e.prependMsg("Failed to adjust image to %ldx%ldx%ld (alignment=%s allocator=%s)", static_cast<long>(dx),
                     static_cast<long>(dy), static_cast<long>(dc), alignment.toString().c_str(),
                     allocator.name().c_str());
        detail::logImgError(e.getMsg());
        throw;
    }
}

template <typename T>
template <typename AddPlane>
bool img<T>::mapPlanesOf(const img& src, const char* where, AddPlane addPlane) {
    makeEmpty();
    if (src.m_numPlanes < 1)
        return false;
    reservePlanes(src.m_numPlanes, where);
    const matrix<T>& first = src.m_planes[0];
    for (int32_t i = 0; i < src.m_numPlanes; ++i) {
        const matrix<T>& p = src.m_planes[static_cast<size_t>(i)];
        addPlane(m_planes, p);
        if (p.cols() != first.cols() || p.rows() != first.rows())
            throw ErrorValue("img<T>::map(img) : inconsistent image sizes");
    }
    m_numPlanes = src.m_numPlanes;
    return true;
}

template <typename T>
void img<T>::map(const img& src) {
    if (&src == this) {
        const img keep(src);
        map(keep);
        return;
    }
    try {
        try {
            if (!mapPlanesOf(src, "map(img)",
                             [](std::vector<matrix<T>>& planes, const matrix<T>& p) { planes.push_back(p); }))
                return;
            m_aoi = src.m_aoi;
        } catch (const std::bad_alloc& e) {
            throw ErrorValue("bad alloc: %s", e.what());
        }
    } catch (ErrorValue& e) {
        makeEmpty();
        e.prependMsg("Failed to map img on  img of dimensions %s", imgDimsToString(src).c_str());
        detail::logImgError(e.getMsg());
        throw;
    }
}

template <typename T>
void img<T>::map(const img& src, const AOI& aoi) {
    if (&src == this) {
        const img keep(src);
        map(keep, aoi);
        return;
    }
    try {
        try {
            if (!mapPlanesOf(src, "map(img,aoi)", [&aoi](std::vector<matrix<T>>& planes, const matrix<T>& p) {
                    planes.emplace_back();
                    planes.back().map(p, aoi);
                }))
                return;
            m_aoi = aoi;
        } catch (const std::bad_alloc& e) {
            throw ErrorValue("bad alloc: %s", e.what());
        }
    } catch (ErrorValue& e) {
        makeEmpty();
        e.prependMsg("Failed to map AOI %s (%ld,%ld) on img %s", aoi.toString().c_str(),
                     static_cast<long>(aoi.col0) + aoi.cols - 1, static_cast<long>(aoi.row0) + aoi.rows - 1,
                     imgDimsToString(src).c_str());
        detail::logImgError(e.getMsg());
        throw;
    }
}

template <typename T>
void img<T>::map(const matrix<T>* const* planes, int32_t count) {
    try {
        try {
            // The matrices are taken before this image lets its planes go, so that they may be planes of
            // this very image.
            std::vector<matrix<T>> taken;
            long nullIndex = -1;
            if (planes != nullptr && count >= 1) {
                taken.reserve(static_cast<size_t>(count));
                for (int32_t i = 0; i < count; ++i) {
                    if (planes[i] == nullptr) {
                        nullIndex = i;
                        break;
                    }
                    taken.push_back(*planes[i]);
                }
            }
            makeEmpty();
            if (planes == nullptr || count < 1)
                return;
            reservePlanes(count, "map(const matrix<T>* m[],SInt N)");
            for (size_t i = 0; i < taken.size(); ++i) {
                if (taken[i].cols() != taken[0].cols() || taken[i].rows() != taken[0].rows()) {
                    makeEmpty();
                    throw ErrorValue("matrices differ in size");
                }
                m_planes.push_back(taken[i]);
            }
            if (nullIndex >= 0) {
                makeEmpty();
                throw ErrorValue("matrix %ld is NULL", nullIndex);
            }
            m_numPlanes = count;
            m_aoi = AOI(0, height(), 0, width());
        } catch (const std::bad_alloc& e) {
            throw ErrorValue("bad alloc: %s", e.what());
        }
    } catch (ErrorValue& e) {
        makeEmpty();
        e.prependMsg("img<T>::map(matrix<T>**): failed to map img on array of matrices");
        detail::logImgError(e.getMsg());
        throw;
    }
}

template <typename T>
void img<T>::copy(const img& src) {
    if (width() != src.width() || height() != src.height() || m_numPlanes != src.m_numPlanes)
        throw ErrorValue("%s: images differ in size: [%ld][%ld][%ld] != [%ld][%ld][%ld]", "img<T>::copy(img)",
                         static_cast<long>(m_numPlanes), static_cast<long>(height()), static_cast<long>(width()),
                         static_cast<long>(src.m_numPlanes), static_cast<long>(src.height()),
                         static_cast<long>(src.width()));
    for (int32_t i = 0; i < m_numPlanes; ++i)
        matcopy(m_planes[static_cast<size_t>(i)], src.m_planes[static_cast<size_t>(i)]);
}

template <typename T>
img<T> img<T>::getAOI(const AOI& aoi) const {
    return img(*this, aoi);
}

template <typename T>
void img<T>::mapChannels(const img& src, const COI& coi) {
    try {
        try {
            makeEmpty();
            if (coi.count < 1)
                return;
            if (coi.first < 0 || static_cast<int64_t>(coi.first) + coi.count > src.m_numPlanes)
                throw ErrorValue("can't create COI(%ld,%ld) of image with only %ld color channels",
                                 static_cast<long>(coi.first), static_cast<long>(coi.count),
                                 static_cast<long>(src.m_numPlanes));
            reservePlanes(coi.count, "map(img,coi)");
            const matrix<T>& first = src.m_planes[0];
            for (int32_t i = coi.first; i < coi.first + coi.count; ++i) {
                const matrix<T>& p = src.m_planes[static_cast<size_t>(i)];
                if (p.cols() != first.cols() || p.rows() != first.rows())
                    throw ErrorValue("img<T>::map(img) : inconsistent image sizes");
                m_planes.push_back(p);
            }
            m_numPlanes = coi.count;
            m_aoi = src.m_aoi;
        } catch (const std::bad_alloc& e) {
            throw ErrorValue("bad alloc: %s", e.what());
        }
    } catch (ErrorValue& e) {
        makeEmpty();
        e.prependMsg("Failed to map img on COI %s of img %s", coi.toString().c_str(), imgDimsToString(src).c_str());
        detail::logImgError(e.getMsg());
        throw;
    }
}

template <typename T>
img<T> img<T>::getCOI(int32_t first, int32_t count) const {
    img view;
    view.mapChannels(*this, COI(first, count));
    return view;
}

extern template class img<unsigned short>;
extern template class img<unsigned int>;

} // namespace Orvik
