/*
 * Supplies the shader text and uniforms that blend the matrix result with the input colour by
 * saturation. The head, the generated matrix code and the tail form one main function, so the
 * variable names vOrig and vColor tie the three together. The thresholds and the offset are
 * uniforms and can change without a new program; only a changed coefficient leads to new source.
 * The two node classes differ in the model that receives their messages and provides the
 * thresholds.
 */
#include "plugins/colour/colormatrixadaptive/AdaptiveColorMatrixGpuNode.h"

#include <sstream>

// Leaves main open for the matrix code, which changes vColor while vOrig keeps the input. Grey has
// saturation 0 and pure red 0.5 * (1 + 0 + 1) = 1. With thresholds 0.5 and 0.75, the colour (0.75,
// 0, 0) has saturation 0.5625 and alpha 0.0625 / 0.25 = 0.25. Equal thresholds never reach the
// division, because no value lies between them.
const char* const AdaptiveMatrixShaderGpuNode::kSourceHead =
    "uniform sampler2DRect u_sImage;\n"
    "uniform float u_satLowThres;\n"
    "uniform float u_satHighThres;\n"
    "uniform float u_fImageDataOffset;\n"
    "float saturation(vec3 c)\n"
    "{\n"
    "return 0.5 * ((c.r-c.g)*(c.r-c.g) + (c.b-c.g)*(c.b-c.g) + (c.r-c.b)*(c.r-c.b));\n"
    "}\n"
    "float alpha(float sat)\n"
    "{\n"
    "float a = 1.0;\n"
    "if      (sat  <= u_satLowThres)  a = 0.0;\n"
    "else if (sat  <  u_satHighThres) a = (sat-u_satLowThres)/(u_satHighThres-u_satLowThres);\n"
    "return a;\n"
    "}\n"
    "void main()\n"
    "{\n"
    "vec3 vOrig  = texture2DRect(u_sImage, gl_FragCoord.xy).rgb - u_fImageDataOffset;\n"
    "vec3 vColor = vOrig;\n";
// mix takes vColor at alpha 0 and vOrig at alpha 1. The offset subtracted in the head is added
// back before the clamp, so results below the black level survive down to 0.
const char* const AdaptiveMatrixShaderGpuNode::kSourceTail =
    "vec3 mixed = mix(vColor, vOrig, alpha(saturation(vOrig)));\n"
    "gl_FragColor = clamp(vec4(mixed + u_fImageDataOffset, 1.0), vec4(0.0), vec4(1.0));\n"
    "}\n";

AdaptiveMatrixShaderGpuNode::AdaptiveMatrixShaderGpuNode(ElementIdHashedString id, GlContextSource* source)
    : MatrixShaderGpuNode(id, source) {}

AdaptiveMatrixShaderGpuNode::~AdaptiveMatrixShaderGpuNode() {}

void AdaptiveMatrixShaderGpuNode::sourceGenerated(const std::string& source) {
    // One log line per source line: a log line is limited in length, the source is not.
    logDebug("=== SHADER ===");
    std::istringstream lines(source);
    std::string line;
    // The line is passed as an argument, so a percent sign in the source is not read as a format.
    while (std::getline(lines, line))
        logDebug("%s", line.c_str());
}

void AdaptiveMatrixShaderGpuNode::setUniforms(kelmo::Shader& shader, const kelmo::Texture& input) {
    logDebug("ColorMatrixGpuNode processing %dx%d", input.getHeight(), input.getWidth());
    // The virtual getters return the thresholds of whichever model the node has, set directly or
    // derived from gain and offs.
    shader.setUniform("u_satLowThres", static_cast<float>(lowThreshold()));
    shader.setUniform("u_satHighThres", static_cast<float>(highThreshold()));
    shader.setUniform("u_fImageDataOffset",
                      static_cast<float>(colourframe::normalisedOffset(matrixModel().getImageDataOffset())));
}

AdaptiveColorMatrixGpuNode::AdaptiveColorMatrixGpuNode(ElementIdHashedString id, GlContextSource* source)
    : AdaptiveMatrixShaderGpuNode(id, source), AdaptiveColorMatrixNodeBase(id) {}

AdaptiveColorMatrixGpuNode::~AdaptiveColorMatrixGpuNode() {}

NodeMsgResponse AdaptiveColorMatrixGpuNode::receiveMsg(const NodeMessage& msg) {
    return receiveThroughModel(msg, static_cast<AdaptiveColorMatrixNodeBase&>(*this));
}

AdaptiveColorMatrixGainOffsGpuNode::AdaptiveColorMatrixGainOffsGpuNode(ElementIdHashedString id,
                                                                       GlContextSource* source)
    : AdaptiveMatrixShaderGpuNode(id, source), AdaptiveColorMatrixGainOffsNodeBase(id) {}

AdaptiveColorMatrixGainOffsGpuNode::~AdaptiveColorMatrixGainOffsGpuNode() {}

NodeMsgResponse AdaptiveColorMatrixGainOffsGpuNode::receiveMsg(const NodeMessage& msg) {
    // A gain or offs message changes only the derived thresholds, which setUniforms reads later;
    // the matrix-changed flag stays as it is.
    return receiveThroughModel(msg, static_cast<AdaptiveColorMatrixGainOffsNodeBase&>(*this));
}
