#pragma once

#include <string>

#include "foundation/parallel/StripedParallelProcessor.h"
#include "plugins/colour/bayercolorbalance/BayerColorBalanceKernel.h"
#include "plugins/colour/bayercolorbalance/ColorBalanceNodeBase.h"
#include "plugins/colour/frame/ColourCpuNode.h"
#include "plugins/colour/frame/ColourThreadSettings.h"

// "BayerColorBalance" on the CPU: white-balance gains on plane 0, a Bayer mosaic, by the colour of
// each photosite's cell in the pattern ("RGGB" until a "bayerPattern" arrives), about the data
// offset, in 13-bit fixed point and limited to the bit depth (16 until a "bitDepth" arrives).
// Striped over threads; a new output image has one plane, in place further planes stay as they are.
//
// Messages: the parameter model's first; then "bayerPattern" (string, stored upper-cased; checked
// when the next frame builds its factors), "bitDepth" (int, 1 ... 16; others are refused with
// code 2) and the thread messages; everything else goes to the base ("disable").
class BayerColorBalanceCpuNode : public ColourRowNode, private ColorBalanceNodeBase {
public:
    BayerColorBalanceCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                             const Vexa::Memory::MemAllocator* allocator);
    ~BayerColorBalanceCpuNode() override;

    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    const std::string& getPattern() const { return mPattern; }
    int getBitDepth() const { return mBitDepth; }
    const ColourThreadSettings& getThreadSettings() const { return mThreads; }
    using ColorBalanceNodeBase::getBlueGain;
    using ColorBalanceNodeBase::getGreenGain;
    using ColorBalanceNodeBase::getImageDataOffset;
    using ColorBalanceNodeBase::getRedGain;

    // The stripes of one frame: plane 0 rows of the input into the output.
    class ParallelProcessor : public StripedParallelProcessor {
    public:
        ParallelProcessor();
        ErrorValue processStripe(int firstRow, int numRows) override;

        const Orvik::img<unsigned short>* input;
        Orvik::img<unsigned short>* output;
        int bitDepth;
        int dataOffset;
        colour::BayerFactors factors;
    };

    // Row stage: in place, the balance is each sample's mapping by its value and cell, which the
    // stage before it may take over for the frame; its rows then compute nothing.
    const CellSampleMap* cellMap() const override;
    void cellMapTaken() override;

protected:
    void beginFrame() override;
    bool skipsRows() const override { return mMapTaken; }
    int outputPlanes(const Orvik::img<unsigned short>&) const override { return 1; }
    StripedParallelProcessor& rowProcessor() override { return mProcessor; }
    void beginImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, bool inPlace) override;

private:
    // Handles "bayerPattern" and "bitDepth" into reply; false for other names. Throws on bad values.
    bool receiveOwn(NodeMsgResponse& reply, const NodeMessage& msg);

    // The frame's balance as a mapping of sample values by cell.
    class CellBalance : public CellSampleMap {
    public:
        void mapSamples(const unsigned short* in, unsigned short* out, std::size_t n, int rowParity,
                        int colParity) const override;

        std::int32_t k[2][2] = {{0, 0}, {0, 0}};
        int offset = 0;
        int bitDepth = 16;
    };

    ColourThreadSettings mThreads;
    CellBalance mCellBalance;
    // Set between beginImage and the end of the frame when the stage before took the mapping.
    bool mMapTaken = false;
    bool mPatternChanged;
    std::string mPattern;
    int mBitDepth;
    ParallelProcessor mProcessor;
    colour::BayerFactors mFactors;
};
