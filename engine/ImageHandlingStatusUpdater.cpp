#include "engine/ImageHandlingStatusUpdater.h"

#include "foundation/ErrorObject.h"

namespace {

const char* const kLogName = "ImageHandlingStatusUpdater";

}  // namespace

ImageHandlingStatusUpdater::ImageHandlingStatusUpdater() {}

ImageHandlingStatusUpdater::~ImageHandlingStatusUpdater() {}

ErrorValue ImageHandlingStatusUpdater::statusText(const std::string& text) {
    ErrorObject(0, kLogName).logMessage(text);
    return ErrorValue();
}

ErrorValue ImageHandlingStatusUpdater::warningText(const std::string& text) {
    ErrorObject(0, kLogName).logWarning(text);
    return ErrorValue();
}

ErrorValue ImageHandlingStatusUpdater::errorText(const std::string& text) {
    ErrorObject(0, kLogName).logError(text);
    return ErrorValue();
}

ErrorValue ImageHandlingStatusUpdater::previewImage(const Orvik::img<unsigned short>&) {
    return ErrorValue();
}
