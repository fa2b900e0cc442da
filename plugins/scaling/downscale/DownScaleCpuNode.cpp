/*
 * Shrinks the input image either in one go through process or in ranges of rows driven by the
 * graph. For the row form, beginRows opens a frame, runRows filters ranges of it, and endRows or
 * abandonRows closes it. A non-null mRowSampler marks the open frame, while mRowsIn and mRowsOut
 * hold its images. Messages go to the settings base first and reach the monadic base if their name
 * is unknown there.
 */
#include "plugins/scaling/downscale/DownScaleCpuNode.h"

#include "foundation/HighPerfTimer.h"

// NodeImgProcMonadic is declared as the first base and so is built first, which lets its allocator
// be passed to the settings base.
DownScaleCpuNode::DownScaleCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                   const Vexa::Memory::MemAllocator* allocator)
    : NodeImgProcMonadic(id, alignment, allocator), DownScaleNodeBase(id, NodeImgProcMonadic::getAllocator())
{
    setCanDisable(true);
    inPort().setDataAccessPolicy(getDataAccessPolicy());
}

DownScaleCpuNode::~DownScaleCpuNode() {}

DataAccessPolicy DownScaleCpuNode::getDataAccessPolicy() { return DataAccessReadOnly; }

NodeMsgResponse DownScaleCpuNode::receiveMsg(const NodeMessage& msg)
{
    NodeMsgResponse reply = processMsg(msg);
    if (reply.isDataChanged()) {
        setDirty();
        return reply;
    }
    // A known name that changed nothing, or whose value was refused, is answered as it stands and
    // does not dirty the node.
    if (reply.getResult() == Node::MsgUnknown) return NodeImgProcMonadic::receiveMsg(msg);
    return reply;
}

void DownScaleCpuNode::process(NodePortOut*, FrameInfo*)
{
    logDebug("\n\r>>>>>>>>>>>>> Downscale Version May 13 2011 14:12:14 <<<<<<<<<<<<<");
    if (isDisabled()) {
        // A disabled node hands its input on unchanged.
        processIfDisabled();
        return;
    }
    const Orvik::img<unsigned short>& in = inPort().getImage();
    Orvik::img<unsigned short> out;
    Vexa::HighPerfTimer timer;
    timer.start();
    logDebug("Downscaling with method %i", mMethod);
    ErrorValue err;
    if (isPassThrough()) {
        try {
            out.adjust(in.numPlanes(), in.height(), in.width(), NodeImgProcMonadic::getAlignment(),
                       NodeImgProcMonadic::getAllocator());
            out.copy(in);
        } catch (const ErrorValue& e) {
            // Kept rather than rethrown, so that a failed copy is logged and prefixed with the
            // node id below.
            err = e;
        }
    } else if (mMethod >= 10) {
        // Built afresh for every frame, so no stale set can outlast a change of settings.
        MultiphaseFilterSet set;
        err = setupFilterSet(&set);
        if (!err.isError()) err = downscaleReferenceImplemenation(out, in, set);
        if (err.isError()) throw err;
    } else {
        err = downscale(out, in);
    }
    logDebug("process: BENCH Downscale %.2f ms", timer.stop() * 1000.0);
    if (err.isError()) {
        logError("process failed: %s", err.getMsg().c_str());
        throw err.prependMsg("Processing failed in node %s", getId().toString().c_str());
    }
    // Set after the error check, so a failed frame does not replace the image at the out port.
    outPort().setImage(out);
    outPort().setMetaData(inPort().getMetaData());
}

// Has three outcomes: true with a frame open, false when process should do the work, or a throw
// when the set-up failed. A null sampler without an error means false.
bool DownScaleCpuNode::beginRows(NodePortOut*, FrameInfo*) {
    if (isDisabled()) return false;
    ErrorValue err;
    DownSampleXtoYBase<unsigned short>* sampler = wholeRunSampler(err);
    if (sampler != nullptr) {
        const Orvik::img<unsigned short>& in = inPort().getImage();
        Orvik::img<unsigned short> out;
        err = sampler->beginRows(in, out, mSharpness, mSharpnessLimit, mFilterSize, allocator());
        if (!err.isError()) {
            mRowSampler = sampler;
            mRowsIn = in;
            mRowsOut = out;
            // The image is published before its rows are filtered; its samples are complete once
            // runRows has covered every row.
            outPort().setImage(out);
            outPort().setMetaData(inPort().getMetaData());
            return true;
        }
        sampler->endRows();
    }
    if (!err.isError()) return false;
    logError("process failed: %s", err.getMsg().c_str());
    throw err.prependMsg("Processing failed in node %s", getId().toString().c_str());
}

int DownScaleCpuNode::rowCount() const {
    return mRowsOut.height();
}

std::size_t DownScaleCpuNode::rowBytes() const {
    // Counts one input and one output row over all planes: three planes, 1920 wide on both sides,
    // give (5760 + 5760) * 2 = 23040 bytes.
    return (static_cast<std::size_t>(mRowsIn.numPlanes()) * mRowsIn.width() +
            static_cast<std::size_t>(mRowsOut.numPlanes()) * mRowsOut.width()) *
           sizeof(unsigned short);
}

int DownScaleCpuNode::rowAlignment() const {
    return downsample_detail::kBandChunkRows;
}

const GenericParallelProcessor& DownScaleCpuNode::rowThreads() const {
    // Asked after beginRows only; the 1:1 sampler stands in should the graph ask at another time.
    return mRowSampler != nullptr ? mRowSampler->rowThreads() : mDownSample1to1.rowThreads();
}

ErrorValue DownScaleCpuNode::runRows(int firstRow, int endRow) {
    if (mRowSampler == nullptr) return ErrorValue("internal error: DownScale rows without a frame");
    return mRowSampler->runRows(firstRow, endRow);
}

// Accepts the table if it covers exactly the planes of the open output image, in place. Comparing
// the address of row 0 in each plane proves that; the checks on plane count and size come first
// because row 0 must exist.
bool DownScaleCpuNode::takeCellMap(const CellSampleMap& map) {
    const int planes = mRowsOut.numPlanes();
    if (mRowSampler == nullptr || map.table == nullptr || map.planeCount != planes || planes < 1 ||
        planes > CellSampleMap::kMaxPlanes || mRowsOut.height() < 1 || mRowsOut.width() < 1 ||
        map.plane != mRowsOut[0].row(0))
        return false;
    for (int p = 1; p < planes; ++p)
        if (map.laterPlanes[p - 1] != mRowsOut[p].row(0)) return false;
    mRowSampler->mapRowsThrough(map.table);
    return true;
}

void DownScaleCpuNode::endRows(const ErrorValue& rowResult) {
    // The frame is closed before the error is passed on, so the node holds no sampler or images
    // whatever failRows does.
    abandonRows();
    if (rowResult.isError()) failRows(rowResult);
}

// May be called with no frame open: the sampler is then skipped and the images are simply emptied
// again.
void DownScaleCpuNode::abandonRows() {
    if (mRowSampler != nullptr) mRowSampler->endRows();
    mRowSampler = nullptr;
    mRowsIn = Orvik::img<unsigned short>();
    mRowsOut = Orvik::img<unsigned short>();
}
