#include "plugins/bayer/BayerNodeSupport.h"

#include "gl/GlHeaders.h"

namespace bayernode {

ErrorValue createQuadTexture(kelmo::Texture& texture) {
    kelmoTextureInternalFormat internal;
    kelmoTextureExternalFormat external;
    ErrorValue err = internal.choose(4, 32);
    if (!err.isError())
        err = external.choose(4, 32);
    if (!err.isError())
        err = texture.create(2, 2, internal, external, GL_TEXTURE_2D, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT);
    return err;
}

void buildFragmentProgram(kelmo::Shader& shader, const std::string& fragment) {
    ErrorValue err = shader.build("", "", fragment);
    if (err.isError())
        throw err.prependMsg("Internal shader error.");
}

} // namespace bayernode
