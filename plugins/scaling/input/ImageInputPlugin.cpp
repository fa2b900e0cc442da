/*
 * Describes one CPU node type to the node graph and creates its nodes. Creation, message
 * descriptors and version depend on the type name, while the port, category and implementation
 * queries answer alike for any name. The plug-in's flag is written by configure() and read back by
 * getAuxObject(); created nodes do not receive it.
 */
#include "plugins/scaling/input/ImageInputPlugin.h"

#include "plugins/scaling/input/ImageInputCpuNode.h"

const char* const ImageInputPlugin::kTypeName = "ImageInput";
const char* const ImageInputPlugin::kCategory = "Image file data";
const char* const ImageInputPlugin::kSampleFlagAttribute = "sampleFlag";

namespace {

// This unit's copies of the node's message names.
const char* const kMsgSetInputImage = "setInputImage";
const char* const kMsgSetWidth = "setWidth";
const char* const kMsgSetHeight = "setHeight";
const char* const kMsgSetColorPlanes = "setColorPlanes";

} // namespace

ImageInputPlugin::ImageInputPlugin() : mSampleFlag(false) {}

ImageInputPlugin::~ImageInputPlugin() {}

int ImageInputPlugin::getFeatureLevel() {
    return 6;
}

std::vector<const char*> ImageInputPlugin::getNodeTypes() {
    return {kTypeName};
}

Node* ImageInputPlugin::createGpuNode(const std::string&, ElementIdHashedString, GlContextSource*) {
    return nullptr;
}

Node* ImageInputPlugin::createCpuNode(const std::string& type, ElementIdHashedString id, Orvik::ImgAlignment alignment,
                                      Vexa::Memory::MemAllocator* allocator) {
    // The type is a std::string, so this compares text and not addresses.
    if (type != kTypeName)
        return nullptr;
    // No pointer to the node is kept here, so releasing it falls to the caller.
    return new ImageInputCpuNode(id, alignment, allocator);
}

bool ImageInputPlugin::hasGpuImplementation(const std::string&) {
    return false;
}

bool ImageInputPlugin::hasCpuImplementation(const std::string&) {
    return true;
}

void ImageInputPlugin::getMessageDescriptors(const std::string& type, MessageDescriptorMap& descriptors) {
    if (type != kTypeName)
        return;
    // The message names must be spelled as in ImageInputNodeBase, which compares them as text;
    // otherwise the node would answer "unknown". The value kinds follow its casts: int for the
    // sizes and the plane count, and a custom kind for the buffer pointer.
    descriptors["InputImage"] = MessageDescriptor(kMsgSetInputImage, MsgValueCustom);
    descriptors["Width"] = MessageDescriptor(kMsgSetWidth, MsgValueInt);
    descriptors["Height"] = MessageDescriptor(kMsgSetHeight, MsgValueInt);
    descriptors["ColorPlanes"] = MessageDescriptor(kMsgSetColorPlanes, MsgValueInt);
}

void ImageInputPlugin::getPortNames(const std::string&, std::vector<std::string>&, std::vector<std::string>& outNames) {
    outNames.push_back("out");
}

void ImageInputPlugin::getVersion(const std::string& type, int& major, int& minor, int& patch, int& build) {
    const bool known = type == kTypeName;
    major = known ? 1 : 0;
    minor = 0;
    patch = 0;
    build = known ? 1 : 0;
}

boost::any ImageInputPlugin::getAuxObject(const std::string& attribute) {
    if (attribute == kSampleFlagAttribute)
        return boost::any(mSampleFlag);
    // The empty value lets a caller tell an unknown attribute from a flag that is false.
    return boost::any();
}

ErrorValue ImageInputPlugin::configure(const std::string& attribute, boost::any value) {
    if (attribute == kSampleFlagAttribute) {
        // The pointer form of any_cast returns null on a type mismatch instead of throwing, so an
        // int 1 leaves the flag as it was.
        if (const bool* flag = boost::any_cast<bool>(&value))
            mSampleFlag = *flag;
    }
    return ErrorValue();
}

std::vector<std::string> ImageInputPlugin::getCategories(const std::string&) {
    return {kCategory};
}

bool ImageInputPlugin::getTypeFlag(const std::string&) {
    return false;
}
