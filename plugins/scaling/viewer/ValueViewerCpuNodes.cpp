/*
 * Implements the double viewer, whose init() creates the sensor that passValue() feeds, and
 * instantiates the vector viewer.
 */
#include "plugins/scaling/viewer/ValueViewerCpuNodes.h"

ValueViewerCpuNode::ValueViewerCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment&,
                                       const Vexa::Memory::MemAllocator*)
    : ValueViewerNodeBase<NodeImgValue, double>(id, DataAccessPropagate) {}

ValueViewerCpuNode::~ValueViewerCpuNode() {}

void ValueViewerCpuNode::init() {
    Node::init();
    mSensor.reset(new PerformanceSensor(getId().getName().c_str(), getPerformanceMonitor(), true));
}

void ValueViewerCpuNode::passValue() {
    outPort().setValue(inPort().getValue());
    // The value is already on "out" here, and without a sensor it is just forwarded.
    if (mSensor)
        mSensor->update(inPort().getValue());
}

// Pairs with the extern template in the header, which stops including files from instantiating the
// class implicitly.
template class ValueVectorViewerCpuNode<std::pair<double, double>>;

ValueDataViewerCpuNode::ValueDataViewerCpuNode(ElementIdHashedString id)
    : ValueViewerNodeBase<Node, VariantValueTableData>(id, DataAccessReadOnly) {}

ValueDataViewerCpuNode::~ValueDataViewerCpuNode() {}
