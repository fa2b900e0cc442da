#pragma once

#include "foundation/parallel/StripedParallelProcessor.h"
#include "plugins/colour/bayercolorbalance/ColorBalanceNodeBase.h"
#include "plugins/colour/frame/ColourCpuNode.h"
#include "plugins/colour/frame/ColourThreadSettings.h"

// "ColorBalance" on the CPU: planes 0 to 2 (as many as there are) multiplied by the red, green and
// blue gain about the image data offset; further planes are carried over. The rows are cut into
// stripes on the node's parallel processor.
class ColorBalanceCpuNode : public ColourCpuNode, private ColorBalanceNodeBase {
public:
    // The stripe work: every stripe scales its own rows of each colour plane.
    class ParallelProcessor : public StripedParallelProcessor {
    public:
        ParallelProcessor();
        ~ParallelProcessor() override;

        // Per-run inputs, set between runs by the node's graph thread.
        void setRun(const Orvik::img<unsigned short>* input, Orvik::img<unsigned short>* output, const double gains[3],
                    int offset);

        // Rows [firstRow, firstRow + numRows) clipped to plane 0's height; never fails.
        ErrorValue processStripe(int firstRow, int numRows) override;

    private:
        const Orvik::img<unsigned short>* mInput;
        Orvik::img<unsigned short>* mOutput;
        double mGains[3];
        int mOffset;
    };

    ColorBalanceCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                        const Vexa::Memory::MemAllocator* allocator);
    ~ColorBalanceCpuNode() override;

    // The parameter model first; then the three thread messages; what neither knows goes to the
    // base ("disable"). No failure leaves as an exception: a value of another type or an invalid
    // threading model is answered with code 2 and changes nothing.
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;

    using ColorBalanceNodeBase::getBlueGain;
    using ColorBalanceNodeBase::getGreenGain;
    using ColorBalanceNodeBase::getImageDataOffset;
    using ColorBalanceNodeBase::getRedGain;
    const ColourThreadSettings& getThreadSettings() const { return mThreadSettings; }
    const ParallelProcessor& getProcessor() const { return mProcessor; }

protected:
    void checkInput(const Orvik::img<unsigned short>& in) override;
    void processImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, bool inPlace) override;

private:
    ColourThreadSettings mThreadSettings;
    ParallelProcessor mProcessor;
};
