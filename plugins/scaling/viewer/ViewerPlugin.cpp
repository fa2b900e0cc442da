/*
 * Creates the viewer nodes by type name and answers the questions a host asks about them. One
 * constant table of names and versions feeds the list of types, the CPU check, the port names and
 * the version numbers. The two create methods and the GPU check compare names themselves, so a new
 * type needs a table row and a branch in createCpuNode. No method changes any state, so they can
 * be called in any order.
 */
#include "plugins/scaling/viewer/ViewerPlugin.h"

#include "plugins/scaling/viewer/ValueViewerCpuNodes.h"
#include "plugins/scaling/viewer/ViewerCpuNode.h"
#include "plugins/scaling/viewer/ViewerGpuNode.h"

const char* const ViewerPlugin::kViewer = "Viewer";
const char* const ViewerPlugin::kValueViewer = "ValueViewer";
const char* const ViewerPlugin::kValueVectorViewer = "ValueVectorViewer";
const char* const ViewerPlugin::kValueDataViewer = "ValueDataViewer";
const char* const ViewerPlugin::kCategory = "Viewer";

namespace {

struct TypeVersion {
    const char* type;
    int version[4];
};

// The numbers stand in the order major, minor, patch, build, because getVersion reads them by
// index. getNodeTypes lists the types in the order of these rows.
const TypeVersion kTypes[] = {{ViewerPlugin::kViewer, {1, 0, 0, 1}},
                              {ViewerPlugin::kValueViewer, {1, 0, 1, 1}},
                              {ViewerPlugin::kValueVectorViewer, {1, 0, 1, 2}},
                              {ViewerPlugin::kValueDataViewer, {1, 0, 1, 1}}};

// The result points into the constant table, so it stays valid for the whole run and must not be
// deleted.
const TypeVersion* findType(const std::string& type) {
    for (const TypeVersion& t : kTypes)
        if (type == t.type)
            return &t;
    return nullptr;
}

} // namespace

ViewerPlugin::ViewerPlugin() {}

ViewerPlugin::~ViewerPlugin() {}

int ViewerPlugin::getFeatureLevel() {
    return 5;
}

std::vector<const char*> ViewerPlugin::getNodeTypes() {
    std::vector<const char*> types;
    for (const TypeVersion& t : kTypes)
        types.push_back(t.type);
    return types;
}

Node* ViewerPlugin::createGpuNode(const std::string& type, ElementIdHashedString id, GlContextSource* contextSource) {
    if (type == kViewer)
        return new ViewerGpuNode(id, contextSource);
    return nullptr;
}

// hasCpuImplementation answers from kTypes and not from these branches: a table row without a
// branch here would be announced as available and still yield null.
Node* ViewerPlugin::createCpuNode(const std::string& type, ElementIdHashedString id, Orvik::ImgAlignment alignment,
                                  Vexa::Memory::MemAllocator* allocator) {
    if (type == kViewer)
        return new ViewerCpuNode(id, alignment, allocator);
    if (type == kValueViewer)
        return new ValueViewerCpuNode(id, alignment, allocator);
    if (type == kValueVectorViewer)
        return new ValueVectorViewerCpuNode<std::pair<double, double>>(id);
    if (type == kValueDataViewer)
        return new ValueDataViewerCpuNode(id);
    return nullptr;
}

bool ViewerPlugin::hasGpuImplementation(const std::string& type) {
    return type == kViewer;
}

bool ViewerPlugin::hasCpuImplementation(const std::string& type) {
    return findType(type) != nullptr;
}

void ViewerPlugin::getMessageDescriptors(const std::string&, MessageDescriptorMap&) {}

// Appends without clearing, so names already in the vectors stay in front.
void ViewerPlugin::getPortNames(const std::string& type, std::vector<std::string>& inNames,
                                std::vector<std::string>& outNames) {
    if (findType(type) == nullptr)
        return;
    inNames.push_back("in");
    outNames.push_back("out");
}

// All four outputs are written in every case: "ValueVectorViewer" gives 1, 0, 1, 2 and an unknown
// type gives four zeros.
void ViewerPlugin::getVersion(const std::string& type, int& major, int& minor, int& patch, int& build) {
    const TypeVersion* t = findType(type);
    major = t ? t->version[0] : 0;
    minor = t ? t->version[1] : 0;
    patch = t ? t->version[2] : 0;
    build = t ? t->version[3] : 0;
}

std::vector<std::string> ViewerPlugin::getCategories(const std::string&) {
    return {kCategory};
}

bool ViewerPlugin::getTypeFlag(const std::string&) {
    return false;
}
