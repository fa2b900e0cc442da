// The outputs of the version-3 graph against their last kernels called one after the other on the
// downscale node's picture: for video the tone map, the output matrix of the colour space and the
// gamma curve of the colour space; for Cevra-encoded Film the Film output matrix alone. What the graph's own parameters say (preset, exposure index, matrix values,
// curve colour space) has to reach the nodes for the two to agree.
#include <vector>

#include <gtest/gtest.h>

#include <korvane/Korvane.h>

#include "foundation/MemoryManager.h"
#include "plugins/colour/colormatrix/ColorMatrixKernel.h"
#include "plugins/colour/colormatrix/ColorMatrixNodeBase.h"
#include "plugins/curves/nodes/CurveLutKernel.h"
#include "plugins/curves/nodes/GammaCurveV3NodeBase.h"
#include "plugins/curves/nodes/ToneMapCurveV3NodeBase.h"
#include "tests/api/ApiTestSupport.h"

using Korvane::KorvaneDecoderSettings;
using KorvaneTest::ScopedEnv;

namespace {

// Into image: an RgbImageData copy would share the buffers it owns.
void decode(const KorvaneDecoderSettings& s, const std::vector<std::uint8_t>& frame, Korvane::RgbImageData& image) {
    Korvane::KorvaneImageDecoder decoder;
    decoder.setNumCpus(2);
    Korvane::ErrorValue err = decoder.setup(s);
    EXPECT_FALSE(err.isError()) << err.getMsg();
    err = decoder.read(image, frame.data(), frame.size());
    EXPECT_FALSE(err.isError()) << err.getMsg();
}

}  // namespace

TEST(OutputChain, PicturesMatchTheirLastKernels) {
    ASSERT_EQ(KorvaneTest::missingNodeTypes(), "") << "node types not in this build";
    const int width = 96, height = 48;
    const std::vector<std::uint8_t> frame = KorvaneTest::sceneFrame(width, height);
    struct Case {
        Korvane::ColorSpace space;
        Korvane::ColorEncoding encoding;
        const char* curveSpace;  // null: the Cevra-encoded picture ends at the output matrix
        double matrix[9];
    } cases[] = {
        {Korvane::ITU709, Korvane::Video, "ITU709",
         {1.485007, -0.401216, -0.083791, -0.033732, 1.282887, -0.249155, 0.010776, -0.122018, 1.111242}},
        {Korvane::P3, Korvane::Video, "P3",
         {1.296541, -0.194182, -0.102359, 0.019844, 1.224098, -0.243942, 0.031999, -0.036114, 1.004115}},
        {Korvane::Film, Korvane::Cevra, nullptr,
         {1.27110325, -0.28427909, 0.01317584, -0.12716519, 1.43642876, -0.30926357, -0.12992721, -0.51028635,
          1.64021356}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space);
        KorvaneDecoderSettings s;
        s.setCameraType(Korvane::ELVON);
        s.setProcessingSettingsVersion(3.0);
        s.setColorEncoding(c.encoding);
        s.setColorSpace(c.space);
        s.setDeBayeringMode(Korvane::Camera);
        s.setDownsamplingSetting(1.0, 1.0, 100);
        s.setISO(800);
        Korvane::RgbImageData decoded, scaled;
        decode(s, frame, decoded);
        {
            ScopedEnv type("KORVANE_SPECIAL_RENDERTARGET_TYPE", "DownScale");
            ScopedEnv name("KORVANE_SPECIAL_RENDERTARGET_NAME", "DownScale");
            decode(s, frame, scaled);
        }
        ASSERT_EQ(decoded.width(), width);
        ASSERT_EQ(decoded.height(), height);
        ASSERT_EQ(scaled.width(), width);
        ASSERT_EQ(scaled.height(), height);

        const Orvik::ImgAlignment alignment(64, 16, 0, 8, 1);
        Vexa::Memory::StandardMemAllocator allocator;
        Orvik::img<unsigned short> in(3, height, width, alignment, allocator), toned(3, height, width, alignment, allocator),
            matrixed(3, height, width, alignment, allocator), out(3, height, width, alignment, allocator);
        for (int k = 0; k < 3; ++k)
            for (int r = 0; r < height; ++r)
                for (int col = 0; col < width; ++col) in.plane(k)(r, col) = scaled.pix(k, r, col);

        const bool video = c.curveSpace != nullptr;
        NodeMsgResponse reply;
        if (video) {
            ToneMapCurveV3NodeBase toneMap(ElementIdHashedString("ToneMapCurveV3", "ToneMapCurveV3"));
            toneMap.processMsg(reply, NodeMessage("preset", boost::any(std::string("Elvon"))));
            toneMap.processMsg(reply, NodeMessage("Asa", boost::any(800)));
            toneMap.generateLut();
            curves::applyCurveTable(in, toned, toneMap.getGenerator().getLut()->channel(0), 0, 0, height);
        }

        colour::Matrix3 m;
        for (int i = 0; i < 9; ++i) m.m[i / 3][i % 3] = c.matrix[i];
        const ColorMatrixNodeBase matrixDefaults(ElementIdHashedString("ColorMatrix", "ColorMatrixV3"));
        colour::applyColourMatrix(video ? toned : in, video ? matrixed : out, 0, height, m,
                                  matrixDefaults.getImageDataOffset(), false);

        if (video) {
            GammaCurveV3NodeBase gamma(ElementIdHashedString("GammaCurveV3", "GammaCurveV3"));
            gamma.processMsg(reply, NodeMessage("colorSpace", boost::any(std::string(c.curveSpace))));
            gamma.generateLut();
            curves::applyCurveTable(matrixed, out, gamma.getGenerator().getLut()->channel(0), 0, 0, height);
        }

        int differing = 0;
        for (int k = 0; k < 3; ++k)
            for (int r = 0; r < height; ++r)
                for (int col = 0; col < width; ++col)
                    if (decoded.pix(k, r, col) != out.plane(k)(r, col) && differing++ < 3)
                        ADD_FAILURE() << "channel " << k << " at " << r << ", " << col << ": "
                                      << decoded.pix(k, r, col) << " != " << out.plane(k)(r, col) << " from "
                                      << in.plane(k)(r, col);
        EXPECT_EQ(differing, 0);
    }
}
