#pragma once

#include "foundation/parallel/GenericParallelProcessor.h"

// Gives each thread index a unit of the subclass's choosing (typically one colour plane, or one part
// of a plane): processThread(i) is processPlane(i).
class PlanesParallelProcessor : public GenericParallelProcessor {
public:
    PlanesParallelProcessor();
    ~PlanesParallelProcessor() override;

    ErrorValue processThread(int index) override;
    virtual ErrorValue processPlane(int index) = 0;
};
