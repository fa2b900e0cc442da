/*
 * Registers the curve node types when the plug-in is constructed and, through configure, passes
 * the table writers to configureTableLuts, which handles the attribute and its value.
 */
#include "plugins/curves/CameraLutsPlugin.h"

#include <memory>

#include "nodegraph/PluginTableLuts.h"
#include "plugins/curves/nodes/CurveNodeInterfaces.h"
#include "plugins/curves/tables/CurveTableFiles.h"

// The default category is set after all the interfaces have been registered.
CameraLutsPlugin::CameraLutsPlugin() {
    registerInterface(std::make_unique<CevraNodeInterface>());
    registerInterface(std::make_unique<Cevrav3NodeInterface>());
    registerInterface(std::make_unique<ToneMapCurveNodeInterface>());
    registerInterface(std::make_unique<ToneMapCurveV3NodeInterface>());
    registerInterface(std::make_unique<Camera2VideoCurveNodeInterface>());
    registerInterface(std::make_unique<Camera2VideoCurveV3NodeInterface>());
    registerInterface(std::make_unique<GammaCurveV3NodeInterface>());
    registerInterface(std::make_unique<QLut16to12NodeInterface>());
    registerInterface(std::make_unique<QLut12to16NodeInterface>());
    setDefaultCategory("VEXA Cameras");
}

CameraLutsPlugin::~CameraLutsPlugin() {}

ErrorValue CameraLutsPlugin::configure(const std::string& attribute, boost::any value) {
    // The order of this list is the order in which the tables are written. The list is built on
    // the first call and reused afterwards. Each lambda passes the path prefix on to one writer
    // function, which gives the writers a common form.
    static const std::vector<CurveTableWriter> writers = {
        [](std::string prefix) { return writeCevrav3Luts(prefix); },
        [](std::string prefix) { return writeGammaCurveV3Luts(prefix); },
        [](std::string prefix) { return writeToneMapCurveV3Luts(prefix); },
        [](std::string prefix) { return writeCamera2VideoCurveV3Luts(prefix); },
    };
    return configureTableLuts(attribute, std::move(value), writers);
}
