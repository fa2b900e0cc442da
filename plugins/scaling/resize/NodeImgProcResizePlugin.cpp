/*
 * Registers two node types that share one node class and describes their parameters from static
 * tables. The type string picks the size table or the fraction table, and the common table counts
 * for both. getMessageDescriptors turns the rows into descriptors and getParameterDefault looks up
 * the same rows through findParameter, so a new row takes effect in both. No call leaves state
 * behind. An unknown type gets null, false or no entries, but still port names and a version.
 */
#include "plugins/scaling/resize/NodeImgProcResizePlugin.h"

#include <cstring>

#include "nodegraph/NodeMessage.h"
#include "plugins/scaling/resize/NodeImgProcResize.h"
#include "plugins/scaling/resize/ResizeMessages.h"

const char* const NodeImgProcResizePlugin::kResample = "resample";
const char* const NodeImgProcResizePlugin::kResampleByScale = "ResampleByScale";

namespace {

// One row maps the parameter key used in a graph to the message sent to the node; the two may
// differ, as "width" and "setOutputImgWidth" do.
struct Parameter {
    const char* key;
    const char* message;
    int valueType;
    const char* defaultText;  // null: none
};

// The message pointers live in another source file. They are initialised from literals, which
// happens before any dynamic initialisation, so they are set when these tables are filled. Names
// built at run time would lose that order.
const Parameter kResampleParameters[] = {
    {"width", ResizeMessages::kSetOutputImgWidth, MsgValueInt, "0"},
    {"height", ResizeMessages::kSetOutputImgHeight, MsgValueInt, "0"},
};

// Put into the size formula, the default 0 / 1 gives (1920 * 0) / 1 = 0 columns, so a graph has to
// set the numerator to get a picture.
const Parameter kScaleParameters[] = {
    {"scaleFractionNumerator", ResizeMessages::kSetScaleFractionNumerator, MsgValueInt, "0"},
    {"scaleFractionDenominator", ResizeMessages::kSetScaleFractionDenominator, MsgValueInt, "1"},
    {"scaleAnamorph", ResizeMessages::kSetScaleAnamorph, MsgValueBool, "false"},
};

// "method" has no default text while "methodByName" has one, so applying the defaults selects the
// method by name only.
const Parameter kCommonParameters[] = {
    {"method", ResizeMessages::kSetMethod, MsgValueInt, nullptr},
    {"methodByName", ResizeMessages::kSetMethodByName, MsgValueString, "bilinear"},
    {"numCpuThreads", ResizeMessages::kSetNumCpuThreads, MsgValueInt, "1"},
    // The name the graph builders give the thread count of every node: without it their value is
    // dropped as a parameter the type does not have.
    {"setNumCpuThreads", ResizeMessages::kSetNumCpuThreads, MsgValueInt, "1"},
    {"setThreadingModel", ResizeMessages::kSetThreadingModel, MsgValueString, "default"},
    {"setThreadingGroupId", ResizeMessages::kSetThreadingGroupId, MsgValueString, nullptr},
};

bool isResample(const std::string& type) { return type == NodeImgProcResizePlugin::kResample; }
bool isScale(const std::string& type) { return type == NodeImgProcResizePlugin::kResampleByScale; }

// The entry of the key for the type, else null.
const Parameter* findParameter(const std::string& type, const std::string& key)
{
    // The result points into a static table and stays valid. A key of the other type is not found:
    // "width" with "ResampleByScale" ends in null.
    if (isResample(type))
        for (const Parameter& p : kResampleParameters)
            if (key == p.key) return &p;
    if (isScale(type))
        for (const Parameter& p : kScaleParameters)
            if (key == p.key) return &p;
    // The type is tested again so that an unknown type does not match the common keys.
    if (isResample(type) || isScale(type))
        for (const Parameter& p : kCommonParameters)
            if (key == p.key) return &p;
    return nullptr;
}

}  // namespace

NodeImgProcResizePlugin::NodeImgProcResizePlugin() {}

NodeImgProcResizePlugin::~NodeImgProcResizePlugin() {}

int NodeImgProcResizePlugin::getFeatureLevel() { return 3; }

std::vector<const char*> NodeImgProcResizePlugin::getNodeTypes() { return {kResample, kResampleByScale}; }

Node* NodeImgProcResizePlugin::createGpuNode(const std::string&, ElementIdHashedString, GlContextSource*)
{
    return nullptr;
}

// Nothing here keeps the new node, so the caller owns it. A further type has to be added here, in
// getNodeTypes and in hasCpuImplementation.
Node* NodeImgProcResizePlugin::createCpuNode(const std::string& type, ElementIdHashedString id,
                                             Orvik::ImgAlignment alignment, Vexa::Memory::MemAllocator* allocator)
{
    if (isResample(type)) return new NodeImgProcResize(id, alignment, allocator, true);
    if (isScale(type)) return new NodeImgProcResize(id, alignment, allocator, false);
    return nullptr;
}

bool NodeImgProcResizePlugin::hasGpuImplementation(const std::string&) { return false; }

bool NodeImgProcResizePlugin::hasCpuImplementation(const std::string& type)
{
    return isResample(type) || isScale(type);
}

void NodeImgProcResizePlugin::getMessageDescriptors(const std::string& type, MessageDescriptorMap& descriptors)
{
    const auto add = [&descriptors](const Parameter& p) {
        // Replaces an entry that has the same key; other entries of the caller's map stay.
        descriptors[p.key] = MessageDescriptor(p.message, p.valueType);
    };
    if (isResample(type))
        for (const Parameter& p : kResampleParameters) add(p);
    else if (isScale(type))
        for (const Parameter& p : kScaleParameters) add(p);
    else
        return;
    for (const Parameter& p : kCommonParameters) add(p);
}

const char* NodeImgProcResizePlugin::getParameterDescription(const std::string&, const std::string&)
{
    return nullptr;
}

const char* NodeImgProcResizePlugin::getParameterDefault(const std::string& type, const std::string& parameter)
{
    const Parameter* p = findParameter(type, parameter);
    // Null has two meanings here: the parameter is unknown, or it is known without a default, like
    // "method".
    return p ? p->defaultText : nullptr;
}

std::vector<std::string> NodeImgProcResizePlugin::getParameterValues(const std::string&, const std::string&)
{
    return {};
}

void NodeImgProcResizePlugin::getPortNames(const std::string&, std::vector<std::string>& inNames,
                                           std::vector<std::string>& outNames)
{
    // Names are appended, so the caller's vectors are not cleared first.
    inNames.push_back("in");
    outNames.push_back("out");
}

void NodeImgProcResizePlugin::getVersion(const std::string& type, int& major, int& minor, int& patch, int& build)
{
    const bool resample = isResample(type);
    major = resample ? 1 : 0;
    minor = 0;
    patch = 0;
    build = resample ? 5 : 0;
}

boost::any NodeImgProcResizePlugin::getAuxObject(const std::string&) { return boost::any(); }

ErrorValue NodeImgProcResizePlugin::configure(const std::string&, boost::any) { return ErrorValue(); }

std::vector<std::string> NodeImgProcResizePlugin::getCategories(const std::string&) { return {}; }

bool NodeImgProcResizePlugin::getTypeFlag(const std::string&) { return false; }
