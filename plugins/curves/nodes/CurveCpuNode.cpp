/*
 * Applies a 16-bit curve table to an image, either as a whole frame or as one stage in a chain
 * that works row by row. process runs beginRows, the striped processor and endRows; a chain calls
 * the same steps itself, with runRows for the row ranges. beginRows settles images, table and
 * lookup method, and the rows then only read that state. Between beginRows and the rows,
 * neighbouring stages may merge their work through takeCellMap, or through cellMap and
 * cellMapTaken. endRows or abandonRows ends the frame and lets go of its images.
 */
#include "plugins/curves/nodes/CurveCpuNode.h"

#include <algorithm>

#include "foundation/parallel/StripedParallelProcessor.h"
#include "nodegraph/NodeMsgHandlers.h"
#include "plugins/curves/nodes/CurveLutKernel.h"

// Applies the table to the stripes of one frame; the images and the table are set before each run
// and read-only meanwhile (the table is built on the calling thread before the run).
class CurveCpuNode::Processor : public StripedParallelProcessor {
public:
    explicit Processor(CurveCpuNode& node) : mNode(node) {}

    // The stripe arrives as start and count, while runRows takes start and end: first row 100 with
    // 50 rows becomes rows 100 to 149, with 150 as the excluded end.
    ErrorValue processStripe(int firstRow, int numRows) override { return mNode.runRows(firstRow, firstRow + numRows); }

private:
    CurveCpuNode& mNode;
};

// The processor stores only a reference to the node here, so it may be created before the node is
// fully constructed.
CurveCpuNode::CurveCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                           const Vexa::Memory::MemAllocator* allocator)
    : NodeImgProcMonadic(id, alignment, allocator), mProcessor(new Processor(*this)), mTable(nullptr), mShift(0) {
    setCanDisable(true);
    inPort().setDataAccessPolicy(getDataAccessPolicy());
}

// Defined here because the unique_ptr member needs the complete Processor type to delete it, and
// that type is defined in this file.
CurveCpuNode::~CurveCpuNode() {}

DataAccessPolicy CurveCpuNode::getDataAccessPolicy() {
    return isDisabled() ? DataAccessPropagate : DataAccessCopyOnWrite;
}

void CurveCpuNode::onModelReply(const NodeMsgResponse&) {}

void CurveCpuNode::process(NodePortOut* port, FrameInfo* frameInfo) {
    if (isDisabled()) {
        try {
            processIfDisabled();
        } catch (ErrorValue& e) {
            logError("process failed: %s", e.getMsg().c_str());
            throw e.prependMsg("Processing failed in node %s", getId().toString().c_str());
        }
        return;
    }
    // Stands outside a try block because beginRows logs its own errors and adds the node's id
    // before throwing.
    beginRows(port, frameInfo);
    endRows(mProcessor->run());
}

bool CurveCpuNode::beginRows(NodePortOut* port, FrameInfo* frameInfo) {
    if (isDisabled()) return false;
    try {
        // Comes before the run so that changed threading settings take effect with this frame.
        mThreads.apply(*mProcessor);
        NodeImgProcMonadic::process(port, frameInfo);
        const Orvik::img<unsigned short>& in = inPort().getImage();
        Orvik::img<unsigned short> out;
        // Without the copy mark, out shares the input's planes and each row is overwritten in
        // place. cellMap relies on this when it compares the row addresses of both images.
        if (!inPort().getCopyMark()) {
            out.map(in);
        } else {
            // A fresh image every frame: the previous frame's output may still be held downstream.
            out.adjust(in.numPlanes(), in.height(), in.width(), outputAlignment(), getAllocator());
        }
        const bool rebuilt = generateTable();
        const unsigned shift = tableShift();
        const ELlut<unsigned short>* lut = tableLut();
        const std::uint16_t* table = lut != nullptr ? lut->channel(0) : nullptr;
        // Guards the lookups, which do not check their index: a shift of 4 needs 65536 >> 4 = 4096
        // entries, as the largest sample 65535 reads entry 4095.
        if (table == nullptr || shift > 15 || lut->getDepth() < (65536u >> shift)) {
            throw ErrorValue("internal error: curve table of node %s is missing or too short", getId().toString().c_str());
        }
        // Looked for once per table: every entry is compared.
        if (rebuilt || table != mFormTable || shift != mFormShift) {
            // The address alone would not reveal a table rebuilt in the same storage, which is why
            // the rebuilt flag is part of the condition.
            mFormTable = table;
            mFormShift = shift;
            mUseForm = shift == 0 && curves::blockLinearHasAvx512() && curves::findBlockLinear(table, mForm);
        }
        // The frame's state is stored only after the table has passed its check, so an error above
        // does not leave this frame's images held here.
        mProcessor->setHeight(in.height());
        mRowsIn = in;
        mRowsOut = out;
        mTable = table;
        mShift = shift;
        // These three are reset for each frame, so rowsInCache, takeCellMap and cellMapTaken have
        // to be called after beginRows to have an effect.
        mRowsFromMemory = true;
        mCellMap = nullptr;
        mTableTaken = false;
        outPort().setImage(out);
        outPort().setMetaData(inPort().getMetaData());
    } catch (ErrorValue& e) {
        logError("process failed: %s", e.getMsg().c_str());
        throw e.prependMsg("Processing failed in node %s", getId().toString().c_str());
    }
    return true;
}

int CurveCpuNode::rowCount() const {
    return mRowsIn.height();
}

std::size_t CurveCpuNode::rowBytes() const {
    // Input and output are both counted, even when they share memory. Three planes in and out at
    // width 1920 give 6 * 1920 * 2 = 23040 bytes. The cast comes first so that the product is
    // formed in size_t.
    return static_cast<std::size_t>(mRowsIn.numPlanes() + mRowsOut.numPlanes()) * mRowsIn.width() *
           sizeof(unsigned short);
}

const GenericParallelProcessor& CurveCpuNode::rowThreads() const {
    return *mProcessor;
}

ErrorValue CurveCpuNode::runRows(int firstRow, int endRow) {
    // The stage before has already put these samples through the table; a second lookup would
    // apply the curve twice.
    if (mTableTaken) return ErrorValue();
    if (mCellMap != nullptr)
        curves::applyCellTables(mRowsIn[0], mRowsOut[0], mCellTables, firstRow, endRow, mRowsFromMemory);
    else if (mUseForm)
        curves::applyBlockLinear(mRowsIn, mRowsOut, mForm, firstRow, endRow);
    else
        curves::applyCurveTable(mRowsIn, mRowsOut, mTable, mShift, firstRow, endRow, mRowsFromMemory);
    return ErrorValue();
}

namespace {

// Indices of a 12-bit sample: the cell tables of the usual input fill the first-level cache by a
// third (4 x 4096 entries).
constexpr unsigned kCellIndices = 4096;

}  // namespace

bool CurveCpuNode::takeCellMap(const CellSampleMap& map) {
    // The mapping must work on the very plane this node writes, which the address of row 0 proves.
    // Any refusal happens before a member is changed, so the rows then run as beginRows set them
    // up.
    if (mTable == nullptr || mUseForm || mTableTaken || map.planeCount != 1 || map.table != nullptr ||
        mRowsIn.numPlanes() != 1 || mRowsOut.numPlanes() != 1 || mRowsOut.height() < 1 || mRowsOut.width() < 1 ||
        mRowsOut[0].row(0) != map.plane)
        return false;
    // With shift 0 the limit is 4096, so the four tables take 16384 entries and the cell of odd
    // row and even column starts at 8192. With shift 5 the table itself has just 2048 entries, and
    // the limit follows it.
    const unsigned limit = std::min(kCellIndices, 65536u >> mShift);
    mCellEntries.resize(4 * size_t(limit));
    for (int rowParity = 0; rowParity < 2; ++rowParity) {
        for (int colParity = 0; colParity < 2; ++colParity) {
            std::uint16_t* cells = &mCellEntries[size_t(limit) * size_t(2 * rowParity + colParity)];
            map.mapSamples(mTable, cells, limit, rowParity, colParity);
            mCellTables.cells[rowParity][colParity] = cells;
        }
    }
    mCellTables.limit = limit;
    mCellTables.shift = mShift;
    // The samples of a 12-bit image hardly ever come here: one call of the mapping each.
    mCellTables.fallback = [](const void* context, unsigned index, int rowParity, int colParity) {
        const CellFallback& c = *static_cast<const CellFallback*>(context);
        std::uint16_t v = c.table[index];
        c.map->mapSamples(&v, &v, 1, rowParity, colParity);
        return v;
    };
    // Only the address of the mapping is kept, so the caller's object must stay alive until the
    // rows are done.
    mCellFallback = CellFallback{mTable, &map};
    mCellTables.context = &mCellFallback;
    mCellMap = &map;
    return true;
}

const CellSampleMap* CurveCpuNode::cellMap() const {
    const int planes = mRowsOut.numPlanes();
    // The offered mapping indexes the table with the whole sample, so a shifted table cannot be
    // offered, nor one whose rows already include the next stage's mapping.
    if (mTable == nullptr || mShift != 0 || mUseForm || mCellMap != nullptr || planes < 1 ||
        planes > CellSampleMap::kMaxPlanes || mRowsOut.height() < 1 || mRowsOut.width() < 1 ||
        mRowsIn.numPlanes() != planes)
        return nullptr;
    for (int p = 0; p < planes; ++p)
        if (mRowsOut[p].row(0) != mRowsIn[p].row(0)) return nullptr;
    // The returned object is a member that the next call fills again; unused places for later
    // planes are set to null.
    TableMap& map = mTableMap;
    map.table = mTable;
    map.planeCount = planes;
    map.plane = mRowsOut[0].row(0);
    for (int p = 1; p < CellSampleMap::kMaxPlanes; ++p)
        map.laterPlanes[p - 1] = p < planes ? mRowsOut[p].row(0) : nullptr;
    return &mTableMap;
}

void CurveCpuNode::cellMapTaken() {
    mTableTaken = true;
}

bool CurveCpuNode::writeRowsInto(const Orvik::img<unsigned short>& destination) {
    if (mTableTaken || destination.numPlanes() != mRowsOut.numPlanes() || destination.height() != mRowsOut.height() ||
        destination.width() != mRowsOut.width())
        return false;
    // The out port keeps the image set in beginRows; only the target of the rows changes. An
    // in-place node stops offering its table through cellMap if the destination is not its input.
    mRowsOut = destination;
    return true;
}

void CurveCpuNode::rowsInCache() {
    mRowsFromMemory = false;
}

void CurveCpuNode::endRows(const ErrorValue& rowResult) {
    // The images are let go before an error is passed on, so they are not held however failRows
    // leaves.
    abandonRows();
    if (rowResult.isError()) failRows(rowResult);
}

void CurveCpuNode::abandonRows() {
    mCellMap = nullptr;
    mTableTaken = false;
    mRowsIn = Orvik::img<unsigned short>();
    mRowsOut = Orvik::img<unsigned short>();
}

NodeMsgResponse CurveCpuNode::receiveMsg(const NodeMessage& msg) {
    if (const char* prefix = receivingLinePrefix()) logDebug("%sreceiving message: %s", prefix, msg.first.c_str());
    NodeMsgResponse reply;
    modelMessage(reply, msg);
    onModelReply(reply);
    if (reply.isDataChanged()) {
        setDirty();
        return reply;
    }
    if (reply.getResult() != Node::MsgUnknown) return reply;
    bool threading = false;
    NodeMsgResponse threadReply;
    // If receive leaves by an exception, threading stays false; the test below therefore also
    // looks at the reply's code, so that a refused value is not handed to the base class as an
    // unknown message.
    NodeMsgHandlers::guardMessage(threadReply, getId(), msg, [&]() {
        const int before = mThreads.getThreadCount();
        threading = mThreads.receive(threadReply, msg);
        if (threading && mThreads.getThreadCount() != before)
            logDebug("Setting no. of threads from %d to %d", before, mThreads.getThreadCount());
    });
    if (threading || threadReply.getResult() == Node::MsgInvalidData) return threadReply;
    return NodeImgProcMonadic::receiveMsg(msg);
}
