#pragma once

#include <string>

#include "foundation/ErrorValue.h"
#include "imagelib/Img.h"

// Sink for the texts (and preview images) that the saving of frames produces. This base logs each
// text through an object named "ImageHandlingStatusUpdater"; a host-facing subclass would pass them
// on to a user interface.
class ImageHandlingStatusUpdater {
public:
    ImageHandlingStatusUpdater();
    virtual ~ImageHandlingStatusUpdater();

    // Each logs the text at MSG, WAR or ERR and answers no error.
    virtual ErrorValue statusText(const std::string& text);
    virtual ErrorValue warningText(const std::string& text);
    virtual ErrorValue errorText(const std::string& text);
    // Receives the preview image of a saved frame; does nothing here.
    virtual ErrorValue previewImage(const Orvik::img<unsigned short>& preview);
};
