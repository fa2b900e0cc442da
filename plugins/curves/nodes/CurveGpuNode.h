#pragma once
// The frame every GPU curve node runs on: one texture in, one texture out, can be disabled, renders
// the input through the curve shader, which looks each colour component up in the node's 16-bit
// table held as a 256 x 256 rectangle texture (entry s at column s mod 256, row s div 256).
//
// init (lazily, by the first process on the context's thread): the base init, the shader (a build
// failure is thrown with "Internal shader error." in front) and the table texture.
// process: a disabled node hands its input on. Otherwise the output texture is (re)made when it does
// not match the input's size and plane count, the table is brought up to date and uploaded when it
// was rebuilt (a failed upload fails the frame and is tried again on the next one), and the input is
// drawn into the output. Every ErrorValue is logged ("Process failed: ...") and thrown again with
// "Processing failed in node <id>." in front.
// receiveMsg: the parameter model first (a changed value marks the out port dirty); anything the
// model does not know goes to the monadic base ("disable").

#include <string>

#include "gl/Lut1D.h"
#include "gl/Shader.h"
#include "gl/Texture.h"
#include "nodegraph/NodeGpuProc.h"
#include "plugins/curves/lut/ELlut.h"

class CurveGpuNode : public NodeGpuProcMonadic {
public:
    // clamped: the sample index is clamped to 0..65535 before the lookup (float inputs outside
    // 0..1); otherwise the table texture's edge clamping bounds only its row.
    CurveGpuNode(ElementIdHashedString id, GlContextSource* source, bool clamped);
    ~CurveGpuNode() override;

    void init() override;
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
    // DataAccessPropagate while disabled, DataAccessReadOnly while enabled.
    DataAccessPolicy getDataAccessPolicy() override;

    // The fragment shader text for a table sampler name.
    static std::string fragmentSource(const kelmo1DLUT& table, bool clamped);
    // Number of table uploads so far (the table crosses to the GPU only after it changed).
    int getUploadCount() const { return mUploads; }

protected:
    virtual void modelMessage(NodeMsgResponse& reply, const NodeMessage& msg) = 0;
    // Brings the model's table up to date (true when rebuilt); throws the model's ErrorValue.
    virtual bool generateTable() = 0;
    // The model's table: 65536 entries in channel 0.
    virtual ELlut<unsigned short>* tableLut() = 0;

private:
    void buildProgram();
    void uploadTable();

    kelmo::Texture mOutput;
    kelmo::Shader mShader;
    kelmo1DLUT mLut;
    bool mClamped;
    bool mUploadNeeded;
    int mUploads;
};
