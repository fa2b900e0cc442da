/*
 * Gives a point grid its shared storage and passes on its context source.
 */
#include "gl/PointGrid.h"

namespace kelmo {

PointGridStorage::~PointGridStorage() = default;

PointGrid::PointGrid(GlContextSource* source)
    : GpuProperty(source), kelmoStorageProperty<PointGridStorage>(new PointGridStorage) {}

PointGrid::~PointGrid() = default;

} // namespace kelmo
