#include "foundation/parallel/PlanesParallelProcessor.h"

PlanesParallelProcessor::PlanesParallelProcessor() = default;

PlanesParallelProcessor::~PlanesParallelProcessor() = default;

ErrorValue PlanesParallelProcessor::processThread(int index)
{
    return processPlane(index);
}
