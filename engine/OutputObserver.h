#pragma once

#include <string>

class ImageDefinition;
class JobScriptRunner;
class OutImages;

// Receiver of the images that a graph processor's render targets produced for one frame.
class OutputObserver {
public:
    virtual ~OutputObserver() {}

    // images: the frame's output images by output name; request: the frame request; script: the
    // script manager's current state; message: a text (empty from the graph processor); code: 0.
    virtual void outputAvailable(const OutImages& images, const ImageDefinition& request,
                                 const JobScriptRunner& script, const std::string& message, int code) = 0;
};
