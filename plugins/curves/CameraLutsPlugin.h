#pragma once

#include <string>

#include <boost/any.hpp>

#include "nodegraph/PluginConfigured.h"

// The camera-curves plug-in: registers the nine curve node types ("Cevra", "Cevrav3",
// "ToneMapCurve", "ToneMapCurveV3", "Camera2VideoCurve", "Camera2VideoCurveV3", "GammaCurveV3",
// "QLut16to12", "QLut12to16") in the category "VEXA Cameras", and writes its curve tables as files
// on request.
class CameraLutsPlugin : public NodePluginInterfaceConfigured {
public:
    CameraLutsPlugin();
    ~CameraLutsPlugin() override;

    // "TableLuts" (compared exactly) with a text value, the path prefix: an empty prefix writes
    // nothing; otherwise the Cevrav3, GammaCurveV3, ToneMapCurveV3 and Camera2VideoCurveV3 tables are
    // written under it, in this order, and the first error ("failed to write lut file '%s'") ends the
    // request. Any other attribute: "unkown attribute '%s'". Must not run concurrently with itself.
    ErrorValue configure(const std::string& attribute, boost::any value) override;
};
