#include "support/TextureReadBack.h"

#include <gtest/gtest.h>

#include <cstring>

#include "gl/PixelTransfer.h"

namespace korvanetest {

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
