#pragma once

#include <map>
#include <string>

#include "foundation/MetaDataMap.h"
#include "imagelib/Img.h"

// The named output images of one frame, as a graph processor hands them to its output observer. An
// output is named after its node and port ("node.port").
class OutImages {
public:
    typedef std::map<std::string, Orvik::img<unsigned short>> ImageMap;
    typedef std::map<std::string, MetaDataMap> MetaDataByName;

    OutImages();
    virtual ~OutImages();

    // Only an image with at least one plane is stored: the image under the name becomes a view of
    // it (sharing its samples) and the metadata under the name is replaced by the given one. An
    // ErrorValue on the way is thrown with "Internal error: OutImages::setImg() failed." in front.
    void setImg(std::string name, const Orvik::img<unsigned short>& image, const MetaDataMap& metadata);

    const ImageMap& getImages() const { return mImages; }
    const MetaDataByName& getMetaData() const { return mMetaData; }
    // Null when nothing is stored under the name.
    const Orvik::img<unsigned short>* getImg(const std::string& name) const;
    const MetaDataMap* getImgMetaData(const std::string& name) const;

private:
    ImageMap mImages;
    MetaDataByName mMetaData;
};
