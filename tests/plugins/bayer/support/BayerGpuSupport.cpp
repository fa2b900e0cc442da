#include "plugins/bayer/support/BayerGpuSupport.h"

#include <gtest/gtest.h>

#include "gl/GlHeaders.h"

namespace bayertest {

TextureSource::TextureSource(GlContextSource* source)
    : NodeGpuProcKadic(0, 1, ElementIdHashedString("TexSource", "t"), source) {}

bool TextureSource::upload(int width, int height, int planes, const std::vector<uint16_t>& samples) {
    kelmo::Texture texture(getContextSource());
    ErrorValue err = texture.create(width, height, planes, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST,
                                    GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    if (!err.isError())
        err = texture.setData(samples.data());
    EXPECT_FALSE(err.isError()) << err.getMsg();
    if (err.isError())
        return false;
    getOutPortAt(0)->setTexture(texture);
    getOutPortAt(0)->getMetaData().setMetaDatum(new MetaDatum("frame", 7));
    return true;
}

} // namespace bayertest
