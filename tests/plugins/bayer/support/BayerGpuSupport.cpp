/*
 * Uploads 16-bit samples into a rectangle texture and publishes it on a source node's output port,
 * together with a "frame" metadata entry.
 */
#include "plugins/bayer/support/BayerGpuSupport.h"

#include <gtest/gtest.h>

namespace bayertest {

TextureSource::TextureSource(GlContextSource* source)
    : NodeGpuProcKadic(0, 1, ElementIdHashedString("TexSource", "t"), source) {}

bool TextureSource::upload(int width, int height, int planes, const std::vector<uint16_t>& samples) {
    kelmo::Texture texture(getContextSource());
    const ErrorValue err = korvanetest::uploadRectangleTexture(texture, width, height, planes, samples);
    EXPECT_FALSE(err.isError()) << err.getMsg();
    // The expectation above only records the failure; this return keeps a failed texture off the
    // port.
    if (err.isError())
        return false;
    getOutPortAt(0)->setTexture(texture);
    getOutPortAt(0)->getMetaData().setMetaDatum(new MetaDatum("frame", 7));
    return true;
}

} // namespace bayertest
