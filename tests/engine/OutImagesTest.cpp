/*
 * Checks a container that holds images and their metadata under names such as "scale.out". An
 * image without planes leaves no trace, while a stored one shares its samples with the caller's
 * image. Storing under a name again replaces the metadata as a whole.
 */
#include "engine/OutImages.h"

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include "engine/SaveCoordinatorTestSupport.h"

namespace {

// A missing map and a missing datum give different marker texts, so a failed comparison shows
// which of the two was absent.
std::string textOf(const MetaDataMap* map, const std::string& name) {
    if (map == nullptr) return "<no map>";
    const MetaDatum* datum = map->getMetaDatum(name);
    return datum == nullptr ? "<none>" : boost::any_cast<std::string>(datum->getValue());
}

TEST(OutImages, ImageWithoutPlanesStoresNothing) {
    OutImages images;
    MetaDataMap metadata;
    metadata.setMetaDatum(new MetaDatum("camera", std::string("K30")));
    images.setImg("viewer.out", Orvik::img<unsigned short>(), metadata);
    EXPECT_TRUE(images.getImages().empty());
    EXPECT_TRUE(images.getMetaData().empty());
    EXPECT_EQ(images.getImg("viewer.out"), nullptr);
}

TEST(OutImages, StoresAViewOfTheImageAndReplacesItsMetadata) {
    OutImages images;
    // The arguments are planes, height and width, as the size checks below confirm.
    Orvik::img<unsigned short> image = savetest::makeImage(3, 5, 7);
    image[1](2, 3) = 4242;

    MetaDataMap first;
    first.setMetaDatum(new MetaDatum("camera", std::string("K30")));
    first.setMetaDatum(new MetaDatum("lens", std::string("50mm")));
    images.setImg("scale.out", image, first);

    MetaDataMap second;
    second.setMetaDatum(new MetaDatum("camera", std::string("K31")));
    // The second map has no "lens": merging would leave "50mm" behind, replacing does not.
    images.setImg("scale.out", image, second);

    const Orvik::img<unsigned short>* stored = images.getImg("scale.out");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->numPlanes(), 3);
    EXPECT_EQ(stored->width(), 7);
    EXPECT_EQ(stored->height(), 5);
    // A view: the stored image shares the samples.
    EXPECT_EQ(&(*stored)[1](2, 3), &image[1](2, 3));

    const MetaDataMap* metadata = images.getImgMetaData("scale.out");
    EXPECT_EQ(textOf(metadata, "camera"), "K31");
    EXPECT_EQ(textOf(metadata, "lens"), "<none>");
    EXPECT_EQ(metadata->getNumData("camera"), 1u);
}

}  // namespace
