#pragma once

#include "imagelib/Img.h"
#include "nodegraph/NodeImgProcMonadic.h"
#include "nodegraph/NodeMsgHandlers.h"
#include "nodegraph/RowStage.h"

class StripedParallelProcessor;

class ColourThreadSettings;

// The frame every colour CPU node runs on: one image in, one image out, can be disabled, works in
// place unless the graph marked its input for copying.
//
// process: a disabled node hands its input on; otherwise the output is the input itself (in place)
// or a new image of the input's plane count and size made with the node's alignment and allocator,
// the family's processImage fills it (beginFrame and checkInput run before the output is made), and the output goes to "out" with the input's metadata. Every
// ErrorValue on the way is logged ("process failed: ...") and thrown again with
// "Processing failed in node <id>" in front.
class ColourCpuNode : public NodeImgProcMonadic {
public:
    ColourCpuNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                  const Vexa::Memory::MemAllocator* allocator);
    ~ColourCpuNode() override;

    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    // DataAccessPropagate while disabled, DataAccessCopyOnWrite while enabled.
    DataAccessPolicy getDataAccessPolicy() override;

protected:
    // The message path of a node with a parameter model: model.processMsg answers first (a dirty
    // reply marks the node dirty and is returned); then the thread messages when threads is given; a
    // code-1 reply then goes to the base ("disable"), any other reply is returned.
    template <typename Model>
    NodeMsgResponse receiveThroughModel(const NodeMessage& msg, Model& model, ColourThreadSettings* threads) {
        return NodeMsgHandlers::modelFirst(*this, model, msg, [&] { return receiveAfterModel(msg, threads); });
    }
    // What the parameter model did not know: the thread messages (when threads is given), then the base.
    NodeMsgResponse receiveAfterModel(const NodeMessage& msg, ColourThreadSettings* threads);

    // The family's preparations of an enabled node's frame before the input is looked at (thread
    // settings, tables); an ErrorValue thrown here fails the frame. The default does nothing.
    virtual void beginFrame();
    // Throws an ErrorValue when the family cannot work on the input; called before the output image
    // is made. The default accepts every input.
    virtual void checkInput(const Orvik::img<unsigned short>& in);
    // Planes of a new output image (of plane 0's size); the default is the input's plane count.
    virtual int outputPlanes(const Orvik::img<unsigned short>& in) const;
    // The family's work for one frame. inPlace: out shares the input's planes; otherwise out is a
    // new image of in's plane count and size whose samples the family must all write.
    virtual void processImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out,
                              bool inPlace) = 0;

    // The enabled node's frame up to its pixel loop: beginFrame, checkInput, then the output image:
    // the input's own planes when the node may write into them (inPlace), else a new image.
    Orvik::img<unsigned short> prepareOutput(const Orvik::img<unsigned short>& in, bool& inPlace);
};

// A colour CPU node whose pixel loop works row by row on the family's striped processor: a row stage
// (see RowStage). process is beginRows (all of the frame's work before the pixel loop, as above), the
// processor's run, whose stripes are the family's rows, and endRows (the copy of planes the rows leave
// alone), so that alone it works as any colour CPU node.
class ColourRowNode : public ColourCpuNode, public RowStage {
public:
    ColourRowNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                  const Vexa::Memory::MemAllocator* allocator);
    ~ColourRowNode() override;

    void process(NodePortOut* port, FrameInfo* frameInfo) override;

    bool beginRows(NodePortOut* port, FrameInfo* frameInfo) override;
    int rowCount() const override;
    std::size_t rowBytes() const override;
    int rowAlignment() const override;
    const GenericParallelProcessor& rowThreads() const override;
    ErrorValue runRows(int firstRow, int endRow) override;
    bool rowsCompleteOut() const override;
    void endRows(const ErrorValue& rowResult) override;
    void abandonRows() override;
    // Where the family's rows can write into another image than their out image (writeOutInto),
    // destination of the out image's size and planes; not in a frame whose rows compute nothing.
    bool writeRowsInto(const Orvik::img<unsigned short>& destination) override;

protected:
    // The family's processor: beginFrame brings its threading up to date, beginImage points it at the
    // images; its processStripe computes the rows.
    virtual StripedParallelProcessor& rowProcessor() = 0;
    const StripedParallelProcessor& rowProcessor() const { return const_cast<ColourRowNode*>(this)->rowProcessor(); }
    // The family's per-frame values for the rows of in into out (after checkInput and the choice of
    // out); the images stay alive and unchanged until endImage.
    virtual void beginImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, bool inPlace) = 0;
    // True when the rows compute nothing this frame (out stays as the input left it, or endImage
    // fills it).
    virtual bool skipsRows() const { return false; }
    // After all rows: what the family writes into out besides the rows. Default: nothing.
    virtual void endImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, bool inPlace);
    // True when endImage writes into out.
    virtual bool endImageWrites(const Orvik::img<unsigned short>& in, bool inPlace) const;
    // After beginImage: true when this frame's rows now write into destination (the out image's
    // size and planes, alive until endImage) instead of out, endImage leaving both alone. Default:
    // false.
    virtual bool writeOutInto(Orvik::img<unsigned short>& destination);

    // The whole frame as one call: beginImage, the processor's run, endImage.
    void processImage(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, bool inPlace) final;

private:
    // Handles a failure as process does: logged, "Processing failed in node <id>" in front.
    [[noreturn]] void fail(ErrorValue& e);

    Orvik::img<unsigned short> mRowsIn;
    Orvik::img<unsigned short> mRowsOut;
    // The caller's image the rows write into instead of mRowsOut (writeRowsInto), or empty.
    Orvik::img<unsigned short> mRowsDestination;
    bool mRowsInPlace;
};

namespace colourframe {

// Throws an ErrorValue "plane %d (%dx%d) is smaller than plane 0 (%dx%d)" (rows x columns) when one
// of planes 1 to planes - 1 (as far as the image has them) has fewer rows or columns than plane 0:
// the pixel loops walk every plane they read with plane 0's size.
void checkPlaneSizes(const Orvik::img<unsigned short>& in, int planes);

// Copies planes [first, last) of in into out (same sizes); nothing when last <= first.
void copyPlanes(const Orvik::img<unsigned short>& in, Orvik::img<unsigned short>& out, int first, int last);

} // namespace colourframe
