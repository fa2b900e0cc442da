/*
 * Defines the type-name constants and sets the plug-in up by handing one interface object per
 * downscale node type to the base class, followed by the default category.
 */
#include "plugins/scaling/downscale/DownScaleNodesPlugin.h"

#include "plugins/scaling/downscale/DownScaleNodeInterfaces.h"

const char* const DownScaleNodesPlugin::kDownScale = "DownScale";
const char* const DownScaleNodesPlugin::kDownScale32 = "DownScale32";
const char* const DownScaleNodesPlugin::kDownScale32Preset = "DownScale32Preset";
const char* const DownScaleNodesPlugin::kCategory = "Scale";

DownScaleNodesPlugin::DownScaleNodesPlugin()
{
    // The unique_ptr temporary gives the interface object away, so this class keeps no pointer to
    // it.
    registerInterface(std::unique_ptr<NodeInterfaceConfigured>(new DownScaleNodeInterface()));
    registerInterface(std::unique_ptr<NodeInterfaceConfigured>(new DownScale32NodeInterface()));
    registerInterface(std::unique_ptr<NodeInterfaceConfigured>(new DownScale32PresetNodeInterface()));
    setDefaultCategory(kCategory);
}

DownScaleNodesPlugin::~DownScaleNodesPlugin() {}
