/*
 * Turns messages into stored settings and applies them to unsigned short images on the CPU, or
 * fills a filter set for the same ratio. Messages enter through processMsg, and texts are
 * translated by small tables into the numbers the rest of the class works with. A run then derives
 * the ratio from workflow and aspect, picks the matching sampler member, hands it the threading
 * settings, and finally squeezes and frames the result. The samplers are members that are
 * reconfigured for a run, so runs and messages on one node share state without any locking here.
 */
#include "plugins/scaling/downscale/DownScaleNodeBase.h"

#include "nodegraph/NodeMsgHandlers.h"
#include "plugins/scaling/downscale/DownScaleFraming.h"

namespace DownScaleMessages {
// The interface table in downScaleEntries uses these same constants, so a renamed message changes
// on both sides at once. The extern declarations in the header give them external linkage; a const
// pointer at namespace scope would otherwise be private to its source file.
const char* const kSetMethod = "setMethod";
const char* const kSetSharpness = "setSharpness";
const char* const kSetSharpnessLimit = "setSharpnessLimit";
const char* const kSetFilterOptMaxIterations = "setFilterOptMaxIterations";
const char* const kSetWorkflow = "setWorkflow";
const char* const kSetAspect = "setAspect";
const char* const kSetCropmode = "setCropmode";
const char* const kSetAnamorph = "setAnamorph";
const char* const kSetDownScale = "setDownScale";
const char* const kSetDirection = "setDirection";
const char* const kSetFilterSize = "setFilterSize";
const char* const kSetNumCpuThreads = "setNumCpuThreads";
const char* const kSetThreadingModel = "setThreadingModel";
const char* const kSetThreadingStrategy = "setThreadingStrategy";
const char* const kSetThreadingGroupId = "setThreadingGroupId";
}  // namespace DownScaleMessages

namespace {

// One accepted text and the number stored for it. The numbers, not the positions in a table, reach
// the settings.
struct Choice {
    const char* text;
    int value;
};

// The values of this table and the next two must equal the Workflow, Aspect and CropMode
// enumerators, since the stored ints are compared with those.
const Choice kWorkflows[] = {{"full", 0}, {"2K", 1}, {"HD", 2}};
const Choice kAspects[] = {{"1_31", 0}, {"1_33", 1}, {"1_78", 2}, {"1_85", 3}, {"2_39", 4}};
const Choice kCropModes[] = {{"none", 0}, {"crop", 1}, {"box", 2}};
const Choice kAnamorphs[] = {{"none", 0}, {"compress", 1}};
// The number goes to the sampler's process call unchanged, so it has to agree with the direction
// constants of DownSampleXtoYBase.
const Choice kDirections[] = {{"Both", 0}, {"Horizontal", 1}, {"Vertical", 2}};
// Here the value is the filter size itself, not an index: "9" stores 9.
const Choice kFilterSizes[] = {{"7", 7}, {"9", 9}};
const Choice kStrategies[] = {{"planes", 0}, {"stripes", 1}};
// "off" is index 0 with the off flag.
const Choice kDownScales[] = {{"1_00", 0}, {"1_25", 1}, {"1_40", 2}, {"1_41", 3}, {"1_50", 4},
                              {"1_60", 5}, {"1_66", 6}, {"1_75", 7}, {"1_78", 8}, {"1_80", 9},
                              {"2_00", 10}, {"3_00", 11}, {"3_75", 12}, {"off", 0}};

// Finds an exact, case-sensitive match, so "both" does not match "Both". The table length is
// deduced, which lets entries be added without a count. On a miss value stays untouched.
template <size_t N>
bool lookUp(const Choice (&table)[N], const std::string& text, int& value)
{
    for (const Choice& c : table) {
        if (text == c.text) {
            value = c.value;
            return true;
        }
    }
    return false;
}

// Marks the reply as changed only when the value really differs, so repeating a message does not
// make the node dirty. It does not clear the mark, which lets one message store two fields.
template <typename V>
void store(NodeMsgResponse& reply, V& field, const V& value)
{
    if (field == value) return;
    field = value;
    reply.setDataChanged(true);
}

}  // namespace

// The picture settings start at the values that downScaleEntries announces as default texts, for
// example index 4 for "1_50"; change both together. mAllocator is declared ahead of the samplers,
// so it is destroyed after them.
DownScaleNodeBase::DownScaleNodeBase(ElementIdHashedString id, const Vexa::Memory::MemAllocator& allocator)
    : mMethod(0),
      mSharpness(100),
      mSharpnessLimit(200),
      mFilterOptMaxIterations(100),
      mWorkflow(WorkflowFull),
      mAspect(Aspect133),
      mCropMode(CropNone),
      mDownScaleIndex(kIndex3to2),
      mAnamorph(0),
      mDirection(0),
      mFilterSize(7),
      mDownScaleOff(false),
      mAllocator(allocator.clone()),
      mDownScale3to2(allocator),
      mNodeId(id),
      mNumCpuThreads(0),
      mThreadingModel("default"),
      mThreadingGroupId("default"),
      mThreadingStrategy(0)
{
}

DownScaleNodeBase::~DownScaleNodeBase() {}

// Dispatches on the message name. A value of the wrong type makes any_cast throw and an unlisted
// text throws ErrorValue, in both cases before anything is stored; processMsg runs this inside
// guardMessage for that reason.
void DownScaleNodeBase::handleMessage(NodeMsgResponse& reply, const NodeMessage& msg)
{
    using namespace DownScaleMessages;
    const std::string& name = msg.first;
    // Shared path of the settings with a text table. It is generic because each table length is a
    // different type.
    const auto choose = [&](const auto& table, int& field, const char* error) {
        const std::string text = boost::any_cast<std::string>(msg.second);
        int value = 0;
        if (!lookUp(table, text, value)) throw ErrorValue(error, text.c_str());
        store(reply, field, value);
    };
    if (name == kSetMethod) {
        store(reply, mMethod, boost::any_cast<int>(msg.second));
    } else if (name == kSetSharpness) {
        store(reply, mSharpness, boost::any_cast<int>(msg.second));
    } else if (name == kSetSharpnessLimit) {
        store(reply, mSharpnessLimit, boost::any_cast<int>(msg.second));
    } else if (name == kSetFilterOptMaxIterations) {
        store(reply, mFilterOptMaxIterations, boost::any_cast<int>(msg.second));
    } else if (name == kSetWorkflow) {
        choose(kWorkflows, mWorkflow, "invalid workflow '%s'");
    } else if (name == kSetAspect) {
        choose(kAspects, mAspect, "invalid aspect '%s'");
    } else if (name == kSetCropmode) {
        choose(kCropModes, mCropMode, "invalid crop mode '%s'");
    } else if (name == kSetAnamorph) {
        choose(kAnamorphs, mAnamorph, "invalid anamorphic setting '%s'");
    } else if (name == kSetDownScale) {
        // Handled without choose because one text sets two fields. "1_00" and "off" both store
        // index 0 and differ only in the flag, so switching between them is noticed by the second
        // store alone.
        const std::string text = boost::any_cast<std::string>(msg.second);
        int index = 0;
        if (!lookUp(kDownScales, text, index)) throw ErrorValue("invalid down-scaling setting '%s'", text.c_str());
        store(reply, mDownScaleIndex, index);
        store(reply, mDownScaleOff, text == "off");
    } else if (name == kSetDirection) {
        choose(kDirections, mDirection, "invalid down-scaling direction '%s'");
    } else if (name == kSetFilterSize) {
        choose(kFilterSizes, mFilterSize, "invalid down-scaling filter size '%s'");
    } else if (name == kSetNumCpuThreads) {
        store(reply, mNumCpuThreads, boost::any_cast<int>(msg.second));
    } else if (name == kSetThreadingModel) {
        store(reply, mThreadingModel, boost::any_cast<std::string>(msg.second));
    } else if (name == kSetThreadingStrategy) {
        choose(kStrategies, mThreadingStrategy, "invalid parallization strategy %s");
    } else if (name == kSetThreadingGroupId) {
        store(reply, mThreadingGroupId, boost::any_cast<std::string>(msg.second));
    } else {
        // Replaces the MsgHandled code that processMsg put into the reply beforehand.
        reply.set(Node::MsgUnknown, "%s: unknown message type '%s'", mNodeId.toString().c_str(), name.c_str());
    }
}

NodeMsgResponse DownScaleNodeBase::processMsg(const NodeMessage& msg)
{
    NodeMsgResponse reply;
    // Success is assumed first; the handler or the guard overwrites it when something goes wrong.
    reply.set(Node::MsgHandled);
    NodeMsgHandlers::guardMessage(reply, mNodeId, msg, [&]() { handleMessage(reply, msg); });
    return reply;
}

// The returned pointer refers to a member, so the node keeps ownership and the caller must not
// delete it. On a bad index out is null and not a leftover from an earlier call.
ErrorValue DownScaleNodeBase::selectDownSampler(int index, DownSampleXtoYBase<unsigned short>*& out)
{
    // The order must follow the values in kDownScales: "1_60" stores 5 and finds 8:5 here. Indices
    // 2 and 3 share one sampler, so "1_40" and "1_41" both run 45:32, a ratio of about 1.406.
    DownSampleXtoYBase<unsigned short>* const table[kNumRatios] = {
        &mDownSample1to1,  &mDownSample5to4,  &mDownSample45to32, &mDownSample45to32, &mDownSample3to2,
        &mDownSample8to5,  &mDownSample5to3,  &mDownSample7to4,   &mDownSample16to9,  &mDownSample9to5,
        &mDownSample2to1,  &mDownSample3to1,  &mDownSample15to4};
    out = nullptr;
    if (index < 0 || index >= kNumRatios) return ErrorValue("unknown downscaler selected");
    out = table[index];
    return ErrorValue();
}

// The 2K and HD workflows override the stored ratio. 2K takes 5:4 for aspect 2.39 and 45:32
// otherwise, which bring widths of 2560 and 2880 to 2048; HD takes 3:2, which brings 2880 to 1920.
int DownScaleNodeBase::effectiveIndex() const
{
    if (mWorkflow == Workflow2K) return mAspect == Aspect239 ? 1 : 2;
    if (mWorkflow == WorkflowHD) return kIndex3to2;
    return mDownScaleIndex;
}

// Works on the already scaled picture. The aspect yields a centred target rectangle, which is
// either cut out or kept while its surroundings are blackened.
ErrorValue DownScaleNodeBase::frame(Orvik::img<unsigned short>& out, int cropMode)
{
    // HD first cuts the centre 1920 x 1080, so the sizes read below are those of the cut. A 2048 x
    // 1556 picture loses 64 columns on the left and 238 rows at the top.
    if (mWorkflow == WorkflowHD) {
        ErrorValue err = DownScaleFraming::cropImage(out, (out.width() - 1920) / 2, (out.height() - 1080) / 2, 1920,
                                                     1080, *mAllocator);
        if (err.isError()) return err.prependMsg("HD crop failed");
    }
    const int W = out.width();
    const int H = out.height();
    int targetW = W;
    int targetH = H;
    switch (mAspect) {
    case Aspect131:
        targetH = W * 1556 / 2048;
        if (mWorkflow == Workflow2K || mWorkflow == WorkflowHD) cropMode = CropCrop;
        break;
    case Aspect133:
        // Boxing 4:3 inside the wide HD frame must keep the full height and narrow the width: 1080
        // rows give 1440 columns, leaving 240 black ones on each side. Elsewhere the width stays
        // and the height follows.
        if (mWorkflow == WorkflowHD && cropMode == CropBox) {
            targetW = 4 * H / 3;
            targetH = targetW * 3 / 4;
        } else {
            targetH = W * 3 / 4;
        }
        break;
    case Aspect178: targetH = W * 9 / 16; break;
    case Aspect185: targetH = W * 100 / 185; break;
    default:
        targetW = mWorkflow == Workflow2K ? 2048 : W;
        targetH = targetW * 100 / 239;
        // Without the squeeze the picture still has its full height, so the crop takes twice the
        // rows: at width 2048, 204800 / 239 gives 856, doubled to 1712. After a squeeze 856 is
        // used as it is.
        if (mAnamorph == 0 && cropMode == CropCrop) targetH *= 2;
        break;
    }
    // Integer division puts an odd spare row below: 1.85 in HD is 1037 rows high, which leaves 21
    // rows above and 22 below.
    const int x0 = (W - targetW) / 2;
    const int y0 = (H - targetH) / 2;
    if (cropMode == CropCrop) {
        // A picture that already has the target size is left alone, which saves a pointless crop.
        if (targetW != W || targetH != H) {
            ErrorValue err = DownScaleFraming::cropImage(out, x0, y0, targetW, targetH, *mAllocator);
            if (err.isError()) return err.prependMsg("crop to %d x %d failed", targetW, targetH);
        }
    } else if (cropMode == CropBox) {
        DownScaleFraming::blackenOutsideBox(out, x0, y0, targetW, targetH);
    }
    return ErrorValue();
}

// Runs scaling, squeeze and framing in that order and stops at the first error, so out may then
// hold a partly processed picture. isPassThrough is not consulted here; with "off" in the full
// workflow this would run the 1:1 sampler.
ErrorValue DownScaleNodeBase::downscale(Orvik::img<unsigned short>& out, const Orvik::img<unsigned short>& in)
{
    const int index = effectiveIndex();
    // HD ignores the stored crop mode and always frames.
    const int cropMode = mWorkflow == WorkflowHD ? static_cast<int>(CropBox) : mCropMode;
    DownSampleXtoYBase<unsigned short>* sampler = nullptr;
    ErrorValue err = selectDownSampler(index, sampler);
    if (err.isError()) return err;

    // Method 1 has its own downscaler for 3:2 only; at another ratio it falls through to the
    // general sampler. This one takes neither filter size, direction nor sharpness limit.
    if (index == kIndex3to2 && mMethod == 1) {
        err = mDownScale3to2.setNumThreads(mNumCpuThreads);
        if (!err.isError()) err = mDownScale3to2.setThreadingModel(mThreadingModel);
        if (!err.isError()) err = mDownScale3to2.setThreadGroupId(mThreadingGroupId);
        if (!err.isError()) err = mDownScale3to2.process(in, out, mSharpness);
        if (err.isError()) return err;
    } else {
        err = configureSampler(*sampler);
        if (!err.isError())
            err = sampler->process(in, out, mSharpness, mSharpnessLimit, mFilterSize, mDirection, *mAllocator);
        if (err.isError()) return err;
    }

    // Halves the height only, with fixed sharpness values instead of the user's. It needs a second
    // image because out is the source, and it must precede framing, which computes its rectangle
    // from the squeezed size.
    if (mAnamorph == 1) {
        Orvik::img<unsigned short> squeezed;
        err = mDownSample2to1.process(out, squeezed, 100, 200, mFilterSize,
                                      DownSampleXtoYBase<unsigned short>::kVertical, *mAllocator);
        if (err.isError()) return err.prependMsg("anamorphic squeeze failed");
        out.map(squeezed);
    }
    if (cropMode != CropNone) return frame(out, cropMode);
    return ErrorValue();
}

// Each setter runs only if the one before succeeded, so an error can leave the sampler partly
// configured. The samplers keep these settings between runs, which is why they are handed over
// again before each main pass.
ErrorValue DownScaleNodeBase::configureSampler(DownSampleXtoYBase<unsigned short>& sampler) {
    ErrorValue err = sampler.setThreadingModel(mThreadingModel);
    if (!err.isError()) err = sampler.setThreadingStrategy(mThreadingStrategy == 0 ? "planes" : "stripes");
    if (!err.isError()) err = sampler.setThreadGroupId(mThreadingGroupId);
    if (!err.isError()) err = sampler.setNumThreads(mNumCpuThreads);
    if (!err.isError()) err = sampler.setMaxIterations(mFilterOptMaxIterations, -1);
    return err;
}

// A null result has two meanings: with err clear the settings do not qualify and downscale should
// be used, with err set the configuration failed. Callers must look at err to tell them apart.
DownSampleXtoYBase<unsigned short>* DownScaleNodeBase::wholeRunSampler(ErrorValue& err) {
    err = ErrorValue();
    const int index = effectiveIndex();
    const int cropMode = mWorkflow == WorkflowHD ? static_cast<int>(CropBox) : mCropMode;
    // Each condition names something that downscale would do beyond, or instead of, one full 1:1
    // pass. HD drops out twice, through its 3:2 index and its forced box.
    if (isPassThrough() || mMethod >= 10 || index != 0 || mAnamorph == 1 || cropMode != CropNone ||
        mDirection != DownSampleXtoYBase<unsigned short>::kBoth)
        return nullptr;
    DownSampleXtoYBase<unsigned short>* sampler = nullptr;
    if (selectDownSampler(index, sampler).isError()) return nullptr;
    err = configureSampler(*sampler);
    return err.isError() ? nullptr : sampler;
}

// Takes the ratio from the same rules as downscale, so both paths scale alike. Squeeze and framing
// have no part in the set.
ErrorValue DownScaleNodeBase::setupFilterSet(MultiphaseFilterSet* set)
{
    if (!set) return ErrorValue("internal error: no filter set");
    const int index = effectiveIndex();
    DownSampleXtoYBase<unsigned short>* sampler = nullptr;
    ErrorValue err = selectDownSampler(index, sampler);
    if (err.isError()) return err;
    // Mirrors the special case in downscale: method 1 at 3:2 uses the fixed integer kernel chosen
    // by sharpness, with kUnit passed along as its scale.
    if (index == kIndex3to2 && mMethod == 1) {
        int taps = 0;
        const int* kernel = nullptr;
        err = DownScale3to2<unsigned short>::getKernel(mSharpness, taps, kernel);
        if (err.isError()) return err.prependMsg("error selecting 3:2 downsample kernel for sharpness %d", mSharpness);
        if (!kernel) return ErrorValue("no 3:2 kernel for sharpness %d", mSharpness);
        if (taps == 0) return ErrorValue("3:2 kernel for sharpness %d has 0 tabs", mSharpness);
        return set->setup3to2(taps, kernel, DownScale3to2<unsigned short>::kUnit);
    }
    // init must come first, since the kernel read below is the one it prepares for this sharpness
    // and filter size. The kernel stays the sampler's property.
    err = sampler->init(mSharpness, mFilterSize);
    if (err.isError()) return err;
    if (sampler->getFilterKernel().isEmpty())
        return ErrorValue("no %d:%d filter kernel for the filter set", sampler->getX(), sampler->getY());
    return set->setupFromFilterKernel(sampler->getX(), sampler->getY(), &sampler->getFilterKernel());
}
