/*
 * Defines the debayering node's parameter records, each a message name, a value type and a default
 * written as text, and offers them as one ordered list. DebayerNodeBase compares incoming message
 * names with one of these records, so renaming that record changes which message it accepts. The
 * method names form a separate list, whose spelling has to agree with the table DebayerNodeBase
 * searches.
 */
#include "plugins/bayer/debayer/DebayerMessages.h"

#include "nodegraph/NodeMessage.h"

namespace DebayerMessages {
// Constants at namespace scope are private to their source file by default; the extern
// declarations in the included header make these records linkable elsewhere. Static objects in
// other source files should not read them during their own construction, as the order across files
// is unspecified.
const MessageParameter kPattern("pattern", MsgValueString, "grbg");
const MessageParameter kThreshold("threshold", MsgValueInt, "128");
const MessageParameter kImageBitDepth("ImageBitDepth", MsgValueInt, "12");
const MessageParameter kSaturationCorrection("SaturationCorrection", MsgValueBool, "true");
const MessageParameter kDeSaturationGain("DeSaturationGain", MsgValueInt, "64");
const MessageParameter kDeSaturationOffset("DeSaturationOffset", MsgValueInt, "0");
const MessageParameter kBorderHandling("borderhandling", MsgValueBool, "false");
// The DebayerNodeBase constructor starts with MethodK30 without reading this default, so the two
// have to change together.
const MessageParameter kDebayerMethod("DebayerMethod", MsgValueString, "K30");
const MessageParameter kXTalkCorrect("XTalkCorrect", MsgValueBool, "false");
const MessageParameter kLutFile("LUTFile", MsgValueString, "");
const MessageParameter kPreLutMatrix("PreLUTMatrix", MsgValueString, "");
const MessageParameter kPostLutMatrix("PostLUTMatrix", MsgValueString, "");
const MessageParameter kColorBalanceRed("setColorBalanceRed", MsgValueDouble, "1.0");
const MessageParameter kColorBalanceGreen("setColorBalanceGreen", MsgValueDouble, "1.0");
const MessageParameter kColorBalanceBlue("setColorBalanceBlue", MsgValueDouble, "1.0");
const MessageParameter kImageDataOffsetValue("setImageDataOffsetValue", MsgValueInt, "0");
const MessageParameter kWeightRedGreen("setWeightRedGreen", MsgValueDouble, "1.0");
const MessageParameter kAlternatingWeightRedGreen("setAlternatingWeightRedGreen", MsgValueBool, "false");
const MessageParameter kAmcInputDomain("setAmcInputDomain", MsgValueString, "lin16");
const MessageParameter kAmcInternalDomain("setAmcInternalDomain", MsgValueString, "log12");
const MessageParameter kAmcOutputDomain("setAmcOutputDomain", MsgValueString, "lin16");
// As a tap count, 8 gives HighSpeedAParallelProcessor::overlapFor ((8 + 11) / 6) * 6 = 18 context
// rows.
const MessageParameter kHighSpeedTabs("setDebayerHighSpeedTabs", MsgValueInt, "8");
const MessageParameter kHighSpeedSharpnessG("setDebayerHighSpeedSharpnessG", MsgValueDouble, "1.0");
const MessageParameter kHighSpeedSharpnessRB("setDebayerHighSpeedSharpnessRB", MsgValueDouble, "1.0");
const MessageParameter kHighSpeedIgnoreDeadPix("setDebayerHighSpeedIgnoreDeadPix", MsgValueBool, "false");
const MessageParameter kStripeOverlap("setStripeOverlap", MsgValueInt, "4");
const MessageParameter kNumCpuThreads("setNumCpuThreads", MsgValueInt, "1");
const MessageParameter kThreadingModel("setThreadingModel", MsgValueString, "default");
const MessageParameter kThreadingGroupId("setThreadingGroupId", MsgValueString, "default");

// The list is built once, on the first call, even with concurrent callers. It points at the
// records above, which it does not own; a new record appears in it only when entered here too.
const std::vector<const MessageParameter*>& all() {
    static const std::vector<const MessageParameter*> records = {
        &kPattern,          &kThreshold,           &kImageBitDepth,          &kSaturationCorrection,
        &kDeSaturationGain, &kDeSaturationOffset,  &kBorderHandling,         &kDebayerMethod,
        &kXTalkCorrect,     &kLutFile,             &kPreLutMatrix,           &kPostLutMatrix,
        &kColorBalanceRed,  &kColorBalanceGreen,   &kColorBalanceBlue,       &kImageDataOffsetValue,
        &kWeightRedGreen,   &kAlternatingWeightRedGreen, &kAmcInputDomain,   &kAmcInternalDomain,
        &kAmcOutputDomain,  &kHighSpeedTabs,       &kHighSpeedSharpnessG,    &kHighSpeedSharpnessRB,
        &kHighSpeedIgnoreDeadPix, &kStripeOverlap, &kNumCpuThreads,          &kThreadingModel,
        &kThreadingGroupId};
    return records;
}

// An index into this list is not a method number: "HighSpeedA" is at index 6 here, but
// methodNumber returns 13 for it. Selection therefore has to go by name.
std::vector<std::string> methodNamesForInterface() {
    return {"K30",
            "NearestRel",
            "NearestRelFast",
            "NearestRel-12bit-orig",
            "Bilinear",
            "Separate",
            "HighSpeedA",
            "AMC-VEXA-1A",
            "AMC-VEXA-1B",
            "AMC-VEXA-mix-1A",
            "AMC-VEXA-mix-1B",
            "AMC-VEXA-mix-1C",
            "AMC-VEXA-sharp",
            "AMC-VEXA-hw",
            "VerySimple"};
}

} // namespace DebayerMessages
