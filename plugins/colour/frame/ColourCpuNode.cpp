/*
 * Drives a frame through the CPU colour nodes: takes the input image, chooses between writing in
 * place and a new output, lets a subclass process it and hands the result to the output port.
 * ColourCpuNode does this around one call to processImage. ColourRowNode splits it into beginRows,
 * row ranges and endRows, in that order, with the images held in members in between. Both log an
 * ErrorValue and rethrow it with the node's id in front.
 */
#include "plugins/colour/frame/ColourCpuNode.h"

#include "foundation/parallel/StripedParallelProcessor.h"
#include "imagelib/Matrix.h"
#include "plugins/colour/frame/ColourThreadSettings.h"

ColourCpuNode::ColourCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                             const Vexa::Memory::MemAllocator* allocator)
    : NodeImgProcMonadic(id, alignment, allocator) {
    setCanDisable(true);
    inPort().setDataAccessPolicy(getDataAccessPolicy());
}

ColourCpuNode::~ColourCpuNode() {}

DataAccessPolicy ColourCpuNode::getDataAccessPolicy() {
    return isDisabled() ? DataAccessPropagate : DataAccessCopyOnWrite;
}

NodeMsgResponse ColourCpuNode::receiveAfterModel(const NodeMessage& msg, ColourThreadSettings* threads) {
    NodeMsgResponse reply;
    // The node's text is made only for the thread messages, the only ones that can need it.
    if (threads && ColourThreadSettings::isThreadMessage(msg.first) && threads->receive(reply, msg, getId().toString()))
        return reply;
    return NodeImgProcMonadic::receiveMsg(msg);
}

void ColourCpuNode::beginFrame() {}

void ColourCpuNode::checkInput(const Orvik::img<unsigned short>&) {}

int ColourCpuNode::outputPlanes(const Orvik::img<unsigned short>& in) const {
    return in.numPlanes();
}

Orvik::img<unsigned short> ColourCpuNode::prepareOutput(const Orvik::img<unsigned short>& in, bool& inPlace) {
    beginFrame();
    // Checked before the output is mapped or allocated, so a refused input costs no image.
    checkInput(in);
    Orvik::img<unsigned short> out;
    inPlace = !inPort().getCopyMark() && getDataAccessPolicy() != DataAccessReadOnly;
    if (inPlace) {
        // outputPlanes is not asked here: an in-place output has the input's planes.
        out.map(in);
    } else {
        // A fresh image every frame: the previous frame's output may still be held downstream.
        out.adjust(outputPlanes(in), in.height(), in.width(), getAlignment(), getAllocator());
    }
    return out;
}

void ColourCpuNode::process(NodePortOut*, FrameInfo*) {
    try {
        if (isDisabled()) {
            processIfDisabled();
            return;
        }
        const Orvik::img<unsigned short>& in = inPort().getImage();
        bool inPlace = false;
        Orvik::img<unsigned short> out = prepareOutput(in, inPlace);
        processImage(in, out, inPlace);
        // Set only after processImage, so a frame that throws there does not replace the port's
        // image.
        outPort().setImage(out);
        outPort().setMetaData(inPort().getMetaData());
    } catch (ErrorValue& e) {
        logError("process failed: %s", e.getMsg().c_str());
        throw e.prependMsg("Processing failed in node %s", getId().toString().c_str());
    }
}

ColourRowNode::ColourRowNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                             const Vexa::Memory::MemAllocator* allocator)
    : ColourCpuNode(id, alignment, allocator), mRowsInPlace(false) {}

ColourRowNode::~ColourRowNode() {}

void ColourRowNode::fail(ErrorValue& e) {
    logError("process failed: %s", e.getMsg().c_str());
    throw e.prependMsg("Processing failed in node %s", getId().toString().c_str());
}

void ColourRowNode::process(NodePortOut* port, FrameInfo* frameInfo) {
    if (isDisabled()) {
        // The try covers only this call: beginRows and endRows call fail themselves, and a wider
        // one would log and prefix their errors a second time.
        try {
            processIfDisabled();
        } catch (ErrorValue& e) {
            fail(e);
        }
        return;
    }
    beginRows(port, frameInfo);
    // With skipped rows an empty ErrorValue stands for success, and endRows still runs to finish
    // and release the images.
    endRows(skipsRows() ? ErrorValue() : rowProcessor().run());
}

bool ColourRowNode::beginRows(NodePortOut*, FrameInfo*) {
    if (isDisabled()) return false;
    try {
        const Orvik::img<unsigned short>& in = inPort().getImage();
        bool inPlace = false;
        Orvik::img<unsigned short> out = prepareOutput(in, inPlace);
        mRowsIn = in;
        mRowsOut = out;
        mRowsInPlace = inPlace;
        beginImage(mRowsIn, mRowsOut, inPlace);
        rowProcessor().setHeight(in.height());
        // The port gets the image before its rows are computed; endRows marks the port dirty if
        // they fail.
        outPort().setImage(out);
        outPort().setMetaData(inPort().getMetaData());
    } catch (ErrorValue& e) {
        // Dropped first, because fail throws and nothing after it would run.
        abandonRows();
        fail(e);
    }
    return true;
}

int ColourRowNode::rowCount() const {
    return mRowsIn.height();
}

std::size_t ColourRowNode::rowBytes() const {
    // The cast makes the whole product std::size_t. With 2-byte samples, 3 planes in, 3 out and a
    // width of 1920 give 6 * 1920 * 2 = 23040 bytes per row.
    return static_cast<std::size_t>(mRowsIn.numPlanes() + mRowsOut.numPlanes()) * mRowsIn.width() *
           sizeof(unsigned short);
}

int ColourRowNode::rowAlignment() const {
    return rowProcessor().getStripeAlignment();
}

const GenericParallelProcessor& ColourRowNode::rowThreads() const {
    return rowProcessor();
}

ErrorValue ColourRowNode::runRows(int firstRow, int endRow) {
    if (skipsRows()) return ErrorValue();
    // processStripe takes a count, not an end: a call with 10 and 25 covers rows 10 to 24 and
    // passes on 10 and 15.
    return rowProcessor().processStripe(firstRow, endRow - firstRow);
}

bool ColourRowNode::rowsCompleteOut() const {
    // The rows are the whole output only if endImage writes nothing more.
    return !endImageWrites(mRowsIn, mRowsInPlace);
}

void ColourRowNode::endRows(const ErrorValue& rowResult) {
    try {
        // Thrown into the handler below, so a failed row run is cleaned up and reported like a
        // failed endImage, which is then not called.
        if (rowResult.isError()) throw rowResult;
        endImage(mRowsIn, mRowsOut, mRowsInPlace);
    } catch (ErrorValue& e) {
        abandonRows();
        outPort().setDirty(true);
        fail(e);
    }
    abandonRows();
}

void ColourRowNode::abandonRows() {
    mRowsIn = Orvik::img<unsigned short>();
    mRowsOut = Orvik::img<unsigned short>();
    mRowsDestination = Orvik::img<unsigned short>();
}

bool ColourRowNode::writeRowsInto(const Orvik::img<unsigned short>& destination) {
    // Refused when no row run would fill the destination, or when endImage would still write,
    // since that goes to mRowsOut. Equal plane counts are settled here, before the loop indexes
    // both images.
    if (skipsRows() || endImageWrites(mRowsIn, mRowsInPlace) || destination.numPlanes() != mRowsOut.numPlanes() ||
        destination.width() != mRowsOut.width() || destination.height() != mRowsOut.height())
        return false;
    for (int p = 0; p < destination.numPlanes(); ++p)
        if (destination[p].rows() < mRowsOut[p].rows() || destination[p].cols() < mRowsOut[p].cols()) return false;
    // Stored before the call because writeOutInto gets a reference to the member, which then holds
    // the image until abandonRows.
    mRowsDestination = destination;
    if (writeOutInto(mRowsDestination)) return true;
    mRowsDestination = Orvik::img<unsigned short>();
    return false;
}

bool ColourRowNode::writeOutInto(Orvik::img<unsigned short>&) {
    return false;
}

void ColourRowNode::endImage(const Orvik::img<unsigned short>&, Orvik::img<unsigned short>&, bool) {}

bool ColourRowNode::endImageWrites(const Orvik::img<unsigned short>&, bool) const {
    return false;
}

void ColourRowNode::processImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, bool inPlace) {
    // The same order as beginRows, the row run and endRows, but on the caller's images and with
    // errors thrown unchanged.
    beginImage(in, out, inPlace);
    rowProcessor().setHeight(in.height());
    if (!skipsRows()) {
        const ErrorValue err = rowProcessor().run();
        if (err.isError()) throw err;
    }
    endImage(in, out, inPlace);
}

namespace colourframe {

void checkPlaneSizes(const Orvik::img<unsigned short>& in, int planes) {
    // Plane 0 is the measure, so the loop starts at 1. Larger planes pass, and with planes = 3 an
    // image of 2 has only plane 1 checked.
    for (int p = 1; p < planes && p < in.numPlanes(); ++p) {
        if (in[p].rows() < in.height() || in[p].cols() < in.width())
            throw ErrorValue("plane %d (%dx%d) is smaller than plane 0 (%dx%d)", p, in[p].rows(), in[p].cols(),
                             in.height(), in.width());
    }
}

void copyPlanes(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, int first, int last) {
    // last is exclusive, so first >= last copies nothing.
    for (int p = first; p < last; ++p)
        Orvik::matcopy(out[p], in[p]);
}

} // namespace colourframe
