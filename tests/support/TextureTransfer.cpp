#include "support/TextureTransfer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "gl/GlHeaders.h"
#include "gl/PixelTransfer.h"

namespace korvanetest {

ErrorValue createRectangleTexture(kelmo::Texture& texture, int width, int height, int planes) {
    return texture.create(width, height, planes, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
                          GL_CLAMP_TO_EDGE);
}

ErrorValue uploadRectangleTexture(kelmo::Texture& texture, int width, int height, int planes,
                                  const std::vector<uint16_t>& samples) {
    ErrorValue err = createRectangleTexture(texture, width, height, planes);
    if (err.isError())
        return err;
    if (static_cast<size_t>(texture.getDataSize()) != samples.size() * 2)
        return ErrorValue("%zu samples for a texture of %lld bytes", samples.size(),
                          static_cast<long long>(texture.getDataSize()));
    return texture.setData(samples.data());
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

} // namespace korvanetest
