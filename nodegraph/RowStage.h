#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/ErrorValue.h"
#include "nodegraph/FrameInfo.h"

class GenericParallelProcessor;
class NodePortOut;

namespace Orvik {
template <typename T>
class img;
}

// What a row stage does to the first planes of its image when it changes the samples in place, each
// into a value that depends only on the sample's own value and its place's 2 x 2 cell (a mosaic's
// colour, by the parities of the row and column in the image); every plane it changes the same way.
class CellSampleMap {
public:
    virtual ~CellSampleMap() {}
    // out[i] = the mapping of in[i] in the cell of row parity rowParity and column parity colParity,
    // for i < n (0 or 1 each). out may be in.
    virtual void mapSamples(const unsigned short* in, unsigned short* out, std::size_t n, int rowParity,
                            int colParity) const = 0;
    // First sample of the plane the mapping changes (the stage's in and out plane 0).
    const unsigned short* plane = nullptr;
    // Planes the mapping changes: 0 to planeCount - 1 (at most kMaxPlanes); the first samples of
    // planes 1 and up in laterPlanes.
    static const int kMaxPlanes = 3;
    int planeCount = 1;
    const unsigned short* laterPlanes[kMaxPlanes - 1] = {nullptr, nullptr};
    // Where the mapping depends on the sample's value alone: its 65536 entries (out = table[in]),
    // for a stage that looks its results up instead of calling mapSamples; null otherwise.
    const std::uint16_t* table = nullptr;
};

// What a CPU node with one image in port and one image out port offers when every row of its out
// image depends only on the same row of its in image (or, for a stage that can only start a chain,
// on rows of its complete in image around it). The graph then runs a chain of such nodes, each
// feeding only the next, in one parallel run: every thread walks its stripe in bands of a few rows and
// applies each node's rows to a band before it moves on, so that the band stays in cache and each
// sample travels through memory once per chain instead of once per node.
//
// A node that offers it implements its own process as beginRows, its usual parallel run over
// runRows, then endRows, so that alone it behaves as before. For one frame the graph calls, on the
// graph's thread: beginRows; then runRows from any number of threads on disjoint row ranges; then
// endRows (or abandonRows when the chain fails before the node's turn).
class RowStage {
public:
    virtual ~RowStage() {}

    // Everything the node's process does for a frame but the pixel loop: the checks, tables and
    // threading settings, the out image (the in image itself or an image of its own, by the usual
    // rule) on the out port with its metadata, the out port clean. False, with nothing changed: the
    // node cannot work row by row this frame (e.g. it is disabled); the graph calls process instead.
    // A failure is thrown as process throws it.
    virtual bool beginRows(NodePortOut* port, FrameInfo* frameInfo) = 0;
    // Rows of the out image that beginRows set.
    virtual int rowCount() const = 0;
    // Bytes one row of the images the node reads and writes spans, all planes (a band's working set).
    virtual std::size_t rowBytes() const = 0;
    // Stripes and bands start on multiples of this.
    virtual int rowAlignment() const { return 1; }
    // True for a stage whose out rows read rows of its in image around their own: its in image must be
    // complete before its rows run, so it can only be the first stage of a chain. Asked before
    // beginRows.
    virtual bool firstInChainOnly() const { return false; }
    // The processor whose threading model, group and thread count beginRows brought up to date.
    virtual const GenericParallelProcessor& rowThreads() const = 0;
    // Computes rows [firstRow, endRow) of every plane of the out image. Called concurrently for
    // disjoint ranges; a failure is returned (or thrown) and goes to endRows.
    virtual ErrorValue runRows(int firstRow, int endRow) = 0;
    // False when endRows still writes into the out image (planes the rows leave alone): no stage
    // may read its rows before that, so the chain ends with this node. Asked after beginRows.
    virtual bool rowsCompleteOut() const { return true; }
    // Called after beginRows on every stage of a chain but its first: the rows it reads were just
    // written by the stage before it and are in the cache when its runRows reads them. A node whose
    // rows ask for their lines ahead (as they do for rows that come from memory) may stop asking.
    // beginRows starts a frame without it.
    virtual void rowsInCache() {}
    // Asked after beginRows on every stage of a chain but its first: the mapping when this frame's
    // rows do nothing but change its first planes in place by a CellSampleMap (further planes stay as
    // they are); null otherwise. It stays valid until endRows or abandonRows.
    virtual const CellSampleMap* cellMap() const { return nullptr; }
    // Asked after beginRows of the stage before such a stage: true when this stage's rows now apply
    // map to their out samples of map's planes as well, so that the next stage has nothing left to do;
    // the graph then calls cellMapTaken on it. beginRows starts a frame without a map.
    virtual bool takeCellMap(const CellSampleMap&) { return false; }
    // The stage before took this stage's cellMap: its rows compute nothing this frame.
    virtual void cellMapTaken() {}
    // Asked after the cell maps were handed on, of the stage whose rows compute the final samples of
    // the run's target, when the run's caller offers a buffer of its own for them: true when this
    // stage's rows now write their out samples into destination's planes instead of its out image,
    // which then does not hold this frame's result (the graph marks the out port dirty after the
    // run). destination stays valid until endRows or abandonRows. Default: false, the rows stay.
    virtual bool writeRowsInto(const Orvik::img<unsigned short>& destination) {
        (void)destination;
        return false;
    }
    // After all rows ran: rowResult is what the row calls reported, merged. Throws as process throws
    // (the out port is dirty again then); otherwise finishes the frame. Drops what beginRows held.
    virtual void endRows(const ErrorValue& rowResult) = 0;
    // Drops what beginRows held without finishing; the graph marks the out port dirty.
    virtual void abandonRows() = 0;
};
