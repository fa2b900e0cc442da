#include "plugins/curves/nodes/CurveGpuNode.h"

#include "gl/FrameBuffer.h"

namespace {

void throwIfError(const ErrorValue& err) {
    if (err.isError()) throw err;
}

}  // namespace

CurveGpuNode::CurveGpuNode(ElementIdHashedString id, GlContextSource* source, bool clamped)
    : NodeGpuProcMonadic(id, source), mOutput(source), mShader(source), mLut(source), mClamped(clamped),
      mUploadNeeded(true), mUploads(0) {
    setCanDisable(true);
    inPort().setDataAccessPolicy(getDataAccessPolicy());
}

CurveGpuNode::~CurveGpuNode() {}

DataAccessPolicy CurveGpuNode::getDataAccessPolicy() {
    return isDisabled() ? DataAccessPropagate : DataAccessReadOnly;
}

std::string CurveGpuNode::fragmentSource(const kelmo1DLUT& table, bool clamped) {
    // The component (s / 65535, as the texture unit delivers it, not exactly) is first rounded back
    // to its sample s, and the table is addressed at the centre of texel s: (s + 0.5) / 256 has the
    // row s div 256 as its integer part and (s mod 256 + 0.5) / 256 as its fraction, all exact in
    // single precision. Addressing s / 256 itself would land on texel edges, where the slightest
    // error in the component picks the neighbouring entry.
    std::string text = "uniform sampler2DRect u_sImage;";
    text += "uniform sampler2DRect " + table.getSamplerName();
    text += ";void main(){vec3 vColor = texture2DRect(u_sImage, gl_TexCoord[0].st).rgb;"
            "vec3 vIndex = floor(vColor * 65535.0 + 0.5);";
    if (clamped) text += "vIndex = clamp(vIndex, vec3(0.0), vec3(65535.0));";
    text += "vec3 v1DLookup = (vIndex + 0.5) / 256.0;";
    text += table.code("v1DLookup.r", "vColor.r");
    text += table.code("v1DLookup.g", "vColor.g");
    text += table.code("v1DLookup.b", "vColor.b");
    text += "gl_FragColor = vec4(clamp(vColor, vec3(0.0), vec3(1.0)), 1.0);}";
    return text;
}

void CurveGpuNode::init() {
    NodeGpuProcMonadic::init();
    throwIfError(mLut.create());
    buildProgram();
}

void CurveGpuNode::buildProgram() {
    ErrorValue err = mShader.build("", "", fragmentSource(mLut, mClamped));
    if (err.isError()) throw err.prependMsg("Internal shader error.");
    kelmo::scoped_bind program(mShader);
    mShader.setUniform("u_sImage", static_cast<std::int32_t>(0));
    mShader.setUniform(mLut.getSamplerName(), static_cast<std::int32_t>(1));
}

void CurveGpuNode::uploadTable() {
    const ELlut<unsigned short>* lut = tableLut();
    const unsigned short* entries = lut != nullptr ? lut->channel(0) : nullptr;
    if (entries == nullptr || lut->getDepth() < static_cast<uint32_t>(kelmo1DLUT::kEntries)) {
        throw ErrorValue("internal error: curve table of node %s is missing or too short", getId().toString().c_str());
    }
    throwIfError(mLut.setData(entries));
    mUploadNeeded = false;
    ++mUploads;
}

void CurveGpuNode::process(NodePortOut* port, FrameInfo* frameInfo) {
    try {
        if (isDisabled()) {
            processIfDisabled();
            return;
        }
        NodeGpuProcMonadic::process(port, frameInfo);
        // init runs once even when it failed; until the program and the table texture exist every
        // frame tries again (the table texture's sampler name is part of the shader text).
        if (!mLut.isValid()) {
            throwIfError(mLut.create());
            mUploadNeeded = true;
        }
        if (!mShader.isBuilt()) buildProgram();
        kelmo::Texture& in = inPort().getTexture();
        if (!mOutput.isValid() || mOutput.getWidth() != in.getWidth() || mOutput.getHeight() != in.getHeight() ||
            mOutput.getPlanes() != in.getPlanes()) {
            mOutput = kelmo::Texture(getContextSource());
            throwIfError(mOutput.createLike(in.getWidth(), in.getHeight(), in));
        }
        if (generateTable()) mUploadNeeded = true;
        if (mUploadNeeded) uploadTable();
        {
            kelmo::scoped_bind target(mOutput.getFrameBuffer());
            kelmo::scoped_bind program(mShader);
            kelmo::scoped_bind table(mLut, 1);
            throwIfError(in.render(0, 0));
        }
        outPort().setTexture(mOutput);
        outPort().setMetaData(inPort().getMetaData());
    } catch (ErrorValue& e) {
        logError("Process failed: %s", e.getMsg().c_str());
        throw e.prependMsg("Processing failed in node %s.", getId().toString().c_str());
    }
}

NodeMsgResponse CurveGpuNode::receiveMsg(const NodeMessage& msg) {
    NodeMsgResponse reply;
    modelMessage(reply, msg);
    if (reply.isDataChanged()) {
        setDirty();
        return reply;
    }
    if (reply.getResult() == Node::MsgUnknown) return NodeGpuProcMonadic::receiveMsg(msg);
    return reply;
}
