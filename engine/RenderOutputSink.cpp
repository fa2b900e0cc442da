/*
 * Slots joined through connect receive the caller's raw pointer from send, which neither copies
 * nor frees the set.
 */
#include "engine/RenderOutputSink.h"

RenderOutputSink::RenderOutputSink() {}

RenderOutputSink::~RenderOutputSink() {}

boost::signals2::connection RenderOutputSink::connect(const OutputSignal::slot_type& slot) {
    return mSignal.connect(slot);
}

ErrorValue RenderOutputSink::send(RenderOutputSet* set) {
    mSignal(set);
    return ErrorValue();
}
