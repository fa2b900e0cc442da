#pragma once

#include <cstdint>

#include "gl/KelmoStorage.h"

namespace kelmo {

// Storage of a point grid. The grid holds no GL object yet: its name and flag stay 0.
class PointGridStorage : public kelmoManagedStorage {
public:
    ~PointGridStorage() override;

    std::uint32_t name = 0;
    bool flag = false;
    std::int32_t reserved[4] = {0, 0, 0, 0};
};

// A grid of points drawn over a texture. Every texture storage holds one; it has no operations
// beyond construction and release.
class PointGrid : public GpuProperty, public kelmoStorageProperty<PointGridStorage> {
public:
    explicit PointGrid(GlContextSource* source);
    PointGrid(const PointGrid&) = default;
    PointGrid& operator=(const PointGrid&) = default;
    ~PointGrid() override;
};

} // namespace kelmo
