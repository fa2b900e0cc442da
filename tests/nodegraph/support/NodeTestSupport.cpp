/*
 * Supplies the images, CPU nodes and input registry that the node model tests are built from. Test
 * images carry their position in each sample, so a moved or altered sample can be recognised after
 * it has passed through a node. The nodes share one alignment and one heap allocator, and the
 * registry answers its queries from a nested map keyed by the hash of the root id.
 */
#include "nodegraph/support/NodeTestSupport.h"

namespace nodetest {

// With base 5, plane 1, row 2, column 3 holds 5 + 1000 + 200 + 3 = 1208. Values are unique only up
// to 10 rows and 100 columns, and sums above 65535 wrap.
Orvik::img<unsigned short> makeImage(int planes, int rows, int cols, unsigned short base) {
    Orvik::img<unsigned short> image(planes, rows, cols, engineAlignment(), Vexa::Memory::StandardMemAllocator());
    for (int p = 0; p < planes; ++p)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                image[p](r, c) = static_cast<unsigned short>(base + p * 1000 + r * 100 + c);
    return image;
}

unsigned short sampleAt(const Orvik::img<unsigned short>& image, int plane, int row, int col) {
    return image[plane](row, col);
}

const unsigned short* planeData(const Orvik::img<unsigned short>& image, int plane) {
    return image[plane].data();
}

InvertCpuNode::InvertCpuNode(const std::string& name, bool canDisable, DataAccessPolicy workingPolicy)
    : NodeImgProcMonadic(nodeId("Invert", name), engineAlignment(), heap()), mWorkingPolicy(workingPolicy) {
    setCanDisable(canDisable);
    // The port policy is fixed here from the state at construction; a disabled node propagates its
    // input instead of working on it.
    inPort().setDataAccessPolicy(isDisabled() ? DataAccessPropagate : mWorkingPolicy);
}

void InvertCpuNode::init() {
    NodeImgProcMonadic::init();
    ++mInitCount;
}

void InvertCpuNode::process(NodePortOut* port, FrameInfo* frameInfo) {
    if (isDisabled()) {
        processIfDisabled();
        return;
    }
    NodeImgProcMonadic::process(port, frameInfo);
    Orvik::img<unsigned short>& in = inPort().getImage();
    Orvik::img<unsigned short> out;
    // Working in place needs both conditions: no copy mark on the port and a policy other than
    // read-only. Otherwise the result goes into a separate image of the same size, and the input
    // keeps its samples.
    if (!inPort().getCopyMark() && getDataAccessPolicy() != DataAccessReadOnly) {
        out = in;
    } else {
        out.adjust(in.numPlanes(), in.height(), in.width(), getAlignment(), getAllocator());
    }
    // Each sample is read once and written once at the same position, so the loop also works when
    // out and in share memory. For example, 1000 becomes 64535.
    for (int p = 0; p < in.numPlanes(); ++p)
        for (int r = 0; r < in.height(); ++r)
            for (int c = 0; c < in.width(); ++c)
                out[p](r, c) = static_cast<unsigned short>(65535 - in[p](r, c));
    outPort().setImage(out);
    outPort().setMetaData(inPort().getMetaData());
}

NoPolicyCpuNode::NoPolicyCpuNode(const std::string& name)
    : NodeImgProcMonadic(nodeId("NoPolicy", name), engineAlignment(), heap()) {
    setCanDisable(true);
}

SourceCpuNode::SourceCpuNode(const std::string& name)
    : NodeImgProcRootMonadic(nodeId("Source", name), engineAlignment(), heap()) {}

void SourceCpuNode::process(NodePortOut* port, FrameInfo* frameInfo) {
    NodeImgProcRootMonadic::process(port, frameInfo);
    getOutPortAt(0)->setImage(mImage);
}

bool FakeInputSource::hasInput(const ElementIdHashedString& rootId) const {
    // Only the hash is compared, so two ids with equal hashes would share one entry.
    return mRegistry.count(rootId.getHash()) != 0;
}

std::vector<std::string> FakeInputSource::getInput(const ElementIdHashedString& rootId) const {
    std::vector<std::string> names;
    auto root = mRegistry.find(rootId.getHash());
    // Names come out in the map's ascending order, not in the order of adding; an unknown root
    // gives an empty list.
    if (root != mRegistry.end())
        for (const auto& item : root->second)
            names.push_back(item.first);
    return names;
}

std::string FakeInputSource::getPortData(const ElementIdHashedString& rootId, const std::string& item) const {
    auto root = mRegistry.find(rootId.getHash());
    // An unknown root and an unknown item give the same answer, so a caller that must tell them
    // apart has to ask hasInput first.
    if (root == mRegistry.end())
        return "";
    auto found = root->second.find(item);
    return found == root->second.end() ? "" : found->second;
}

const Vexa::Memory::MemAllocator* heap() {
    // Created on the first call and shared by all callers, so the pointer stays valid after the
    // node or image that used it is gone.
    static const Vexa::Memory::StandardMemAllocator allocator;
    return &allocator;
}

} // namespace nodetest
