#include "nodegraph/NodeGpuProcDyadic.h"

NodeGpuProcDyadic::NodeGpuProcDyadic(ElementIdHashedString id, GlContextSource* source)
    : NodeGpuProcKadic(2, 1, id, source), mIn0(getInPortAt(0)), mIn1(getInPortAt(1)), mOut(getOutPortAt(0)) {}

NodeGpuProcDyadic::~NodeGpuProcDyadic() {}

PortDependencyList NodeGpuProcDyadic::getPortDependencies() {
    return PortDependencyList{PortDependency(mIn0->getId(), mOut->getId()),
                              PortDependency(mIn1->getId(), mOut->getId())};
}
