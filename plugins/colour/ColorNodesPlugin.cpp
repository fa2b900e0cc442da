/*
 * Answers host queries about the colour nodes and creates them, all from one table built on first
 * use. A query looks up its type by name, and where needed a parameter within that type, then
 * reads the answer from the row found. Creation goes through function pointers in the same row, so
 * adding a node type means adding a row rather than touching the methods. The parameter lists are
 * put together by small helpers that share common groups, such as the matrix coefficients or the
 * thread settings. The rows are never altered after construction, which lets the lookups hand out
 * pointers into them.
 */
#include "plugins/colour/ColorNodesPlugin.h"

#include "foundation/MemoryManager.h"
#include "foundation/parallel/GenericParallelProcessor.h"
#include "plugins/colour/bayercolorbalance/BayerColorBalanceCpuNode.h"
#include "plugins/colour/bayercolorbalance/BayerColorBalanceGpuNode.h"
#include "plugins/colour/bayercolorbalance/ColorBalanceNodeBase.h"
#include "plugins/colour/brightness/BrightnessCpuNode.h"
#include "plugins/colour/brightness/BrightnessGpuNode.h"
#include "plugins/colour/brightness/BrightnessMessages.h"
#include "plugins/colour/colorbalance/ColorBalanceCpuNode.h"
#include "plugins/colour/colorbalance/ColorBalanceGpuNode.h"
#include "plugins/colour/colormatrix/ColorMatrixCpuNode.h"
#include "plugins/colour/colormatrix/ColorMatrixGpuNode.h"
#include "plugins/colour/colormatrixadaptive/AdaptiveColorMatrixCpuNode.h"
#include "plugins/colour/colormatrixadaptive/AdaptiveColorMatrixGpuNode.h"
#include "plugins/colour/coloroffset/ColorOffsetCpuNode.h"
#include "plugins/colour/coloroffset/ColorOffsetGpuNode.h"
#include "plugins/colour/colortemperature/ColorTemperatureCpuNode.h"
#include "plugins/colour/colortemperature/ColorTemperatureGpuNode.h"
#include "plugins/colour/colortemperature/ColorTemperatureMessages.h"
#include "plugins/colour/frame/ColourThreadSettings.h"
#include "plugins/colour/gain/GainCpuNode.h"
#include "plugins/colour/gain/GainGpuNode.h"
#include "plugins/colour/gamma/GammaCpuNode.h"
#include "plugins/colour/gamma/GammaGpuNode.h"
#include "plugins/colour/highlightdesaturation/HighlightDesaturationCpuNode.h"
#include "plugins/colour/highlightdesaturation/HighlightDesaturationGpuNode.h"
#include "plugins/colour/monochrome/MonochromeCpuNode.h"
#include "plugins/colour/monochrome/MonochromeGpuNode.h"
#include "plugins/colour/monochrome/MonochromeMessages.h"
#include "plugins/colour/saturation/SaturationCpuNode.h"
#include "plugins/colour/saturation/SaturationGpuNode.h"
#include "plugins/colour/saturation/SaturationMessages.h"
#include "plugins/colour/videocurve/VideoCurveCpuNode.h"


namespace {

// One parameter of a node type: the name hosts know it by, the message that sets it, its value type
// code, its default text (null: none), its description (null: none) and its allowed values (empty:
// free).
struct ParameterEntry {
    const char* parameter;
    // Address of the message-name constant rather than the name itself; getMessageDescriptors
    // follows it when it fills in a descriptor.
    const char* const* message;
    int valueType;
    // Kept as text whatever the value type is, for example "1.0" for a double or "true" for a
    // bool.
    const char* defaultText;
    const char* description;
    std::vector<std::string> values;
};

// Both factory types return a raw pointer from new; nothing in the plug-in keeps or deletes the
// node, so it belongs to the caller.
typedef Node* (*CpuFactory)(ElementIdHashedString, const Orvik::ImgAlignment&, const Vexa::Memory::MemAllocator*);
typedef Node* (*GpuFactory)(ElementIdHashedString, GlContextSource*);

// One row of the table. The parameters belong to the row and not to the node class, so two rows
// can expose the same class under different parameter sets, as "ColorOffset" and "ColorOffsetRGB"
// do.
struct TypeEntry {
    const char* name;
    // Last of the four version numbers; getVersion supplies the other three itself.
    int build;
    CpuFactory cpu;
    GpuFactory gpu;  // null: no GPU implementation
    std::vector<ParameterEntry> parameters;
};

// A constructor has no address that could be stored in the table, so each instantiation wraps one
// in a plain function of the common signature. A node class fits only if its constructor takes
// these three arguments.
template <typename N>
Node* makeCpu(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
              const Vexa::Memory::MemAllocator* allocator) {
    return new N(id, alignment, allocator);
}

template <typename N>
Node* makeGpu(ElementIdHashedString id, GlContextSource* source) {
    return new N(id, source);
}

const int kInt = MsgValueInt;
const int kDouble = MsgValueDouble;
const int kBool = MsgValueBool;
const int kString = MsgValueString;

// The defaulted arguments let a row stop after its default text; it then has no description and
// accepts free values.
ParameterEntry param(const char* parameter, const char* const* message, int type, const char* defaultText,
                     const char* description = nullptr, std::vector<std::string> values = {}) {
    return ParameterEntry{parameter, message, type, defaultText, description, std::move(values)};
}

// The three thread parameters of the striped CPU nodes; only "BayerColorBalance" lists the models.
void addThreadParameters(std::vector<ParameterEntry>& list, bool listModels) {
    using namespace ColourThreadMessages;
    list.push_back(param("setNumCpuThreads", &kSetNumCpuThreads, kInt, "1"));
    // The model names are fetched while the table is being built, so the list stays fixed from
    // then on. Without listModels the empty list marks the value as free.
    list.push_back(param("setThreadingModel", &kSetThreadingModel, kString, "default", nullptr,
                         listModels ? GenericParallelProcessor::getThreadingModelNames() : std::vector<std::string>()));
    // With no default text, getParameterDefault answers null for this parameter, just as it does
    // for an unknown one.
    list.push_back(param("setThreadingGroupId", &kSetThreadingGroupId, kString, nullptr));
}

// "set00" ... "set22" with the identity as default, then the data offset.
std::vector<ParameterEntry> matrixAndOffsetParameters() {
    std::vector<ParameterEntry> list;
    // The nine coefficients run row by row through a 3 x 3 matrix, so the diagonal is at 0, 4 and
    // 8, the indices divisible by 4. Index 4 gets "1.0", index 5 gets "0.0".
    for (int i = 0; i < 9; ++i) {
        // The reference goes to the array element itself, not to a local copy of the pointer,
        // because the table keeps this address after the loop has ended. Here the parameter name
        // and the message name are the same string.
        const char* const* name = &ColorMatrixMessages::kSetCoefficient[i];
        list.push_back(param(*name, name, kDouble, i % 4 == 0 ? "1.0" : "0.0"));
    }
    list.push_back(param("setImageDataOffsetValue", &ColorMatrixMessages::kSetImageDataOffsetValue, kInt, "0"));
    return list;
}

std::vector<ParameterEntry> colorMatrixParameters() {
    std::vector<ParameterEntry> list = matrixAndOffsetParameters();
    addThreadParameters(list, false);
    return list;
}

// Matrix and offset first, then the thresholds and the gain for negative values, then the threads.
// The order of the calls is the order in which the parameters are stored.
std::vector<ParameterEntry> adaptiveParameters() {
    using namespace AdaptiveColorMatrixMessages;
    std::vector<ParameterEntry> list = matrixAndOffsetParameters();
    list.push_back(param("setSaturationLowThreshold", &kSetSaturationLowThreshold, kDouble, "0.5"));
    list.push_back(param("setSaturationHighThreshold", &kSetSaturationHighThreshold, kDouble, "0.75"));
    list.push_back(param("setNegativeValueGain", &kSetNegativeValueGain, kDouble, "1.0"));
    addThreadParameters(list, false);
    return list;
}

// Shares the matrix group with adaptiveParameters but adds no thread parameters, so hosts are not
// offered any thread settings for this type.
std::vector<ParameterEntry> adaptiveGainOffsParameters() {
    using namespace AdaptiveColorMatrixMessages;
    std::vector<ParameterEntry> list = matrixAndOffsetParameters();
    list.push_back(param("setGain", &kSetGain, kDouble, "2.0"));
    list.push_back(param("setOffs", &kSetOffs, kDouble, "512.0"));
    list.push_back(param("setAlgorithm", &kSetAlgorithm, kInt, "0"));
    return list;
}

// The three gains and the data offset of both colour balance types.
std::vector<ParameterEntry> gainsAndOffsetParameters() {
    using namespace ColorBalanceMessages;
    return {
        param("red", &kSetColorBalanceRed, kDouble, "1.0"),
        param("green", &kSetColorBalanceGreen, kDouble, "1.0"),
        param("blue", &kSetColorBalanceBlue, kDouble, "1.0"),
        param("setImageDataOffsetValue", &kSetImageDataOffsetValue, kInt, "0"),
    };
}

std::vector<ParameterEntry> colorBalanceParameters() {
    std::vector<ParameterEntry> list = gainsAndOffsetParameters();
    addThreadParameters(list, false);
    return list;
}

std::vector<ParameterEntry> bayerColorBalanceParameters() {
    using namespace ColorBalanceMessages;
    std::vector<ParameterEntry> list = gainsAndOffsetParameters();
    // The default is the pattern the CPU node starts with, and the four listed values are upper
    // case, the form in which that node stores a pattern.
    list.push_back(param("bayerPattern", &kBayerPattern, kString, "RGGB", nullptr, {"GRBG", "GBRG", "RGGB", "BGGR"}));
    // No default is reported, although the CPU node works with 16 until a depth arrives.
    list.push_back(param("bitDepth", &kBitDepth, kInt, nullptr));
    addThreadParameters(list, true);
    return list;
}

// The local static is built on the first call, and the language makes that safe when several
// threads arrive at once. As the vector is const, pointers to its entries stay valid until the
// program shuts down.
const std::vector<TypeEntry>& types() {
    // Columns are type name, build number, CPU factory, GPU factory and parameters. Row order is
    // also the order reported by getNodeTypes. Names have to be unique, since a lookup stops at
    // the first match and would never reach a second row.
    static const std::vector<TypeEntry> table = {
        {"Brightness", 4, &makeCpu<BrightnessCpuNode>, &makeGpu<BrightnessGpuNode>,
         {param("brightness", &BrightnessMessages::kSetBrightness, kDouble, "1.0"),
          param("setImageDataOffsetValue", &BrightnessMessages::kSetImageDataOffsetValue, kInt, "0")}},
        {"Saturation", 2, &makeCpu<SaturationCpuNode>, &makeGpu<SaturationGpuNode>,
         {param("saturation", &SaturationMessages::kSetSaturation, kDouble, "1.0")}},
        {"Monochrome", 2, &makeCpu<MonochromeCpuNode>, &makeGpu<MonochromeGpuNode>,
         {param("redWeight", &MonochromeMessages::kSetMonochromeWeightRed, kDouble, "0.2126"),
          param("greenWeight", &MonochromeMessages::kSetMonochromeWeightGreen, kDouble, "0.7152"),
          param("blueWeight", &MonochromeMessages::kSetMonochromeWeightBlue, kDouble, "0.0722"),
          param("normalizeCoeffSum", &MonochromeMessages::kSetNormalizeCoeffSum, kBool, "true")}},
        {"ColorBalance", 4, &makeCpu<ColorBalanceCpuNode>, &makeGpu<ColorBalanceGpuNode>, colorBalanceParameters()},
        {"ColorTemperature", 2, &makeCpu<ColorTemperatureCpuNode>, &makeGpu<ColorTemperatureGpuNode>,
         {param("colorTemperature", &ColorTemperatureMessages::kSetColorTemperature, kDouble, "3200.0"),
          param("setImageDataOffsetValue", &ColorTemperatureMessages::kSetImageDataOffsetValue, kInt, "0")}},
        {"ColorOffset", 3, &makeCpu<ColorOffsetCpuNode>, &makeGpu<ColorOffsetGpuNode>,
         {param("offset", &ColorOffsetMessages::kSetColorOffset, kInt, "0", ColorOffsetMessages::kOffsetDescription)}},
        {"ColorOffsetRGB", 3, &makeCpu<ColorOffsetCpuNode>, &makeGpu<ColorOffsetGpuNode>,
         {param("redOffset", &ColorOffsetMessages::kSetRedColorOffset, kInt, "0"),
          param("greenOffset", &ColorOffsetMessages::kSetGreenColorOffset, kInt, "0"),
          param("blueOffset", &ColorOffsetMessages::kSetBlueColorOffset, kInt, "0")}},
        {"Gamma", 2, &makeCpu<GammaCpuNode>, &makeGpu<GammaGpuNode>,
         {param("gamma", &GammaMessages::kSetGamma, kDouble, "1.0")}},
        {"Gain", 3, &makeCpu<GainCpuNode>, &makeGpu<GainGpuNode>,
         {param("gain", &GainMessages::kSetGain, kDouble, "0.0"),
          param("setImageDataOffsetValue", &GainMessages::kSetImageDataOffsetValue, kInt, "0")}},
        {"VideoCurve", 1, &makeCpu<VideoCurveCpuNode>, nullptr,
         {param("gamma", &VideoCurveMessages::kSetGamma, kDouble, "0.45"),
          param("blackGain", &VideoCurveMessages::kSetBlackGain, kDouble, "4.5"),
          param("whiteGain", &VideoCurveMessages::kSetWhiteGain, kDouble, "1.099"),
          param("convertToVideo", &VideoCurveMessages::kSetConvertToVideo, kBool, "true")}},
        {"ColorMatrix", 8, &makeCpu<ColorMatrixCpuNode>, &makeGpu<ColorMatrixGpuNode>, colorMatrixParameters()},
        {"ColorMatrixAdaptive", 9, &makeCpu<AdaptiveColorMatrixCpuNode>, &makeGpu<AdaptiveColorMatrixGpuNode>,
         adaptiveParameters()},
        {"ColorMatrixAdaptiveGainOffs", 4, &makeCpu<AdaptiveColorMatrixGainOffsCpuNode>,
         &makeGpu<AdaptiveColorMatrixGainOffsGpuNode>, adaptiveGainOffsParameters()},
        {"HighlightDesaturation", 3, &makeCpu<HighlightDesaturationCpuNode>, &makeGpu<HighlightDesaturationGpuNode>,
         {param("setDarkThreshold", &HighlightDesaturationMessages::kSetDarkThreshold, kDouble, "0.0"),
          param("setLowThreshold", &HighlightDesaturationMessages::kSetLowThreshold, kDouble, "0.05"),
          param("setMidThreshold", &HighlightDesaturationMessages::kSetMidThreshold, kDouble, "0.85"),
          param("setHighThreshold", &HighlightDesaturationMessages::kSetHighThreshold, kDouble, "0.9")}},
        {"BayerColorBalance", 3, &makeCpu<BayerColorBalanceCpuNode>, &makeGpu<BayerColorBalanceGpuNode>,
         bayerColorBalanceParameters()},
    };
    return table;
}

const TypeEntry* findType(const std::string& name) {
    for (const TypeEntry& entry : types()) {
        // Compares the characters, not the pointers, because the left side is a std::string.
        if (name == entry.name)
            return &entry;
    }
    return nullptr;
}

// A parameter has meaning only within its type: "gamma" has the default "1.0" under "Gamma" but
// "0.45" under "VideoCurve". Null covers both an unknown type and a parameter the type lacks.
const ParameterEntry* findParameter(const std::string& type, const std::string& parameter) {
    const TypeEntry* entry = findType(type);
    if (!entry)
        return nullptr;
    for (const ParameterEntry& p : entry->parameters) {
        if (parameter == p.parameter)
            return &p;
    }
    return nullptr;
}

} // namespace

ColorNodesPlugin::ColorNodesPlugin() {}

ColorNodesPlugin::~ColorNodesPlugin() {}

int ColorNodesPlugin::getFeatureLevel() {
    return 7;
}

// The pointers refer to the string literals in the table, so the caller must not free them and may
// keep them after the vector is gone.
std::vector<const char*> ColorNodesPlugin::getNodeTypes() {
    std::vector<const char*> names;
    for (const TypeEntry& entry : types())
        names.push_back(entry.name);
    return names;
}

Node* ColorNodesPlugin::createGpuNode(const std::string& type, ElementIdHashedString id,
                                      GlContextSource* contextSource) {
    const TypeEntry* entry = findType(type);
    // A known type without a GPU factory, such as "VideoCurve", ends here as well, so null does
    // not prove that the name is unknown.
    if (!entry || !entry->gpu)
        return nullptr;
    return entry->gpu(id, contextSource);
}

Node* ColorNodesPlugin::createCpuNode(const std::string& type, ElementIdHashedString id,
                                      Orvik::ImgAlignment alignment, Vexa::Memory::MemAllocator* allocator) {
    const TypeEntry* entry = findType(type);
    if (!entry)
        return nullptr;
    // The copy checks the record and throws for an invalid one, before anything is allocated.
    const Orvik::ImgAlignment checked(alignment);
    return entry->cpu(id, checked, allocator);
}

// Tests the same condition as createGpuNode, so a false answer here means that call would return
// null.
bool ColorNodesPlugin::hasGpuImplementation(const std::string& type) {
    const TypeEntry* entry = findType(type);
    return entry && entry->gpu;
}

// Being in the table is enough because every row has a CPU factory. A row with a null one would
// need a check both here and in createCpuNode.
bool ColorNodesPlugin::hasCpuImplementation(const std::string& type) {
    return findType(type) != nullptr;
}

void ColorNodesPlugin::getMessageDescriptors(const std::string& type, MessageDescriptorMap& descriptors) {
    const TypeEntry* entry = findType(type);
    if (!entry)
        return;
    // The map is not cleared first, so entries under other names survive, and an unknown type
    // leaves it untouched.
    for (const ParameterEntry& p : entry->parameters)
        descriptors[p.parameter] = MessageDescriptor(*p.message, p.valueType);
}

// Null can mean an unknown type, an unknown parameter or one without a description; in the table
// only "offset" of "ColorOffset" is given one.
const char* ColorNodesPlugin::getParameterDescription(const std::string& type, const std::string& parameter) {
    const ParameterEntry* p = findParameter(type, parameter);
    return p ? p->description : nullptr;
}

const char* ColorNodesPlugin::getParameterDefault(const std::string& type, const std::string& parameter) {
    const ParameterEntry* p = findParameter(type, parameter);
    return p ? p->defaultText : nullptr;
}

// Returns a copy. An empty list stands for free values as well as for an unknown type or
// parameter, so it cannot be used to test whether a parameter exists.
std::vector<std::string> ColorNodesPlugin::getParameterValues(const std::string& type, const std::string& parameter) {
    const ParameterEntry* p = findParameter(type, parameter);
    return p ? p->values : std::vector<std::string>();
}

void ColorNodesPlugin::getPortNames(const std::string& type, std::vector<std::string>& inNames,
                                    std::vector<std::string>& outNames) {
    if (!findType(type))
        return;
    // Names are appended, so a caller that reuses its vectors has to clear them. Every type has
    // exactly one input and one output.
    inNames.push_back("in");
    outNames.push_back("out");
}

void ColorNodesPlugin::getVersion(const std::string& type, int& major, int& minor, int& patch, int& build) {
    const TypeEntry* entry = findType(type);
    major = entry ? 1 : 0;
    minor = 0;
    patch = 0;
    build = entry ? entry->build : 0;
}

// The type is not looked up, so any name gets this category.
std::vector<std::string> ColorNodesPlugin::getCategories(const std::string&) {
    return {"Colors"};
}

bool ColorNodesPlugin::getTypeFlag(const std::string&) {
    return true;
}
