/*
 * Resizes the first three planes of a 16-bit image, to a set size or by a fraction, depending on
 * the mode given at construction. Messages store settings and can mark the output dirty; process
 * does the work: it applies threading settings, derives the output size, builds views on the input
 * area and the output, and gives them to the processor as one job. The processor resamples one
 * plane per processPlane call, and the views it points to live only inside resize. Its errors come
 * back as ErrorValues, which resize throws and process labels with the node id.
 */
#include "plugins/scaling/resize/NodeImgProcResize.h"

#include <limits>

#include "imagelib/ResampleMethod.h"
#include "nodegraph/NodeMsgHandlers.h"
#include "plugins/scaling/resize/ResizeMessages.h"
#include "plugins/scaling/resize/ResizePlane.h"

namespace {

// Border on every side of a padded output, in samples.
constexpr int kFilterBorder = 12;

// Integer division drops the remainder, so adding 7 first rounds up: 798 gives 805 / 8 = 100, then
// 800, and 800 stays 800. Holds for n from 0 on, as the division truncates toward zero.
int roundUpTo8(int n) { return (n + 7) / 8 * 8; }

}  // namespace

void NodeImgProcResize::ParallelProcessor::setJob(const Orvik::img<unsigned short>* input,
                                                  Orvik::img<unsigned short>* output, double scaleX, double scaleY,
                                                  int method)
{
    // Keeps pointers only, so both images must outlive the run. After a null job, processPlane
    // returns an error.
    mInput = input;
    mOutput = output;
    mScaleX = scaleX;
    mScaleY = scaleY;
    mMethod = method;
}

ErrorValue NodeImgProcResize::ParallelProcessor::processPlane(int plane)
{
    if (!mInput) return ErrorValue("no input image");
    if (!mOutput) return ErrorValue("no output image");
    if (plane < 0 || plane >= mInput->numPlanes()) return ErrorValue("plane %d out of range", plane);
    // An output of no samples has no planes.
    Orvik::matrix<unsigned short> empty;
    Orvik::matrix<unsigned short>& out = plane < mOutput->numPlanes() ? (*mOutput)[plane] : empty;
    return ResizeKernel::resizePlane(out, (*mInput)[plane], mScaleX, mScaleY, mMethod);
}

// The mode is fixed here: with resampleMode the size comes from width and height, without it from
// the scale fraction, whose initial 0/1 gives 0 x 0 until a numerator is set. mThreadingChanged
// starts true so that the first frame hands the threading settings to the processor.
NodeImgProcResize::NodeImgProcResize(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                     const Vexa::Memory::MemAllocator* allocator, bool resampleMode)
    : NodeImgProcMonadic(id, alignment, allocator),
      mInputAOI(0, 0, 0, 0),
      mResampleMode(resampleMode),
      mOutputWidth(1140),
      mOutputHeight(798),
      mScaleNumerator(0),
      mScaleDenominator(1),
      mAnamorph(false),
      mFor83DownSampling(false),
      mMethod(0),
      mThreadingChanged(true),
      mNumCpuThreads(0),
      mThreadingModel("default")
{
    setCanDisable(true);
    inPort().setDataAccessPolicy(getDataAccessPolicy());
}

NodeImgProcResize::~NodeImgProcResize() {}

DataAccessPolicy NodeImgProcResize::getDataAccessPolicy() { return DataAccessReadOnly; }

void NodeImgProcResize::markChanged(NodeMsgResponse& reply)
{
    outPort().setDirty(true);
    reply.setDataChanged(true);
}

void NodeImgProcResize::storeMethod(NodeMsgResponse& reply, int method)
{
    // While disabled, the method is taken over without a dirty mark or changed flag.
    if (isDisabled()) {
        mMethod = method;
        return;
    }
    if (method == mMethod) return;
    mMethod = method;
    logDebug("desired method changed to %s", Orvik::resampleMethodName(method).c_str());
    markChanged(reply);
}

// Runs inside the message guard of receiveMsg. known is set to true up front: if a cast or a check
// throws, it stays true and the message is not passed on to the base class.
void NodeImgProcResize::handleMessage(NodeMsgResponse& reply, const NodeMessage& msg, bool& known)
{
    using namespace ResizeMessages;
    const std::string& name = msg.first;
    // The size parameters: stored silently while disabled, else a change marks the output.
    const auto storeInt = [&](int& field, int value) {
        if (isDisabled()) {
            field = value;
        } else if (value != field) {
            field = value;
            markChanged(reply);
        }
    };
    // Threading settings are compared and flagged even while disabled; the flag makes the next
    // resize hand all of them to the processor.
    const auto storeThreading = [&](auto& field, const auto& value) {
        if (value == field) return;
        field = value;
        mThreadingChanged = true;
        markChanged(reply);
    };
    known = true;
    if (name == kSetOutputImgWidth) {
        storeInt(mOutputWidth, boost::any_cast<int>(msg.second));
    } else if (name == kSetOutputImgHeight) {
        storeInt(mOutputHeight, boost::any_cast<int>(msg.second));
    } else if (name == kSetScaleFractionNumerator) {
        storeInt(mScaleNumerator, boost::any_cast<int>(msg.second));
    } else if (name == kSetScaleFractionDenominator) {
        const int denominator = boost::any_cast<int>(msg.second);
        // The output size divides by it.
        if (denominator == 0) throw ErrorValue("invalid scale fraction denominator 0");
        // Reached only with a nonzero value; after the throw above, the old denominator stays.
        storeInt(mScaleDenominator, denominator);
    } else if (name == kSetScaleAnamorph) {
        const bool anamorph = boost::any_cast<bool>(msg.second);
        if (isDisabled()) {
            mAnamorph = anamorph;
        } else if (anamorph != mAnamorph) {
            mAnamorph = anamorph;
            markChanged(reply);
        }
    } else if (name == kSetMethod) {
        storeMethod(reply, boost::any_cast<int>(msg.second));
    } else if (name == kSetMethodByName) {
        // Names must match exactly, including case; any other throws before mMethod is touched.
        const std::string method = boost::any_cast<std::string>(msg.second);
        if (method == "NN")
            storeMethod(reply, Orvik::ResampleNearestNeighbour);
        else if (method == "bilinear")
            storeMethod(reply, Orvik::ResampleBilinear);
        else if (method == "cspline")
            storeMethod(reply, Orvik::ResampleGslCSpline);
        else if (method == "bicubic")
            storeMethod(reply, Orvik::ResampleBicubic);
        else
            throw ErrorValue("unknown resampling method '%s'", method.c_str());
    } else if (name == kSetInputAOI) {
        // Stored without a comparison, so an equal area marks the output dirty too. An area
        // without rows or columns switches back to the whole input.
        mInputAOI = boost::any_cast<Orvik::AOI>(msg.second);
        markChanged(reply);
    } else if (name == kSetFor83DownSampling) {
        mFor83DownSampling = boost::any_cast<bool>(msg.second);
        markChanged(reply);
    } else if (name == kSetNumCpuThreads) {
        storeThreading(mNumCpuThreads, boost::any_cast<int>(msg.second));
    } else if (name == kSetThreadingModel) {
        storeThreading(mThreadingModel, boost::any_cast<std::string>(msg.second));
    } else if (name == kSetThreadingGroupId) {
        storeThreading(mThreadingGroupId, boost::any_cast<std::string>(msg.second));
    } else {
        known = false;
    }
}

NodeMsgResponse NodeImgProcResize::receiveMsg(const NodeMessage& msg)
{
    NodeMsgResponse reply;
    reply.set(Node::MsgHandled);
    bool known = true;
    NodeMsgHandlers::guardMessage(reply, getId(), msg, [&]() { handleMessage(reply, msg, known); });
    // The base builds its own reply; the one above is dropped.
    if (!known) return NodeImgProcMonadic::receiveMsg(msg);
    return reply;
}

void NodeImgProcResize::applyThreadingSettings()
{
    if (!mThreadingChanged) return;
    ErrorValue err = mProcessor.setThreadingModel(mThreadingModel);
    if (err.isError()) throw err.prependMsg("setThreadingModel failed");
    err = mProcessor.setThreadGroupId(mThreadingGroupId);
    if (err.isError()) throw err.prependMsg("setThreadGroupId failed");
    err = mProcessor.setNumThreads(mNumCpuThreads);
    if (err.isError()) throw err.prependMsg("setNumThreads failed");
    // Cleared last: if one of the calls fails, the flag stays set and the next frame tries all
    // three again.
    mThreadingChanged = false;
}

void NodeImgProcResize::computeOutputSize(int W, int H)
{
    if (mResampleMode) {
        // A side derived from an outsized other side could lie beyond the int range, where the
        // conversion is undefined.
        const auto derived = [this](double side) {
            // Written as a negated range test so that NaN, for which both comparisons are false,
            // throws too. Values between -1 and 0 truncate to 0. The 64 below the int limit leave
            // room for the padding, at most 7 + 24 per dimension.
            if (!(side > -1.0 && side < static_cast<double>(std::numeric_limits<int>::max() - 64)))
                throw ErrorValue("invalid output size for %d x %d", mOutputWidth, mOutputHeight);
            return static_cast<int>(side);
        };
        // A side of 0 is derived from the other to keep the aspect ratio: a 1920 x 1080 input with
        // height 540 gives 1920 / (1080 / 540) = 960. With both sides set, neither is changed.
        if (mOutputWidth == 0)
            mOutputWidth = derived(W / (static_cast<double>(H) / mOutputHeight));
        else if (mOutputHeight == 0)
            mOutputHeight = derived(H / (static_cast<double>(W) / mOutputWidth));
        return;
    }
    if (mScaleDenominator == 0) throw ErrorValue("invalid scale fraction %d/%d", mScaleNumerator, mScaleDenominator);
    // In 64 bits: the 32-bit product of a large frame and numerator would overflow.
    const long long w = static_cast<long long>(W) * mScaleNumerator / mScaleDenominator;
    // Multiplying before dividing keeps a fraction such as 2/3 from truncating to 0; a height of
    // 1556 at 1/2 gives 778.
    long long h = static_cast<long long>(H) * mScaleNumerator / mScaleDenominator;
    // Halves the height after the scaling, again truncating: 778 becomes 389.
    if (mAnamorph) h /= 2;
    // Checked while still in 64 bits; a negative fraction can give negative sides and is caught
    // together with the oversized ones.
    if (w < 0 || h < 0 || w > std::numeric_limits<int>::max() - 64 || h > std::numeric_limits<int>::max() - 64)
        throw ErrorValue("invalid output size %lld x %lld for the scale fraction %d/%d", w, h, mScaleNumerator,
                         mScaleDenominator);
    // Recomputed from the input for every frame, so in this mode the values set by the width and
    // height messages are overwritten.
    mOutputWidth = static_cast<int>(w);
    mOutputHeight = static_cast<int>(h);
}

void NodeImgProcResize::resize()
{
    applyThreadingSettings();
    const Orvik::img<unsigned short>& input = inPort().getImage();
    const int planes = input.numPlanes();
    // The view below needs planes 0 to 2; planes 3 and 4 may exist but are not resampled.
    if (planes < 3 || planes > 5) throw ErrorValue("invalid number of colors");
    const int W = input.width();
    const int H = input.height();
    if (W < 1 || H < 1) throw ErrorValue("invalid image dimensions");

    Orvik::img<unsigned short> rgb;
    {
        const Orvik::matrix<unsigned short>* first3[3] = {&input[0], &input[1], &input[2]};
        rgb.map(first3, 3);
    }
    const bool useAOI = mInputAOI.cols >= 1 && mInputAOI.rows >= 1;
    Orvik::img<unsigned short> inView = useAOI ? rgb.getAOI(mInputAOI) : rgb;
    logDebug("input image %d x %d (mapped on AOI = %d)", inView.height(), inView.width(), useAOI ? 1 : 0);

    // Uses the size of the whole input, not of the area, so a chosen area is scaled to fill the
    // same output.
    computeOutputSize(W, H);
    int rows = mOutputHeight;
    int cols = mOutputWidth;
    if (mFor83DownSampling) {
        const int paddedRows = roundUpTo8(rows);
        const int paddedCols = roundUpTo8(cols);
        if (paddedRows - rows > 7 || paddedCols - cols > 7)
            throw ErrorValue("added more than 7 pixels to be a multiple of 8 ?!!?");
        // The initial 1140 x 798 is padded to 1144 x 800 and, with 12 on both sides, becomes 1168
        // x 824. From here on rows and cols describe the allocated image, while mOutputHeight and
        // mOutputWidth stay the picture's size.
        rows = paddedRows + 2 * kFilterBorder;
        cols = paddedCols + 2 * kFilterBorder;
    }

    Orvik::img<unsigned short> output;
    output.adjust(planes, rows, cols, getAlignment(), getAllocator());
    // Planes beyond the third carry no picture, and the border of a padded output none either: both
    // are zero rather than whatever the memory held.
    for (int p = mFor83DownSampling ? 0 : 3; p < output.numPlanes(); ++p) output[p].clear();

    Orvik::img<unsigned short> outView;
    if (!mFor83DownSampling) {
        outView = output;
        logDebug("output image mapped for resizing %d x %d ", outView.height(), outView.width());
    } else {
        // First the border is cut off, then the padding of up to 7 at the right and the bottom, so
        // the picture starts at row and column 12. The view has to refer to the samples of output,
        // since output is what goes to the port.
        const Orvik::AOI filterBorder(kFilterBorder, rows - 2 * kFilterBorder, kFilterBorder, cols - 2 * kFilterBorder);
        const Orvik::AOI effective(0, mOutputHeight, 0, mOutputWidth);
        outView = output.getAOI(filterBorder).getAOI(effective);
        logDebug("output image mapped for resizing %d x %d (from filterBorder %s and effective size %s)",
                 outView.height(), outView.width(), filterBorder.toString().c_str(), effective.toString().c_str());
    }
    // An output side of 0 leaves an image without planes: the planes to fill are then empty.
    const double scaleX = static_cast<double>(outView.width()) / inView.width();
    const double scaleY = static_cast<double>(outView.height()) / inView.height();
    mProcessor.setJob(&inView, &outView, scaleX, scaleY, mMethod);

    // The configured count only selects the path. Above 1, three threads are asked for, as many as
    // the planes to resample; otherwise the planes run one after another on the calling thread and
    // the first error stops the loop.
    if (mNumCpuThreads > 1) {
        ErrorValue err = mProcessor.setThreadingModel(mThreadingModel);
        if (!err.isError()) err = mProcessor.setThreadGroupId(mThreadingGroupId);
        if (!err.isError()) err = mProcessor.setNumThreads(3);
        if (!err.isError()) err = mProcessor.run();
        if (err.isError()) throw err;
    } else {
        for (int p = 0; p < 3; ++p) {
            ErrorValue err = mProcessor.processPlane(p);
            if (err.isError()) throw err;
        }
    }
    // inView and outView are locals of this method, so the processor must not keep their addresses
    // past the return.
    mProcessor.setJob(nullptr, nullptr, scaleX, scaleY, mMethod);

    logDebug("putting output image  =   %d   x   %d on outport", output.height(), output.width());
    // The port gets output, not outView: border, padding and zeroed extra planes go along with the
    // picture.
    outPort().setImage(output);
    outPort().setMetaData(inPort().getMetaData());
}

void NodeImgProcResize::process(NodePortOut*, FrameInfo*)
{
    try {
        if (isDisabled()) {
            processIfDisabled();
            return;
        }
        resize();
    } catch (ErrorValue& e) {
        // Only an ErrorValue gets this log line and the prefix; other exception types pass through
        // unchanged.
        logError("process failed: %s", e.getMsg().c_str());
        throw e.prependMsg("Processing failed in node %s", getId().toString().c_str());
    }
}
