#pragma once

#include <cstddef>
#include <string>

class NodePortOut;

namespace Orvik {
template <typename T>
class img;
}

// Takes the rows of a run's target image while the row chain that computes them still holds them in
// cache, e.g. to write them into a caller's buffer of another layout. Given to Graph::process for one
// run. The graph offers the target port only when the target's node is the last node of a row chain
// (see RowStage) that runs this frame and leaves its out image complete after its rows; then each
// band of rows goes to writeRows right after the target node computed it, or, where the sink offers
// a destination that the stage computing the rows can write into, the rows go there instead.
// Otherwise the sink is not asked at all, and the caller handles the target image after the run as it
// would without a sink.
class OutputRowSink {
public:
    virtual ~OutputRowSink() {}

    // On the graph's thread, after the target node's set-up: port holds the image the chain is about
    // to compute. True: the sink takes this run's rows. False: it takes none and is not called again
    // in this run. Must not throw.
    virtual bool beginRows(NodePortOut* port) = 0;
    // After beginRows said true: the caller's buffer as an image of the target image's size and
    // planes, when the stage that computes the target's rows may write them there itself
    // (RowStage::writeRowsInto); writeRows is then not called, and endRows reports as before. Null:
    // every band goes through writeRows. Valid until endRows.
    virtual const Orvik::img<unsigned short>* destination() const { return nullptr; }
    // After destination: this run's rows go into it from the chain (writeRows is not called).
    virtual void destinationTaken() {}
    // Bytes the sink touches per row beyond the target image's own rows (its part of a band's working
    // set).
    virtual std::size_t rowBytes() const = 0;
    // Rows [firstRow, endRow) of the target image are final. Called concurrently for disjoint ranges;
    // must not throw.
    virtual void writeRows(int firstRow, int endRow) = 0;
    // After the run, when beginRows said true. complete: every row went through writeRows and every
    // node of the chain finished; false when the chain failed (rows may have been left out, and
    // those handed over may come from a frame that failed).
    virtual void endRows(bool complete) = 0;
    // The name under which the time of writeRows shows in the run's node times.
    virtual std::string timeName() const = 0;
};
