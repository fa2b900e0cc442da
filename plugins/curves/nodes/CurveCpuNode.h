#pragma once
// The frame every CPU curve node runs on: one image in, one image out, can be disabled, applies the
// node's 16-bit curve table to every sample of every plane on the parallel framework, in place
// unless the graph marked the input for copying.
//
// process: a disabled node hands its input on (the node then declines to run as a row stage). Otherwise the threading settings that changed are
// handed to the processor (model, group, count), the output is the input itself or a new image of
// its plane count and size, the table is brought up to date (currentTable) and the rows are split
// into stripes over the threads. Every ErrorValue on the way is logged ("process failed: ...") and
// thrown again with "Processing failed in node <id>" in front.
//
// receiveMsg: the parameter model first (a changed value marks the node dirty); then the threading
// messages "setNumCpuThreads" (int), "setThreadingModel" and "setThreadingGroupId" (text), which take
// effect at the next process and leave the node clean; a threading value of the wrong type or an
// unknown model name is refused with code 2. Anything else the model does not know goes to the
// monadic base ("disable").

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "imagelib/Img.h"
#include "nodegraph/NodeImgProcMonadic.h"
#include "nodegraph/RowStage.h"
#include "plugins/curves/lut/ELlut.h"
#include "plugins/curves/nodes/CurveLutKernel.h"
#include "plugins/colour/frame/ColourThreadSettings.h"

class CurveCpuNode : public NodeImgProcMonadic, public RowStage {
public:
    CurveCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                 const Vexa::Memory::MemAllocator* allocator);
    ~CurveCpuNode() override;

    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
    // DataAccessPropagate while disabled, DataAccessCopyOnWrite while enabled.
    DataAccessPolicy getDataAccessPolicy() override;

    const ColourThreadSettings& getThreadSettings() const { return mThreads; }

    // Row stage: the whole of process but the table's application, which runRows does by rows.
    bool beginRows(NodePortOut* port, FrameInfo* frameInfo) override;
    int rowCount() const override;
    std::size_t rowBytes() const override;
    const GenericParallelProcessor& rowThreads() const override;
    ErrorValue runRows(int firstRow, int endRow) override;
    void rowsInCache() override;
    // Taken for a one-plane image: the table composed with the mapping for 12-bit indices, cell by
    // cell, so that one lookup per sample does both (other indices map their entry on the way).
    // Not taken by a table that is computed instead of looked up (see BlockLinearTable): computing
    // it and leaving the mapping to the next stage's rows costs less than the composed lookup. Nor
    // a mapping by a table (another curve's), whose 16-bit samples the composed tables do not hold.
    bool takeCellMap(const CellSampleMap& map) override;
    // Offered in place on one to three planes with a full-depth table that is looked up (not
    // computed, not composed with a mapping taken from the next stage): the table itself.
    const CellSampleMap* cellMap() const override;
    void cellMapTaken() override;
    // Unless its table was taken: the rows write into destination instead of the out image.
    bool writeRowsInto(const Orvik::img<unsigned short>& destination) override;
    void endRows(const ErrorValue& rowResult) override;
    void abandonRows() override;

protected:
    // The family member's name in its "receiving message" line ("CevraCpuNode " with the blank);
    // null: the member writes no such line.
    virtual const char* receivingLinePrefix() const { return nullptr; }
    // The parameter model's handling: fills reply (code 1 when it does not know the message).
    virtual void modelMessage(NodeMsgResponse& reply, const NodeMessage& msg) = 0;
    // Called with the model's reply before the threading messages are looked at.
    virtual void onModelReply(const NodeMsgResponse& reply);
    // Brings the model's table up to date (true when it was rebuilt); throws the model's ErrorValue
    // when it cannot be built.
    virtual bool generateTable() = 0;
    // The model's table: 65536 >> tableShift() entries in channel 0.
    virtual ELlut<unsigned short>* tableLut() = 0;
    // A sample s reads entry s >> tableShift().
    virtual unsigned tableShift() const { return 0; }
    // Alignment of a new output image.
    virtual Orvik::ImgAlignment outputAlignment() const { return getAlignment(); }

private:
    class Processor;

    ColourThreadSettings mThreads;
    std::unique_ptr<Processor> mProcessor;
    // The frame between beginRows and endRows: the images (held, so that nothing frees their planes
    // meanwhile) and the table.
    Orvik::img<unsigned short> mRowsIn;
    Orvik::img<unsigned short> mRowsOut;
    const std::uint16_t* mTable;
    unsigned mShift;
    // False when the chain said that the in rows are in the cache.
    bool mRowsFromMemory = true;
    // The table's block-linear form when it has one, is full-depth and the processor computes it;
    // mFormTable and mFormShift: the table it was looked for in (null before the first frame) and
    // that frame's shift.
    curves::BlockLinearTable mForm;
    bool mUseForm = false;
    const std::uint16_t* mFormTable = nullptr;
    unsigned mFormShift = 0;
    // The mapping taken from the next stage for this frame, null for none; its composed tables, one
    // run of mCellTables.limit entries per cell in mCellEntries (cell 2 * row parity + column parity).
    const CellSampleMap* mCellMap = nullptr;
    std::vector<std::uint16_t> mCellEntries;
    curves::CellTables mCellTables;
    // The context of the tables' fallback: the entry, then the mapping.
    struct CellFallback {
        const std::uint16_t* table;
        const CellSampleMap* map;
    };
    CellFallback mCellFallback = {nullptr, nullptr};
    // The table as the mapping this frame's rows do, for the stage before; mTableTaken: that stage
    // took it and the rows compute nothing.
    struct TableMap : CellSampleMap {
        void mapSamples(const unsigned short* in, unsigned short* out, std::size_t n, int, int) const override {
            for (std::size_t i = 0; i < n; ++i) out[i] = table[in[i]];
        }
    };
    mutable TableMap mTableMap;
    bool mTableTaken = false;
};
