/*
 * Holds a frame's images and their metadata in two maps that setImg fills under the same name.
 */
#include "engine/OutImages.h"

#include "foundation/ErrorValue.h"

OutImages::OutImages() {}

OutImages::~OutImages() {}

void OutImages::setImg(std::string name, const Orvik::img<unsigned short>& image, const MetaDataMap& metadata) {
    if (image.numPlanes() < 1) {
        return;
    }
    try {
        mImages[name] = image;
        MetaDataMap& stored = mMetaData[name];
        // Without the clear, keys from an image stored earlier under this name could remain among
        // the new metadata.
        stored.clear();
        stored.merge(metadata);
    } catch (ErrorValue& e) {
        e.prependMsg("Internal error: OutImages::setImg() failed.");
        // Rethrows the same object, caught by reference, so the added prefix reaches the caller.
        throw;
    }
}

const Orvik::img<unsigned short>* OutImages::getImg(const std::string& name) const {
    const ImageMap::const_iterator it = mImages.find(name);
    return it == mImages.end() ? nullptr : &it->second;
}

const MetaDataMap* OutImages::getImgMetaData(const std::string& name) const {
    const MetaDataByName::const_iterator it = mMetaData.find(name);
    return it == mMetaData.end() ? nullptr : &it->second;
}
