/*
 * Runs the Bayer white balance as a striped row stage. Messages only store settings and mark the
 * node dirty; beginFrame then turns pattern and gains into per-cell factors, and beginImage copies
 * these with offset and depth into the stripe processor and the cell mapping. An in-place frame
 * can be computed either by the stripes or, through cellMap and cellMapTaken, by the preceding
 * stage.
 */
#include "plugins/colour/bayercolorbalance/BayerColorBalanceCpuNode.h"

#include <algorithm>

#include <boost/any.hpp>

#include "nodegraph/NodeMsgHandlers.h"

BayerColorBalanceCpuNode::ParallelProcessor::ParallelProcessor()
    : input(nullptr), output(nullptr), bitDepth(16), dataOffset(0) {}

ErrorValue BayerColorBalanceCpuNode::ParallelProcessor::processStripe(int firstRow, int numRows) {
    // The stripe is cut to the rows of the image, so one that reaches past the last row handles
    // just the rows that exist.
    const int first = std::max(firstRow, 0);
    const int end = std::min(firstRow + numRows, input->height());
    colour::applyBayerBalance(*input, *output, first, end, factors, dataOffset, bitDepth);
    return ErrorValue();
}

BayerColorBalanceCpuNode::BayerColorBalanceCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                                   const Vexa::Memory::MemAllocator* allocator)
    : ColourRowNode(id, alignment, allocator),
      ColorBalanceNodeBase(id),
      mPatternChanged(true),
      mPattern("RGGB"),
      mBitDepth(16) {}

BayerColorBalanceCpuNode::~BayerColorBalanceCpuNode() {}

NodeMsgResponse BayerColorBalanceCpuNode::receiveMsg(const NodeMessage& msg) {
    return NodeMsgHandlers::modelFirst(*this, static_cast<ColorBalanceNodeBase&>(*this), msg, [&] {
        bool own = false;
        NodeMsgResponse answer;
        NodeMsgHandlers::guardMessage(answer, getId(), msg, [&]() { own = receiveOwn(answer, msg); });
        // A throw inside receiveOwn leaves own false, so the error result is tested too; otherwise
        // a refused value would go on to the thread and base handlers and lose its answer.
        if (own || answer.getResult() == Node::MsgInvalidData)
            return answer;
        const NodeMsgResponse reply = receiveAfterModel(msg, &mThreads);
        if (reply.isDataChanged() && msg.first == ColourThreadMessages::kSetNumCpuThreads)
            logDebug("BayerColorBalanceCpuNode::receiveMsg numCpuThreads: %d", mThreads.getThreadCount());
        else if (reply.isDataChanged() && msg.first == ColourThreadMessages::kSetThreadingModel)
            logDebug("BayerColorBalanceCpuNode::receiveMsg threadModel: %s", mThreads.getModelName().c_str());
        return reply;
    });
}

bool BayerColorBalanceCpuNode::receiveOwn(NodeMsgResponse& reply, const NodeMessage& msg) {
    if (msg.first == ColorBalanceMessages::kBayerPattern) {
        // Upper-casing comes before the comparison, so "rggb" after "RGGB" counts as no change.
        const std::string pattern = colour::upperCasePattern(boost::any_cast<std::string>(msg.second));
        reply.set(Node::MsgHandled);
        if (pattern != mPattern) {
            mPattern = pattern;
            mPatternChanged = true;
            setDirty();
            reply.setDataChanged(true);
            logDebug("BayerColorBalanceCpuNode::receiveMsg Bayerpattern: %s", mPattern.c_str());
        }
        return true;
    }
    if (msg.first == ColorBalanceMessages::kBitDepth) {
        const int depth = boost::any_cast<int>(msg.second);
        // The clamp limit is 2^depth - 1 of a 16-bit sample.
        if (depth < 1 || depth > 16)
            throw ErrorValue("bit depth %d is outside 1 ... 16", depth);
        reply.set(Node::MsgHandled);
        if (depth != mBitDepth) {
            mBitDepth = depth;
            setDirty();
            reply.setDataChanged(true);
            logDebug("BayerColorBalanceCpuNode::receiveMsg Bitdepth: %d", mBitDepth);
        }
        return true;
    }
    return false;
}

void BayerColorBalanceCpuNode::beginFrame() {
    mThreads.apply(mProcessor);
    if (mPatternChanged || factorsChanged()) {
        colour::buildBayerFactors(mPattern, mRed, mGreen, mBlue, mFactors);
        // Cleared only after the build has succeeded: if a bad pattern makes it throw, the flags
        // stay set and the next frame tries again instead of using stale factors.
        mPatternChanged = false;
        clearFactorsChanged();
    }
}

void BayerColorBalanceCpuNode::CellBalance::mapSamples(const unsigned short* in, unsigned short* out, std::size_t n,
                                                       int rowParity, int colParity) const {
    // Masking with 1 lets callers pass plain row and column numbers as parities.
    colour::balanceSamples(in, out, n, k[rowParity & 1][colParity & 1], offset, bitDepth);
}

// Meaningful only after beginImage, which sets the plane; null means the frame has no mapping to
// offer.
const CellSampleMap* BayerColorBalanceCpuNode::cellMap() const {
    return mCellBalance.plane != nullptr ? &mCellBalance : nullptr;
}

void BayerColorBalanceCpuNode::cellMapTaken() {
    // Makes skipsRows true, so the balance is not applied a second time.
    mMapTaken = true;
}

void BayerColorBalanceCpuNode::beginImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out,
                                          bool inPlace) {
    // Reset for each image, or a mapping taken in one frame would suppress the rows of the next.
    mMapTaken = false;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) mCellBalance.k[r][c] = colour::fixedPointFactor(mFactors.cell[r][c]);
    mCellBalance.offset = mDataOffset;
    mCellBalance.bitDepth = mBitDepth;
    // Only in place is the balance a mapping of its in plane; otherwise its rows fill an image of
    // their own.
    mCellBalance.plane = inPlace && in.numPlanes() > 0 && in.height() > 0 && in.width() > 0 ? in[0].row(0) : nullptr;
    // Keeps stripes in units of two rows, the height of a Bayer cell.
    mProcessor.setStripeAlignment(2);
    // The images are borrowed and must outlive the stripes; the factors are copied.
    mProcessor.input = &in;
    mProcessor.output = &out;
    mProcessor.factors = mFactors;
    mProcessor.dataOffset = mDataOffset;
    mProcessor.bitDepth = mBitDepth;
}
