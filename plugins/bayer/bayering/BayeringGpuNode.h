#pragma once
// GPU node "Bayering": each photosite of the one-channel output takes the input channel of its filter
// colour (16-bit scale), times its gain plus its offset; the R-G values act on the green photosite of
// the pattern's first row, the B-G values on that of its second row. The pattern letters are matched
// in lower case, as the graph descriptions write them.

#include "gl/Shader.h"
#include "gl/Texture.h"
#include "nodegraph/NodeGpuProc.h"
#include "plugins/bayer/bayering/BayeringNodeBase.h"

class BayeringGpuNode : public NodeGpuProcMonadic, private BayeringNodeBase {
public:
    BayeringGpuNode(ElementIdHashedString id, GlContextSource* source);
    ~BayeringGpuNode() override;

    // The base init, the two 2 x 2 parameter textures and the program.
    void init() override;
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
    // DataAccessPropagate while disabled, DataAccessReadOnly otherwise.
    DataAccessPolicy getDataAccessPolicy() override;

    using BayeringNodeBase::getBGGain;
    using BayeringNodeBase::getRawPattern;
    using BayeringNodeBase::getRGGain;

    static const char* const kFragmentSource;

private:
    void upload();

    kelmo::Texture mOutput;
    kelmo::Texture mPatternTexture;
    kelmo::Texture mGainOffsetTexture;
    kelmo::Shader mShader;
};
