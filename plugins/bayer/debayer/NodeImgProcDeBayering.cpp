#include "plugins/bayer/debayer/NodeImgProcDeBayering.h"

#include <emmintrin.h>
#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include <cstring>

#include "nodegraph/NodeMsgHandlers.h"
#include "plugins/bayer/BayerNodeSupport.h"
#include "plugins/bayer/debayer/DebayerMessages.h"
#include "plugins/bayer/kernels/AmcHw.h"
#include "plugins/bayer/kernels/AmcSharp.h"
#include "plugins/bayer/kernels/FullSizeDebayer.h"
#include "plugins/bayer/kernels/HalfSizeDebayer.h"
#include "plugins/bayer/kernels/NearestRel12Bit.h"
#include "plugins/bayer/pattern/BayerPattern.h"

namespace {

namespace M = DebayerMessages;

// The one phase every CPU kernel is written for.
const char* const kKernelPattern = "GRBG";

// A bool message value: a bool, or the texts "true" / "false" (any case) or a number.
bool boolValue(const boost::any& value) {
    if (const bool* b = boost::any_cast<bool>(&value))
        return *b;
    const std::string text = boost::any_cast<std::string>(value);
    if (strcasecmp(text.c_str(), "true") == 0)
        return true;
    if (strcasecmp(text.c_str(), "false") == 0)
        return false;
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0')
        throw ErrorValue("invalid boolean '%s'", text.c_str());
    return n != 0;
}

template <typename T>
T messageValue(const NodeMessage& msg) {
    return boost::any_cast<T>(msg.second);
}
template <>
bool messageValue<bool>(const NodeMessage& msg) {
    return boolValue(msg.second);
}

// Stores the message's value when it differs from member; true when it did.
template <typename T>
bool update(T& member, const NodeMessage& msg, NodeMsgResponse& reply) {
    const T value = messageValue<T>(msg);
    if (value == member)
        return false;
    member = value;
    reply.setDataChanged(true);
    return true;
}

// A parameter whose message only stores its value: the message record naming it, the member it sets
// and, for some, the text of the debug line written with the stored value after every such message.
template <typename T>
struct PlainParameter {
    const MessageParameter* message;
    T& (*member)(NodeImgProcDeBayering&);
    const char* debugText; // null: no debug line
};

// Stores the message's value in the member of its table entry; the entry, or null when the message
// names none of them.
template <typename T, size_t N>
const PlainParameter<T>* storePlainParameter(const PlainParameter<T> (&table)[N], NodeImgProcDeBayering& node,
                                             const NodeMessage& msg, NodeMsgResponse& reply) {
    for (const PlainParameter<T>& entry : table) {
        if (msg.first == entry.message->name) {
            update(entry.member(node), msg, reply);
            return &entry;
        }
    }
    return nullptr;
}

int parseDomain(const std::string& text, const char* which) {
    if (text == "lin16")
        return 0;
    if (text == "log12")
        return 1;
    throw ErrorValue("invalid AMC %s domain %s , must be lin16 or log12", which, text.c_str());
}

uint16_t scaleSample(uint16_t v, int shift) {
    if (shift >= 0) {
        const uint32_t s = static_cast<uint32_t>(v) << shift;
        return static_cast<uint16_t>(s > 65535u ? 65535u : s);
    }
    return static_cast<uint16_t>(v >> (-shift));
}

// dst row = src row brought to the kernel's range.
// Loops with the shift fixed, so that they vectorise: a left shift saturates at 65535.
template <int Shift>
void scaleRowLeft(uint16_t* dst, const uint16_t* src, int n) {
    const uint16_t limit = static_cast<uint16_t>(65535u >> Shift);
    for (int x = 0; x < n; ++x)
        dst[x] = src[x] > limit ? static_cast<uint16_t>(65535u) : static_cast<uint16_t>(src[x] << Shift);
}
template <int Shift>
void scaleRowRight(uint16_t* dst, const uint16_t* src, int n) {
    for (int x = 0; x < n; ++x)
        dst[x] = static_cast<uint16_t>(src[x] >> Shift);
}

// dst row = src row brought to the kernel's range (shifts of the supported bit depths).
void copyRowScaled(uint16_t* dst, const uint16_t* src, int n, int shift) {
    switch (shift) {
    case 0: std::memcpy(dst, src, sizeof(uint16_t) * static_cast<size_t>(n)); return;
    case 2: scaleRowLeft<2>(dst, src, n); return;
    case 4: scaleRowLeft<4>(dst, src, n); return;
    case -2: scaleRowRight<2>(dst, src, n); return;
    case -4: scaleRowRight<4>(dst, src, n); return;
    default:
        for (int x = 0; x < n; ++x)
            dst[x] = scaleSample(src[x], shift);
    }
}

// Copies a row of finished output samples that nothing reads soon: whole 16-byte blocks go around the
// cache (no read of the destination line before it is written), the rest by plain stores.
void streamRow(uint16_t* dst, const uint16_t* src, int n) {
    int x = 0;
    while (x < n && (reinterpret_cast<uintptr_t>(dst + x) & 15u) != 0) {
        dst[x] = src[x];
        ++x;
    }
    for (; x + 8 <= n; x += 8)
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + x),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x)));
    for (; x < n; ++x)
        dst[x] = src[x];
}

// A mutable view for the adaptive kernels' bound mosaic; they only read it.
BayerKernels::PlaneView mosaicView(const Orvik::img<unsigned short>& image, int first, int rows) {
    const BayerKernels::ConstPlaneView v = BayerKernels::viewOf(image[0]).sliceRows(first, rows);
    return BayerKernels::PlaneView{const_cast<uint16_t*>(v.data), v.stride, v.rows, v.cols};
}

int shiftForBitDepth(int bits) {
    switch (bits) {
    case 12: return 4;
    case 14: return 2;
    case 16: return 0;
    default: throw ErrorValue("unsupported bit depth %d. Must be 12,14 or 16", bits);
    }
}

} // namespace

using bayernode::throwIfError;

// ---- construction and messages ----

NodeImgProcDeBayering::NodeImgProcDeBayering(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
                                             const Vexa::Memory::MemAllocator* allocator)
    : NodeImgProcMonadic(id, alignment, allocator),
      DebayerNodeBase(id),
      mThreshold(128),
      mSaturationCorrection(false),
      mDeSaturationGain(64),
      mDeSaturationOffset(0),
      mBorderHandling(false),
      mXTalkCorrect(false),
      mImageBitDepth(12),
      mColorBalance{1.0, 1.0, 1.0},
      mWeightRedGreen(1.0),
      mAlternatingWeightRedGreen(false),
      mImageDataOffset(0),
      mHighSpeedTabs(8),
      mHighSpeedSharpnessG(1.0),
      mHighSpeedSharpnessRB(1.0),
      mHighSpeedIgnoreDeadPix(false),
      mThreadingChanged(true),
      mNumCpuThreads(1),
      mStripeProcessor(this),
      mBilinearProcessor(this),
      mAmcInputDomain(0),
      mAmcInternalDomain(1),
      mAmcOutputDomain(0),
      mStripeOverlap(4),
      mOutput(&mOutputBuffers[0]) {
    setCanDisable(true);
    inPort().setDataAccessPolicy(getDataAccessPolicy());
    ErrorValue ignored;
    M::kThreshold.getInt(ignored, &mThreshold);
    M::kImageBitDepth.getInt(ignored, &mImageBitDepth);
    M::kDeSaturationGain.getInt(ignored, &mDeSaturationGain);
    M::kDeSaturationOffset.getInt(ignored, &mDeSaturationOffset);
    M::kBorderHandling.getBool(ignored, &mBorderHandling);
    M::kXTalkCorrect.getBool(ignored, &mXTalkCorrect);
    M::kSaturationCorrection.getBool(ignored, &mSaturationCorrection);
    M::kWeightRedGreen.getDouble(ignored, &mWeightRedGreen);
    M::kAlternatingWeightRedGreen.getBool(ignored, &mAlternatingWeightRedGreen);
    M::kHighSpeedTabs.getInt(ignored, &mHighSpeedTabs);
    M::kHighSpeedSharpnessG.getDouble(ignored, &mHighSpeedSharpnessG);
    M::kHighSpeedSharpnessRB.getDouble(ignored, &mHighSpeedSharpnessRB);
    M::kHighSpeedIgnoreDeadPix.getBool(ignored, &mHighSpeedIgnoreDeadPix);
    M::kStripeOverlap.getInt(ignored, &mStripeOverlap);
    M::kNumCpuThreads.getInt(ignored, &mNumCpuThreads);
    M::kThreadingModel.getString(ignored, &mThreadingModel);
    M::kThreadingGroupId.getString(ignored, &mThreadingGroupId);
    std::string pattern;
    M::kPattern.getString(ignored, &pattern);
    setBayerPattern(mPattern, pattern);
    mAmcProcessor.reset(new AmcParallelProcessor(this));
    mHighSpeedAProcessor.reset(new HighSpeedAParallelProcessor(this));
}

NodeImgProcDeBayering::~NodeImgProcDeBayering() {}

DataAccessPolicy NodeImgProcDeBayering::getDataAccessPolicy() {
    return isDisabled() ? DataAccessPropagate : DataAccessReadOnly;
}

NodeMsgResponse NodeImgProcDeBayering::receiveMsg(const NodeMessage& msg) {
    NodeMsgResponse reply;
    bool forward = false;
    NodeMsgHandlers::guardMessage(reply, getId(), msg, [&]() { handleMessage(msg, reply, forward); });
    if (forward) {
        DebayerNodeBase::processMsg(msg, reply);
        if (reply.getResult() == Node::MsgUnknown)
            reply = NodeImgProcMonadic::receiveMsg(msg);
    }
    if (reply.isDataChanged())
        setDirty();
    return reply;
}

bool NodeImgProcDeBayering::updatePlainParameter(const NodeMessage& msg, NodeMsgResponse& reply) {
    using Self = NodeImgProcDeBayering;
    static const PlainParameter<int> ints[] = {
        {&M::kThreshold, [](Self& n) -> int& { return n.mThreshold; }, "*** Directional Reconstruction Threshold"},
        {&M::kImageBitDepth, [](Self& n) -> int& { return n.mImageBitDepth; }, "*** Image Bit Depth"},
        {&M::kDeSaturationGain, [](Self& n) -> int& { return n.mDeSaturationGain; }, "*** DeSaturationGain"},
        {&M::kDeSaturationOffset, [](Self& n) -> int& { return n.mDeSaturationOffset; }, "*** DeSaturationOffset"},
        {&M::kHighSpeedTabs, [](Self& n) -> int& { return n.mHighSpeedTabs; }, nullptr},
        {&M::kImageDataOffsetValue, [](Self& n) -> int& { return n.mImageDataOffset; }, nullptr},
        {&M::kNumCpuThreads, [](Self& n) -> int& { return n.mNumCpuThreads; }, nullptr},
    };
    static const PlainParameter<bool> bools[] = {
        {&M::kSaturationCorrection, [](Self& n) -> bool& { return n.mSaturationCorrection; },
         "*** SaturationCorrection"},
        {&M::kBorderHandling, [](Self& n) -> bool& { return n.mBorderHandling; }, "*** BorderHandling"},
        {&M::kXTalkCorrect, [](Self& n) -> bool& { return n.mXTalkCorrect; }, "*** XTalkCorrect"},
        {&M::kAlternatingWeightRedGreen, [](Self& n) -> bool& { return n.mAlternatingWeightRedGreen; }, nullptr},
        {&M::kHighSpeedIgnoreDeadPix, [](Self& n) -> bool& { return n.mHighSpeedIgnoreDeadPix; }, nullptr},
    };
    static const PlainParameter<double> doubles[] = {
        {&M::kColorBalanceRed, [](Self& n) -> double& { return n.mColorBalance[0]; }, nullptr},
        {&M::kColorBalanceGreen, [](Self& n) -> double& { return n.mColorBalance[1]; }, nullptr},
        {&M::kColorBalanceBlue, [](Self& n) -> double& { return n.mColorBalance[2]; }, nullptr},
        {&M::kWeightRedGreen, [](Self& n) -> double& { return n.mWeightRedGreen; }, nullptr},
        {&M::kHighSpeedSharpnessG, [](Self& n) -> double& { return n.mHighSpeedSharpnessG; }, nullptr},
        {&M::kHighSpeedSharpnessRB, [](Self& n) -> double& { return n.mHighSpeedSharpnessRB; }, nullptr},
    };
    if (const PlainParameter<int>* entry = storePlainParameter(ints, *this, msg, reply)) {
        if (entry->debugText != nullptr)
            logDebug("%s %i", entry->debugText, entry->member(*this));
        return true;
    }
    if (const PlainParameter<bool>* entry = storePlainParameter(bools, *this, msg, reply)) {
        if (entry->debugText != nullptr)
            logDebug("%s %i", entry->debugText, entry->member(*this) ? 1 : 0);
        return true;
    }
    return storePlainParameter(doubles, *this, msg, reply) != nullptr;
}

void NodeImgProcDeBayering::handleMessage(const NodeMessage& msg, NodeMsgResponse& reply, bool& forward) {
    if (updatePlainParameter(msg, reply))
        return;
    const std::string& name = msg.first;
    if (name == M::kLutFile.name) {
        const std::string file = messageValue<std::string>(msg);
        logDebug("*** LUTFileName %s", file.c_str());
        if (file != mLut.getFileName()) {
            // The table keeps the new name even when loading throws, so the same name is not
            // loaded again.
            reply.setDataChanged(true);
            ErrorValue result;
            mLut.LoadLUTFile(result, file);
        }
    } else if (name == M::kPreLutMatrix.name || name == M::kPostLutMatrix.name) {
        const bool pre = name == M::kPreLutMatrix.name;
        DeBayerLUTMatrix& matrix = pre ? mPreLutMatrix : mPostLutMatrix;
        const std::string text = messageValue<std::string>(msg);
        if (text != matrix.getDefinition()) {
            ErrorValue result;
            matrix.SetMatrix(result, text);
            // An invalid text leaves the matrix as it was and is answered as an error.
            throwIfError(result);
            reply.setDataChanged(true);
        }
        if (!matrix.isIdentity()) {
            std::string printed;
            matrix.toText(printed);
            logDebug(pre ? "*** PreLUTMatrix \n[%s] %s" : "*** PostLUTMatrix \n[%s] %s", text.c_str(), printed.c_str());
        }
    } else if (name == M::kAmcInputDomain.name || name == M::kAmcInternalDomain.name ||
               name == M::kAmcOutputDomain.name) {
        const bool input = name == M::kAmcInputDomain.name;
        const bool internal = name == M::kAmcInternalDomain.name;
        int& member = input ? mAmcInputDomain : internal ? mAmcInternalDomain : mAmcOutputDomain;
        const int domain =
            parseDomain(messageValue<std::string>(msg), input ? "input" : internal ? "internal" : "output");
        if (domain != member) {
            member = domain;
            reply.setDataChanged(true);
        }
    } else if (name == M::kStripeOverlap.name) {
        // Stripes start on the Bayer period, so their context is whole quads: an odd overlap is
        // rounded up to the next even number, a negative one becomes 0.
        int overlap = messageValue<int>(msg);
        if (overlap < 0)
            overlap = 0;
        if (overlap % 2 != 0)
            overlap = overlap == 2147483647 ? overlap - 1 : overlap + 1;
        if (overlap != mStripeOverlap) {
            mStripeOverlap = overlap;
            reply.setDataChanged(true);
        }
    } else if (name == M::kThreadingModel.name) {
        const std::string model = messageValue<std::string>(msg);
        throwIfError(GenericParallelProcessor::checkThreadingModel(model));
        if (model != mThreadingModel) {
            mThreadingModel = model;
            mThreadingChanged = true;
            reply.setDataChanged(true);
        }
    } else if (name == M::kThreadingGroupId.name) {
        if (update(mThreadingGroupId, msg, reply))
            mThreadingChanged = true;
    } else if (name == M::kPattern.name) {
        const std::string text = messageValue<std::string>(msg);
        throwIfError(checkBayerPattern(text));
        std::string normalised;
        setBayerPattern(normalised, text);
        if (normalised != mPattern) {
            mPattern = normalised;
            reply.setDataChanged(true);
        }
    } else {
        forward = true;
    }
}

// ---- processing ----

void NodeImgProcDeBayering::outputSize(int method, int rows, int cols, int& outRows, int& outCols) {
    switch (method) {
    case MethodBilinear:
    case MethodSeparate:
        outRows = rows / 2;
        outCols = cols / 2;
        break;
    case MethodHighSpeedA:
        outRows = (2 * rows) / 3;
        outCols = (2 * cols) / 3;
        break;
    default:
        outRows = rows;
        outCols = cols;
        break;
    }
}

void NodeImgProcDeBayering::setUpThreading() {
    auto check = [](ErrorValue err, const char* text) {
        if (err.isError())
            throw err.prependMsg("%s", text);
    };
    GenericParallelProcessor* named[] = {mHighSpeedAProcessor.get(), &mBilinearProcessor};
    auto highSpeed = [&](const GenericParallelProcessor* p) { return p == mHighSpeedAProcessor.get(); };
    for (GenericParallelProcessor* p : named)
        check(p->setThreadingModel(mThreadingModel), highSpeed(p)
                                                         ? "setThreadingModel for HighSpeedA stripe processor failed."
                                                         : "setThreadingModel for Bilinear stripe processor failed.");
    for (GenericParallelProcessor* p : named)
        check(p->setThreadGroupId(mThreadingGroupId), highSpeed(p)
                                                          ? "setThreadGroupId for HighSpeedA stripe processor failed."
                                                          : "setThreadGroupId for Bilinear stripe processor failed.");
    int model = 0;
    check(GenericParallelProcessor::parseThreadingModel(&model, mThreadingModel), "Threading model not valid.");
    // The overlapping-stripe processors always run on a worker pool: their own, or the shared one
    // of the thread group when that is named.
    const bool shared = model == GenericParallelProcessor::kModelSharedPthreadPool;
    const int poolModel = shared ? model : static_cast<int>(GenericParallelProcessor::kModelPthreadPool);
    check(mStripeProcessor.applyThreadingModel(poolModel), "setThreadingModel failed for stripe processor");
    check(mAmcProcessor->applyThreadingModel(poolModel), "setThreadingModel failed for AMC stripe processor");
    // The 16-bit scaling and NearestRelFast's green wavefront (about a hundred short runs a frame) are
    // the node's own helpers of the stripe processor: they run on a pool the same way.
    check(mScaleProcessor.applyThreadingModel(poolModel), "setThreadingModel failed for stripe processor");
    check(mGreenWaveProcessor.applyThreadingModel(poolModel), "setThreadingModel failed for stripe processor");
    check(mRedBlueProcessor.applyThreadingModel(poolModel), "setThreadingModel failed for stripe processor");
    if (model == GenericParallelProcessor::kModelPthreadPool || shared) {
        check(mStripeProcessor.setThreadGroupId(mThreadingGroupId), "setThreadGroupId failed for stripe processor");
        check(mAmcProcessor->setThreadGroupId(mThreadingGroupId),
              "setThreadGroupId failed for AMC stripe processor");
        check(mScaleProcessor.setThreadGroupId(mThreadingGroupId), "setThreadGroupId failed for stripe processor");
        check(mGreenWaveProcessor.setThreadGroupId(mThreadingGroupId), "setThreadGroupId failed for stripe processor");
        check(mRedBlueProcessor.setThreadGroupId(mThreadingGroupId), "setThreadGroupId failed for stripe processor");
    }
}

const NodeImgProcDeBayering::Image16& NodeImgProcDeBayering::scaledTo16Bits(const Image16& mosaic) {
    const int shift = shiftForBitDepth(mImageBitDepth);
    if (shift == 0)
        return mosaic;
    mWork.adjust(1, mosaic.height(), mosaic.width(), getAlignment(), getAllocator());
    mScaleProcessor.setNumThreads(numThreads());
    mScaleProcessor.setHeight(mosaic.height());
    mScaleProcessor.source = &mosaic;
    mScaleProcessor.target = &mWork;
    mScaleProcessor.targetPlane = 0;
    mScaleProcessor.shift = shift;
    throwIfError(mScaleProcessor.run());
    return mWork;
}

void NodeImgProcDeBayering::process(NodePortOut* port, FrameInfo* frameInfo) {
    bayernode::cpuProcess(*this, [&] {
        if (isDisabled()) {
            processIfDisabled();
            return;
        }
        Node::process(port, frameInfo);
        Image16& in = inPort().getImage();
        if (in.numPlanes() < 1)
            throw ErrorValue("input image has no plane");
        if (mPattern != kKernelPattern)
            throw ErrorValue("unsupported bayer pattern '%s': the CPU debayer handles %s only", mPattern.c_str(),
                             kKernelPattern);
        // Every method checks the bit depth before it touches the samples.
        shiftForBitDepth(mImageBitDepth);
        const int method = mMethod;
        // The input is only ever read: a frame that is processed again (a changed parameter) must
        // find the samples as they came, so the 16-bit scaling writes into a working copy.
        const Image16 mosaic(in[0]);
        if (!mKernel)
            mKernel.reset(new DeBayer<16>());
        if (mThreadingChanged) {
            setUpThreading();
            mThreadingChanged = false;
        }
        switch (method) {
        case MethodK30:
        case MethodNearestRel:
        case MethodNearestRelFast:
        case MethodNearestRel12BitOrig: runFullSize(mosaic); break;
        case MethodBilinear:
        case MethodSeparate: runHalfSize(mosaic); break;
        case MethodVerySimple: runVerySimple(mosaic); break;
        // The mix stripes bring the samples to 16 bits as they read them.
        case MethodAmcMix1A:
        case MethodAmcMix1B:
        case MethodAmcMix1C:
            runAdaptive(mosaic);
            break;
        // The adaptive kernels' log tables are built for 16-bit samples: the other adaptive methods get
        // their input in 16 bits, and all give the 16-bit range out.
        default: runAdaptive(scaledTo16Bits(mosaic)); break;
        }
        // The next frame writes the other buffer.
        mOutput = mOutput == &mOutputBuffers[0] ? &mOutputBuffers[1] : &mOutputBuffers[0];
        outPort().setMetaData(inPort().getMetaData());
    });
}

void NodeImgProcDeBayering::runFullSize(const Image16& mosaic) {
    const int method = mMethod;
    throwIfError(BayerKernels::checkFullSize(mosaic.height(), mosaic.width()));
    const Image16* source = &mosaic;
    if (mBorderHandling) {
        logDebug("process: Using special border handling.");
        throwIfError(mKernel->ExpandBorder4Pixel(mosaic, mExpanded, getAllocator()));
        source = &mExpanded;
    }
    mOutput->adjust(3, source->height(), source->width(), outputAlignment(), getAllocator());
    if (method == MethodNearestRelFast) {
        runNearestRelFast(*source);
    } else {
        runStripes(*source, method);
    }
    if (mBorderHandling) {
        Image16 view;
        view.map(*mOutput, Orvik::AOI(4, mosaic.height(), 4, mosaic.width()));
        outPort().setImage(view);
    } else {
        outPort().setImage(*mOutput);
    }
}

void NodeImgProcDeBayering::runStripes(const Image16& source, int method) {
    const int bitShift = shiftForBitDepth(mImageBitDepth);
    mStripeProcessor.input = &source;
    mStripeProcessor.output = mOutput;
    mStripeProcessor.kernel = mKernel.get();
    mStripeProcessor.threshold = mThreshold;
    mStripeProcessor.borderHandling = mBorderHandling;
    mStripeProcessor.method = method;
    // The 12-bit reference works on 12-bit samples; its result is brought to 16 bits.
    mStripeProcessor.inputShift = method == MethodNearestRel12BitOrig ? bitShift - 4 : bitShift;
    mStripeProcessor.outputShift = method == MethodNearestRel12BitOrig ? 4 : 0;
    mStripeProcessor.setNumThreads(numThreads());
    mStripeProcessor.setHeight(source.height());
    mStripeProcessor.setOverlap(kStripeOverlap);
    mStripeProcessor.setStripeAlignment(2);
    throwIfError(mStripeProcessor.run());
}

void NodeImgProcDeBayering::runNearestRelFast(const Image16& source) {
    // NearestRelFast's green step reads greens it wrote itself two rows above and two columns to the
    // left, so stripes cut that chain and would change the result. The green plane is done first over
    // the whole image (a wavefront of tiles that keeps the one-pass order), then red and blue, which
    // read the finished green plane only, in stripes of the output itself. All three planes start as
    // the mosaic brought to 16 bits.
    const int rows = source.height(), cols = source.width();
    mScaleProcessor.setNumThreads(numThreads());
    mScaleProcessor.setHeight(rows);
    mScaleProcessor.source = &source;
    mScaleProcessor.target = mOutput;
    mScaleProcessor.targetPlane = -1;
    mScaleProcessor.shift = shiftForBitDepth(mImageBitDepth);
    throwIfError(mScaleProcessor.run());
    const BayerKernels::PlaneView green = BayerKernels::viewOf((*mOutput)[1]);
    BayerKernels::fillGreenBorder(green);

    if (numThreads() > 1 && rows > 4 && cols > 4) {
        GreenWavefrontProcessor& p = mGreenWaveProcessor;
        p.output = mOutput;
        p.threshold = mThreshold;
        p.plan(rows, cols, numThreads());
        p.setNumThreads(numThreads());
        p.setHeight(numThreads());
        throwIfError(p.run());
    } else {
        BayerKernels::interpolateGreenNearestRelFastSites(green, mThreshold, 2, rows - 2, 2, cols - 2);
    }
    // Red and blue from the finished green plane, in place: the vertical pass reads the rows above
    // and below, so every row has had its horizontal pass (first run) before it starts (second run).
    mRedBlueProcessor.output = mOutput;
    mRedBlueProcessor.setNumThreads(numThreads());
    mRedBlueProcessor.setHeight(rows);
    mRedBlueProcessor.setStripeAlignment(2);
    for (int phase = 0; phase < 2; ++phase) {
        mRedBlueProcessor.phase = phase;
        throwIfError(mRedBlueProcessor.run());
    }
}

void NodeImgProcDeBayering::runHalfSize(const Image16& mosaic) {
    mOutput->adjust(3, mosaic.height() / 2, mosaic.width() / 2, outputAlignment(), getAllocator());
    if (mMethod == MethodSeparate) {
        BayerKernels::SeparateGreen green;
        throwIfError(BayerKernels::SeparateGreen::choose(mWeightRedGreen, mAlternatingWeightRedGreen, green));
    }
    mBilinearProcessor.input = &mosaic;
    mBilinearProcessor.output = mOutput;
    mBilinearProcessor.kernel = mKernel.get();
    mBilinearProcessor.method = mMethod;
    // Each stripe brings its own input rows to 16 bits.
    mBilinearProcessor.inputShift = shiftForBitDepth(mImageBitDepth);
    mBilinearProcessor.prepareBuffers(numThreads());
    mBilinearProcessor.setNumThreads(numThreads());
    mBilinearProcessor.setHeight(mOutput->height());
    mBilinearProcessor.setStripeAlignment(1);
    throwIfError(mBilinearProcessor.run());
    outPort().setImage(*mOutput);
}

void NodeImgProcDeBayering::runVerySimple(const Image16& mosaic) {
    mOutput->adjust(3, mosaic.height(), mosaic.width(), outputAlignment(), getAllocator());
    AmcParallelProcessor& p = *mAmcProcessor;
    p.input = &mosaic;
    p.output = mOutput;
    p.threshold = mThreshold;
    p.kernel = mKernel.get();
    p.method = MethodVerySimple;
    // Each stripe brings its own input rows to 16 bits.
    p.inputShift = shiftForBitDepth(mImageBitDepth);
    p.setNumThreads(numThreads());
    p.setHeight(mosaic.height());
    // The stored overlap is even, so every stripe's context is whole quads.
    p.setOverlap(mStripeOverlap);
    p.setStripeAlignment(2);
    throwIfError(p.run());
    outPort().setImage(*mOutput);
}

void NodeImgProcDeBayering::logStripeError(const std::string& message) const {
    logDebug("NodeImgProcDeBayering::ParallelProcessor::processStripe got error: %s", message.c_str());
}

// ---- the adaptive methods: whole-image AMC (6, 7, 11, 12), AMC mix stripes (8 to 10), HighSpeedA (13) ----

namespace {

// One whole-image adaptive kernel over the 16-bit mosaic; every one of them is set up the same way.
template <class Kernel>
void runWholeImage(Kernel& kernel, const BayerKernels::PlaneView& bayer, const BayerKernels::RgbViews& out,
                   uint32_t threshold, const char* failure) {
    if (!kernel.init(bayer, out.r, out.g, out.b, 0, 1, 0, 16, 2.0, threshold)) throw ErrorValue("%s", failure);
    kernel.run(true, true);
}

}  // namespace

void NodeImgProcDeBayering::runAdaptive(const Image16& mosaic) {
    using namespace BayerKernels;
    const int method = mMethod;
    const int rows = mosaic.height(), cols = mosaic.width();
    int outRows = 0, outCols = 0;
    outputSize(method, rows, cols, outRows, outCols);
    if (outRows < 1 || outCols < 1)
        throw ErrorValue("cannot debayer: image size %dx%d is too small", cols, rows);
    if (method != MethodHighSpeedA) {
        // The AMC kernels work on whole 2 x 2 blocks; the streaming ones need 8 rows. Refused here, so
        // that no size fails on some thread counts only.
        const int minRows = (method == MethodAmcSharp || method == MethodAmcHw) ? 4 : 8;
        if (rows % 2 != 0 || cols % 2 != 0 || cols < 4 || rows < minRows || rows > 65534 || cols > 65534)
            throw ErrorValue("cannot debayer with %s: image size %dx%d must be even, at least 4x%d", methodName(method),
                             cols, rows, minRows);
    }
    mOutput->adjust(3, outRows, outCols, outputAlignment(), getAllocator());

    if (method == MethodAmcMix1A || method == MethodAmcMix1B || method == MethodAmcMix1C) {
        AmcParallelProcessor& p = *mAmcProcessor;
        p.input = &mosaic;
        p.output = mOutput;
        p.threshold = mThreshold;
        p.method = method;
        p.inputShift = shiftForBitDepth(mImageBitDepth);
        p.setNumThreads(numThreads());
        p.setHeight(rows);
        p.setOverlap(AmcParallelProcessor::kOverlap);
        p.setStripeAlignment(2);
        throwIfError(p.run());
        outPort().setImage(*mOutput);
        return;
    }

    if (method == MethodHighSpeedA) {
        if (numThreads() > 1) {
            HighSpeedAParallelProcessor& p = *mHighSpeedAProcessor;
            p.input = &mosaic;
            p.output = mOutput;
            p.setNumThreads(numThreads());
            p.setHeight(rows);
            p.setStripeAlignment(6);
            throwIfError(p.run());
        } else {
            // One pass over the whole image; the kernel sizes its planes from the mosaic.
            std::unique_ptr<Debayer_HighSpeed_A> kernel(new Debayer_HighSpeed_A());
            if (!kernel->setSize(cols, rows))
                throw ErrorValue("failed to create Debayer_HighSpeed_A");
            kernel->setTaps(static_cast<uint16_t>(mHighSpeedTabs));
            kernel->setSharpnessG(mHighSpeedSharpnessG);
            kernel->setSharpnessRB(mHighSpeedSharpnessRB);
            const PlaneView in = kernel->plane(0);
            for (int r = 0; r < rows; ++r)
                std::memcpy(in.row(r), mosaic[0].row(r), sizeof(uint16_t) * static_cast<size_t>(cols));
            if (!kernel->runImage())
                throw ErrorValue("HighSpeedA debayering failed");
            for (int c = 0; c < 3; ++c) {
                const PlaneView plane = kernel->plane(c + 1);
                for (int r = 0; r < outRows; ++r)
                    std::memcpy((*mOutput)[c].row(r), plane.row(r), sizeof(uint16_t) * static_cast<size_t>(outCols));
            }
        }
        outPort().setImage(*mOutput);
        return;
    }

    // Methods 6, 7, 11, 12: one kernel object for this call, on the samples brought to 16 bits.
    const RgbViews out{viewOf((*mOutput)[0]), viewOf((*mOutput)[1]), viewOf((*mOutput)[2])};
    const PlaneView bayer = mosaicView(mosaic, 0, rows);
    const uint32_t threshold = static_cast<uint32_t>(mThreshold < 0 ? 0 : mThreshold);
    switch (method) {
    case MethodAmc1A:
    case MethodAmc1B: {
        amc_lowmem kernel;
        kernel.estimatorMode = method == MethodAmc1B ? 1 : 0;
        runWholeImage(kernel, bayer, out, threshold, "error initializing AMC (lowmem)");
        break;
    }
    case MethodAmcSharp: {
        amc_sharp kernel;
        runWholeImage(kernel, bayer, out, threshold, "error initializing AMC-sharp");
        break;
    }
    case MethodAmcHw: {
        amc_hw kernel;
        runWholeImage(kernel, bayer, out, threshold, "error initializing AMC-hw");
        break;
    }
    default: throw ErrorValue("internal error: unhandled AMC debayer method %d", method);
    }
    outPort().setImage(*mOutput);
}

// ---- stripe processors ----

NodeImgProcDeBayering::ParallelProcessor::ParallelProcessor(NodeImgProcDeBayering* owner)
    : StripedOverlapImageProcessor<Image16>(0, 1), node(owner) {}

ErrorValue NodeImgProcDeBayering::ParallelProcessor::processStripe(int first, int count, int above, int below,
                                                                   int thread) {
    // More threads than stripes: nothing to do for this one.
    if (count <= 0)
        return ErrorValue();
    try {
        const int cols = input->width();
        const int rows = above + count + below;
        // A stripe whose own rows are the whole image has no neighbour to race with: it works in the
        // output itself and needs no copy back. (A stripe whose context merely reaches the last row
        // has neighbours that write the rows it would write.)
        const bool whole = first == 0 && count == output->height();
        Image16& stripe = whole ? *output : mThreadImages[static_cast<size_t>(thread)];
        if (!whole)
            stripe.adjust(3, rows, cols, Orvik::ImgAlignment(64, 16, 0, 8, 1), node->getAllocator());
        const Orvik::matrix<unsigned short>& mosaic = (*input)[0];
        const size_t rowBytes = sizeof(uint16_t) * static_cast<size_t>(cols);
        // Each row is scaled once; the kernel reads the stripe right after, so it is written through
        // the cache.
        for (int r = 0; r < rows; ++r) {
            const uint16_t* src = mosaic.row(first - above + r);
            copyRowScaled(stripe[0].row(r), src, cols, inputShift);
            std::memcpy(stripe[1].row(r), stripe[0].row(r), rowBytes);
            std::memcpy(stripe[2].row(r), stripe[0].row(r), rowBytes);
        }
        ErrorValue err;
        switch (method) {
        case MethodK30: err = kernel->DebayerK30(stripe, threshold, borderHandling); break;
        case MethodNearestRel: err = kernel->DebayerNearestRel(stripe, threshold); break;
        case MethodNearestRelFast: err = kernel->DebayerNearestRelFast(stripe, threshold); break;
        case MethodNearestRel12BitOrig: err = DebayerNearestRel12BitOrig(stripe, threshold); break;
        default: err = ErrorValue("internal error: invalid value %d of debayer method", method); break;
        }
        if (err.isError())
            throw err;
        if (whole) {
            if (outputShift != 0)
                for (int p = 0; p < 3; ++p)
                    for (int r = 0; r < rows; ++r) {
                        uint16_t* row = stripe[p].row(r);
                        for (int x = 0; x < cols; ++x)
                            row[x] = scaleSample(row[x], outputShift);
                    }
            return ErrorValue();
        }
        return finishStripeData(first, count, above, below, thread);
    } catch (const ErrorValue& e) {
        node->logDebug("NodeImgProcDeBayering::ParallelProcessor::processStripe got error: %s", e.getMsg().c_str());
        return e;
    }
}

ErrorValue NodeImgProcDeBayering::ParallelProcessor::finishStripeData(int first, int count, int above, int,
                                                                      int thread) {
    if (count <= 0)
        return ErrorValue();
    const Image16& stripe = mThreadImages[static_cast<size_t>(thread)];
    const int cols = stripe.width();
    for (int p = 0; p < 3; ++p) {
        for (int r = 0; r < count; ++r) {
            const uint16_t* src = stripe[p].row(above + r);
            uint16_t* dst = (*output)[p].row(first + r);
            if (outputShift == 0)
                streamRow(dst, src, cols);
            else
                for (int x = 0; x < cols; ++x)
                    dst[x] = scaleSample(src[x], outputShift);
        }
    }
    // The streamed stores must be visible to the thread that publishes the output.
    _mm_sfence();
    return ErrorValue();
}

NodeImgProcDeBayering::BilinearParallelProcessor::BilinearParallelProcessor(NodeImgProcDeBayering* owner)
    : node(owner) {}

ErrorValue NodeImgProcDeBayering::BilinearParallelProcessor::processThread(int index) {
    const std::vector<Stripe>& stripes = getPartition().stripes();
    if (index < 0 || index >= static_cast<int>(stripes.size()) || index >= static_cast<int>(mScaled.size()))
        return ErrorValue("Internal error: stripe index %d out of range", index);
    const int first = stripes[static_cast<size_t>(index)].firstRow;
    const int count = stripes[static_cast<size_t>(index)].numRows;
    if (count <= 0)
        return ErrorValue();
    if (inputShift == 0)
        return processStripe(first, count);
    try {
        // Two input rows per output row.
        const int cols = input->width();
        Image16& scaled = mScaled[static_cast<size_t>(index)];
        scaled.adjust(1, 2 * count, cols, node->getAlignment(), node->getAllocator());
        for (int r = 0; r < 2 * count; ++r)
            copyRowScaled(scaled[0].row(r), (*input)[0].row(2 * first + r), cols, inputShift);
        return work(first, count, BayerKernels::asConst(BayerKernels::viewOf(scaled[0])));
    } catch (const ErrorValue& e) {
        return e;
    }
}

ErrorValue NodeImgProcDeBayering::BilinearParallelProcessor::processStripe(int first, int count) {
    if (count <= 0)
        return ErrorValue();
    return work(first, count, BayerKernels::viewOf((*input)[0]).sliceRows(2 * first, 2 * count));
}

ErrorValue NodeImgProcDeBayering::BilinearParallelProcessor::work(int first, int count,
                                                                  const BayerKernels::ConstPlaneView& rows) {
    try {
        using namespace BayerKernels;
        const RgbViews out =
            RgbViews{viewOf((*output)[0]), viewOf((*output)[1]), viewOf((*output)[2])}.sliceRows(first, count);
        switch (method) {
        case MethodBilinear:
            debayerBilinear(out, rows, BilinearConstants::make(node->mColorBalance, node->mImageDataOffset));
            break;
        case MethodSeparate: {
            SeparateGreen green;
            throwIfError(SeparateGreen::choose(node->mWeightRedGreen, node->mAlternatingWeightRedGreen, green));
            debayerSeparate(out, rows, green, first & 1);
            break;
        }
        default: return ErrorValue("internal error: debayer method is not bilinear or separate here");
        }
        return ErrorValue();
    } catch (const ErrorValue& e) {
        return e;
    }
}

void NodeImgProcDeBayering::GreenWavefrontProcessor::plan(int rows, int cols, int threads) {
    // Column blocks of whole colour-site pairs over the inner columns 2 .. cols - 3, one per worker;
    // row tiles of 16 rows over the inner rows 2 .. rows - 3 keep the wavefront's ramp short.
    const int innerRows = rows - 4, innerCols = cols - 4;
    const int pairs = (innerCols + 1) / 2;
    mBlocks = std::max(1, std::min(threads, pairs));
    columnStarts.resize(static_cast<size_t>(mBlocks) + 1);
    for (int k = 0; k < mBlocks; ++k)
        columnStarts[static_cast<size_t>(k)] = 2 + 2 * static_cast<int>((static_cast<int64_t>(k) * pairs) / mBlocks);
    columnStarts[static_cast<size_t>(mBlocks)] = cols - 2;
    tileRows = 16;
    rowTiles = innerRows < 1 ? 0 : (innerRows + tileRows - 1) / tileRows;
    mClaimed.reset(new std::atomic<int>[static_cast<size_t>(mBlocks)]);
    mDone.reset(new std::atomic<int>[static_cast<size_t>(mBlocks)]);
    for (int k = 0; k < mBlocks; ++k) {
        mClaimed[k].store(0, std::memory_order_relaxed);
        mDone[k].store(0, std::memory_order_relaxed);
    }
    mFinished.store(0, std::memory_order_relaxed);
    mFailed.store(false, std::memory_order_relaxed);
}

ErrorValue NodeImgProcDeBayering::GreenWavefrontProcessor::processStripe(int, int count) {
    if (count <= 0)
        return ErrorValue();
    const BayerKernels::PlaneView green = BayerKernels::viewOf((*output)[1]);
    const int total = rowTiles * mBlocks;
    int idle = 0;
    while (mFinished.load(std::memory_order_acquire) < total && !mFailed.load(std::memory_order_relaxed)) {
        bool worked = false;
        for (int k = 0; k < mBlocks; ++k) {
            int tile = mClaimed[k].load(std::memory_order_relaxed);
            // Ready: the tile above is done (no other worker holds this block), and so is the one on
            // the left. The acquire loads make their green samples visible here.
            if (tile >= rowTiles || mDone[k].load(std::memory_order_acquire) != tile)
                continue;
            if (k > 0 && mDone[k - 1].load(std::memory_order_acquire) <= tile)
                continue;
            if (!mClaimed[k].compare_exchange_strong(tile, tile + 1, std::memory_order_relaxed))
                continue;
            try {
                const int y0 = 2 + tile * tileRows;
                BayerKernels::interpolateGreenNearestRelFastSites(green, threshold, y0, y0 + tileRows,
                                                                  columnStarts[static_cast<size_t>(k)],
                                                                  columnStarts[static_cast<size_t>(k) + 1]);
            } catch (const ErrorValue& e) {
                mFailed.store(true, std::memory_order_relaxed);
                return e;
            }
            // Release: the tile's samples (and its reads of the samples right and below, which the
            // tiles there overwrite) come before any worker that sees this count.
            mDone[k].store(tile + 1, std::memory_order_release);
            mFinished.fetch_add(1, std::memory_order_acq_rel);
            worked = true;
        }
        if (worked) {
            idle = 0;
        } else if (++idle < 64) {
            _mm_pause();
        } else {
            std::this_thread::yield();
        }
    }
    return ErrorValue();
}

ErrorValue NodeImgProcDeBayering::ScaleProcessor::processStripe(int first, int count) {
    const Orvik::matrix<unsigned short>& from = (*source)[0];
    Orvik::matrix<unsigned short>& to = (*target)[targetPlane < 0 ? 0 : targetPlane];
    const size_t rowBytes = sizeof(uint16_t) * static_cast<size_t>(from.cols());
    for (int r = first; r < first + count; ++r) {
        copyRowScaled(to.row(r), from.row(r), from.cols(), shift);
        if (targetPlane < 0) {
            std::memcpy((*target)[1].row(r), to.row(r), rowBytes);
            std::memcpy((*target)[2].row(r), to.row(r), rowBytes);
        }
    }
    return ErrorValue();
}

ErrorValue NodeImgProcDeBayering::RedBlueProcessor::processStripe(int first, int count) {
    if (count <= 0)
        return ErrorValue();
    using namespace BayerKernels;
    const PlaneView r = viewOf((*output)[0]);
    const ConstPlaneView g = asConst(viewOf((*output)[1]));
    const PlaneView b = viewOf((*output)[2]);
    if (phase == 0)
        interpolateRedBlueHorizontal(r, g, b, NearestRelRule(), first, first + count);
    else
        interpolateRedBlueVertical(r, g, b, NearestRelRule(), first, first + count);
    return ErrorValue();
}
