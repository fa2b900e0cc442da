/*
 * Keeps the saturation factor of the GPU node and supplies the shader that applies it. A message
 * changes mSaturation and marks the node dirty; when the shader's inputs are set, setUniforms
 * hands over the current factor. The shader turns each pixel into hue, lightness and saturation,
 * scales and limits the saturation, and converts back.
 */
#include "plugins/colour/saturation/SaturationGpuNode.h"

#include "plugins/colour/frame/ColourMessages.h"
#include "plugins/colour/saturation/SaturationMessages.h"

// The CPU kernel's algorithm with full scale 1.0: hls.x hue in radians, hls.y lightness, hls.z
// saturation.
const char* const SaturationGpuNode::kFragmentSource =
    "#version 120\n"
    "#extension GL_ARB_texture_rectangle : enable\n"
    "uniform sampler2DRect u_sImage;\n"
    "uniform float u_strength;\n"
    "const float PI = 2.0 * asin(1.0);\n"
    "const float DEG60 = PI / 3.0;\n"
    "const float DEG120 = 2.0 * PI / 3.0;\n"
    "const float DEG180 = PI;\n"
    "const float DEG240 = 4.0 * PI / 3.0;\n"
    "const float DEG360 = 2.0 * PI;\n"
    "vec3 RGBtoHLS(vec3 c) {\n"
    "    float mx = max(max(c.r, c.g), c.b);\n"
    "    float mn = min(min(c.r, c.g), c.b);\n"
    "    float L = (mx + mn) * 0.5;\n"
    "    float S = 0.0;\n"
    "    float H = 0.0;\n"
    "    if (mx != mn) {\n"
    "        float d = mx - mn;\n"
    "        S = (L < 0.5) ? d / (mx + mn) : d / (2.0 - mx - mn);\n"
    "        float h;\n"
    "        if (c.r == mx) h = (c.g - c.b) / d;\n"
    "        else if (c.g == mx) h = 2.0 + (c.b - c.r) / d;\n"
    "        else h = 4.0 + (c.r - c.g) / d;\n"
    "        H = h * DEG60;\n"
    "        if (H < 0.0) H += DEG360;\n"
    "    }\n"
    "    return vec3(H, L, S);\n"
    "}\n"
    "float hlsValue(float p, float q, float x) {\n"
    "    if (x < 0.0 || x >= DEG360) {\n"
    "        x = mod(x, DEG360);\n"
    "        if (x < 0.0) x += DEG360;\n"
    "        if (x >= DEG360) return p;\n"
    "    }\n"
    "    if (x < DEG60) return p + (q - p) * x / DEG60;\n"
    "    if (x < DEG180) return q;\n"
    "    if (x < DEG240) return p + (q - p) * (DEG240 - x) / DEG60;\n"
    "    return p;\n"
    "}\n"
    "vec3 HLStoRGB(vec3 hls) {\n"
    "    float H = hls.x;\n"
    "    float L = hls.y;\n"
    "    float S = hls.z;\n"
    "    if (S == 0.0) return vec3(L);\n"
    "    float m2 = (L <= 0.5) ? (S + 1.0) * L : S + L - L * S;\n"
    "    float m1 = 2.0 * L - m2;\n"
    "    return vec3(hlsValue(m1, m2, H + DEG120), hlsValue(m1, m2, H), hlsValue(m1, m2, H - DEG120));\n"
    "}\n"
    "void main() {\n"
    "    vec3 hls = RGBtoHLS(texture2DRect(u_sImage, gl_TexCoord[0].st).rgb);\n"
    "    hls.z = clamp(hls.z * u_strength, 0.0, 1.0);\n"
    "    gl_FragColor = vec4(HLStoRGB(hls), 1.0);\n"
    "}\n";

// A factor of 1.0 leaves the saturation as it is until a message sets another.
SaturationGpuNode::SaturationGpuNode(ElementIdHashedString id, GlContextSource* source)
    : ColourGpuNode(id, source), mSaturation(1.0) {}

SaturationGpuNode::~SaturationGpuNode() {}

// The lambda only notes that a name is not its own. The base is called after the guard has
// finished, and its answer is returned in place of the guarded one.
NodeMsgResponse SaturationGpuNode::receiveMsg(const NodeMessage& msg) {
    bool forward = false;
    NodeMsgResponse reply = colourframe::guardedReply(*this, msg, [&](NodeMsgResponse& r) {
        if (msg.first == SaturationMessages::kSetSaturation) {
            // The node is marked dirty and the reply reports changed data only when takeValue
            // returns true.
            if (colourframe::takeValue(msg, mSaturation)) {
                logDebug("SaturationGpuNode set new saturation %f", mSaturation);
                setDirty();
                r.setDataChanged(true);
            }
        } else {
            forward = true;
        }
    });
    return forward ? ColourGpuNode::receiveMsg(msg) : reply;
}

// The name must match the uniform declared in kFragmentSource, which is a float, hence the
// narrowing. Example with factor 2: pixel (0.8, 0.4, 0.4) has lightness 0.6 and saturation 0.4 /
// 0.8 = 0.5; the saturation becomes 1, the bounds become 0.2 and 1, and the result is (1, 0.2,
// 0.2).
void SaturationGpuNode::setUniforms(kelmo::Shader& shader, const kelmo::Texture&) {
    shader.setUniform("u_strength", static_cast<float>(mSaturation));
}
