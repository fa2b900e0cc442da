/*
 * Looks up a fixed list of node types in the rendering engine's plugin manager and returns the
 * names it cannot find, computed once and reused afterwards.
 */
#include "tests/api/ApiTestSupport.h"

#include "api/frontend/VexaInternalImageHandler.h"
#include "foundation/parallel/ThreadPoolRegistry.h"

namespace KorvaneTest {

std::string missingNodeTypes() {
    static const std::string missing = [] {
        std::string text;
        {
        // The enclosing block destroys the handler before removeUser() runs below.
        KorvanePrivate::VexaInternalImageHandler handler;
        handler.initRenderingEngine();
        for (const char* type : {"ImageInput", "BayerProxy", "QLut12to16", "BayerColorBalance", "debayering",
                                 "ColorMatrix", "ColorMatrixAdaptive", "Cevrav3", "Cevra", "Camera2VideoCurve",
                                 "ToneMapCurveV3", "GammaCurveV3", "DownScale", "ResampleByScale"})
            if (handler.renderManager().getPluginManager()->getPlugin(type) == nullptr)
                text += std::string(text.empty() ? "" : ", ") + type;
        }
        // The decoder releases the handler's registration with the shared thread pools.
        ThreadPoolRegistry::removeUser();
        // Empty when every type was found, otherwise a list such as "Cevra, DownScale".
        return text;
    }();
    return missing;
}

}  // namespace KorvaneTest
