#pragma once
// CPU node of the type "DownScale": the input image shrunk by the ratio the settings choose.

#include "nodegraph/NodeImgProcMonadic.h"
#include "nodegraph/RowStage.h"
#include "plugins/scaling/downscale/DownScaleNodeBase.h"

class DownScaleCpuNode : public NodeImgProcMonadic, public RowStage, private DownScaleNodeBase {
public:
    DownScaleCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                     const Vexa::Memory::MemAllocator* allocator);
    ~DownScaleCpuNode() override;

    // "off" copies the input; methods 10 and above apply the filter set; the others run the
    // downsamplers. Errors are logged and thrown with the node named.
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    // The settings first; names they do not know go to the monadic base ("disable").
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
    // Read only: the output always goes into an image of its own.
    DataAccessPolicy getDataAccessPolicy() override;

    const DownScaleNodeBase& settings() const { return *this; }
    DownScaleNodeBase& settings() { return *this; }

    // Row stage, at the head of a chain only (an out row reads several in rows, all of which the
    // frame before the chain computed): where process would do nothing but downsample 1:1 in both
    // directions, beginRows sets the frame up and runRows filters ranges of out rows. Otherwise
    // (another ratio, disabled, off, the filter-set methods, a squeeze, framing, one direction)
    // process runs.
    bool beginRows(NodePortOut* port, FrameInfo* frameInfo) override;
    int rowCount() const override;
    std::size_t rowBytes() const override;
    // A chunk of the vertical pass: filtered rows are carried from one range to the next.
    int rowAlignment() const override;
    bool firstInChainOnly() const override { return true; }
    const GenericParallelProcessor& rowThreads() const override;
    ErrorValue runRows(int firstRow, int endRow) override;
    // A mapping by a table of every plane of the out image in place (a curve's): the rows store their
    // samples through the table.
    bool takeCellMap(const CellSampleMap& map) override;
    void endRows(const ErrorValue& rowResult) override;
    void abandonRows() override;

private:
    DownSampleXtoYBase<unsigned short>* mRowSampler = nullptr;
    Orvik::img<unsigned short> mRowsIn;
    Orvik::img<unsigned short> mRowsOut;
};
