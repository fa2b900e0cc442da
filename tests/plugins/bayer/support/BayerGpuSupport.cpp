#include "plugins/bayer/support/BayerGpuSupport.h"

#include <gtest/gtest.h>

#include <cstring>

#include "gl/GlHeaders.h"
#include "gl/PixelTransfer.h"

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

std::vector<uint16_t> readBack(kelmo::Texture& texture) {
    std::vector<uint16_t> out(static_cast<size_t>(texture.getDataSize() / 2));
    void* mapped = nullptr;
    ErrorValue err = kelmoPixelTransfer::map(texture, &mapped, kelmoPixelTransfer::READ);
    if (err.isError()) {
        ADD_FAILURE() << err.getMsg();
        return out;
    }
    std::memcpy(out.data(), mapped, out.size() * 2);
    err = kelmoPixelTransfer::unmap(texture, kelmoPixelTransfer::READ);
    EXPECT_FALSE(err.isError()) << err.getMsg();
    return out;
}

} // namespace bayertest
