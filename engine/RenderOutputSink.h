#pragma once

#include <boost/signals2/signal.hpp>

#include "foundation/ErrorValue.h"

class RenderOutputSet;

// Receiver of the render-output sets of a graph processor: hands each set to the connected slots,
// synchronously on the thread that ran the frame.
class RenderOutputSink {
public:
    typedef boost::signals2::signal<void(RenderOutputSet*)> OutputSignal;

    RenderOutputSink();
    virtual ~RenderOutputSink();

    RenderOutputSink(const RenderOutputSink&) = delete;
    RenderOutputSink& operator=(const RenderOutputSink&) = delete;

    boost::signals2::connection connect(const OutputSignal::slot_type& slot);

    // Calls every connected slot with the set, in the signal's order, and returns no error. An
    // exception of a slot passes on to the caller (an empty function raises
    // boost::bad_function_call).
    ErrorValue send(RenderOutputSet* set);

private:
    OutputSignal mSignal;
};
