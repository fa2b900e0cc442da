#include "nodegraph/support/MetaTestNodes.h"

#include "gl/GlHeaders.h"
#include "nodegraph/support/NodeTestSupport.h"

namespace metatest {
namespace {

// The tag is an argument to "%s" and not the format itself, so a percent sign in it stays plain
// text.
NodeMsgResponse gainReply(const char* tag) {
    NodeMsgResponse reply;
    reply.set(Node::MsgHandled, "%s", tag);
    reply.setDataChanged(true);
    return reply;
}

} // namespace

RecordingCpuNode::RecordingCpuNode(const std::string& type, const std::string& name, Calls& calls, const char* tag)
    : NodeImgProcMonadic(ElementIdHashedString(type, name), nodetest::engineAlignment(), nodetest::heap()),
      mCalls(calls),
      mTag(tag) {
    inPort().setDataAccessPolicy(DataAccessReadOnly);
}

RecordingCpuNode::~RecordingCpuNode() {
    // Writes through a reference, so the Calls object must still exist when the node is destroyed.
    mCalls.deleted = true;
}

void RecordingCpuNode::process(NodePortOut*, FrameInfo*) {
    ++mCalls.process;
}

ErrorValue RecordingCpuNode::executeAction(const std::string& action) {
    ++mCalls.actions;
    return NodeImgProcMonadic::executeAction(action);
}

NodeMsgResponse RecordingCpuNode::receiveMsg(const NodeMessage& msg) {
    // Logged before the branch, so messages answered by the base are recorded too, in order of
    // arrival.
    mCalls.messages.push_back(msg.first);
    if (msg.first == "setGain")
        return gainReply(mTag);
    return NodeImgProcMonadic::receiveMsg(msg);
}

RecordingGpuNode::RecordingGpuNode(const std::string& type, const std::string& name, GlContextSource* source,
                                   Calls& calls, const char* tag)
    : NodeGpuProcMonadic(ElementIdHashedString(type, name), source), mCalls(calls), mTag(tag) {
    inPort().setDataAccessPolicy(DataAccessReadOnly);
}

RecordingGpuNode::~RecordingGpuNode() {
    mCalls.deleted = true;
}

void RecordingGpuNode::process(NodePortOut*, FrameInfo*) {
    ++mCalls.process;
}

// Unlike the CPU node, this does not go on to the base: it counts and returns a default
// ErrorValue.
ErrorValue RecordingGpuNode::executeAction(const std::string&) {
    ++mCalls.actions;
    return ErrorValue();
}

NodeMsgResponse RecordingGpuNode::receiveMsg(const NodeMessage& msg) {
    mCalls.messages.push_back(msg.first);
    if (msg.first == "setGain")
        return gainReply(mTag);
    return NodeGpuProcMonadic::receiveMsg(msg);
}

GpuSourceNode::GpuSourceNode(const std::string& type, const std::string& name, GlContextSource* source)
    : NodeGpuProcRoot(1, ElementIdHashedString(type, name), source), mTexture(source) {}

void GpuSourceNode::setSamples(int width, int height, int planes, const std::vector<uint16_t>& samples) {
    mWidth = width;
    mHeight = height;
    mPlanes = planes;
    mSamples = samples;
}

void GpuSourceNode::process(NodePortOut*, FrameInfo*) {
    // New samples of the same size reuse the texture; a change in width, height or plane count
    // makes a new one.
    if (!mTexture.isValid() || mTexture.getWidth() != mWidth || mTexture.getHeight() != mHeight ||
        mTexture.getPlanes() != mPlanes) {
        mTexture = kelmo::Texture(getContextSource());
        const ErrorValue err = mTexture.create(mWidth, mHeight, mPlanes, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST,
                                               GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
        if (err.isError())
            throw err;
    }
    // Compares bytes with bytes: 24 samples of 16 bits count as 48. The check must come before
    // setData, which receives a bare pointer and no length.
    if (static_cast<size_t>(mTexture.getDataSize()) != mSamples.size() * 2)
        throw ErrorValue("test source: %zu samples do not fill the texture", mSamples.size());
    const ErrorValue err = mTexture.setData(mSamples.data());
    if (err.isError())
        throw err;
    getOutPortAt(0)->setTexture(mTexture);
}

PassGpuNode::PassGpuNode(const std::string& type, const std::string& name, GlContextSource* source)
    : NodeGpuProcMonadic(ElementIdHashedString(type, name), source) {
    inPort().setDataAccessPolicy(DataAccessPropagate);
}

void PassGpuNode::process(NodePortOut*, FrameInfo*) {
    outPort().setTexture(inPort().getTexture());
    outPort().setMetaData(inPort().getMetaData());
}

std::vector<uint16_t> spread(size_t count) {
    std::vector<uint16_t> v(count);
    // Keeps bits 16 to 31 of the product, which scatters neighbouring indexes: 1 gives 40503 and 2
    // gives 15470. A count of 4 therefore returns 0, 40503, 15470, 65535.
    for (size_t i = 0; i < count; ++i)
        v[i] = static_cast<uint16_t>((i * 2654435761u) >> 16);
    // front and back are undefined on an empty vector. With a single sample the second write wins
    // and the result is 65535.
    if (count > 0) {
        v.front() = 0;
        v.back() = 65535;
    }
    return v;
}

} // namespace metatest
