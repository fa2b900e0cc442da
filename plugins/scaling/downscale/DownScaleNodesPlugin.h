#pragma once

#include "nodegraph/PluginConfigured.h"

// Plug-in of the downscale node types (category "Scale"): "DownScale" (fixed ratios, CPU and GPU),
// "DownScale32" (3:2 with a nine-tap kernel of its own, CPU and GPU) and "DownScale32Preset" (the
// same with a named kernel, CPU only). Every per-type question is answered by the type's interface.
class DownScaleNodesPlugin : public NodePluginInterfaceConfigured {
public:
    static const char* const kDownScale;          // "DownScale"
    static const char* const kDownScale32;        // "DownScale32"
    static const char* const kDownScale32Preset;  // "DownScale32Preset"
    static const char* const kCategory;           // "Scale"

    DownScaleNodesPlugin();
    ~DownScaleNodesPlugin() override;
};
