#pragma once
// What the GPU nodes of the types "DownScale" and "DownScale32" share: the parameter model of the
// type (Settings), the two shader passes over an intermediate texture, and the order of process:
// disabled, pass-through, the base process, filter set and shaders regenerated after a message
// changed a parameter, then both passes. A node names how its model fills the filter set.

#include <utility>

#include "foundation/ErrorValue.h"
#include "gl/Texture.h"
#include "nodegraph/NodeGpuProc.h"
#include "plugins/scaling/MultiphaseFilterSet.h"
#include "plugins/scaling/downscale/DownScaleShader.h"

template <class Settings>
class DownScaleGpuNodeCommon : public NodeGpuProcMonadic, protected Settings {
public:
    ~DownScaleGpuNodeCommon() override;

    // The base init, then the filter set and shaders are due for regeneration.
    void init() override;
    // Errors are logged ("Process failed: %s") and thrown with "Processing failed in node %s." in
    // front.
    void process(NodePortOut* port, FrameInfo* frameInfo) override;
    // The model first; a changed parameter dirties the filter set and the out port, a name the model
    // does not know goes to the base.
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override;
    // Read only: the output is a texture of its own.
    DataAccessPolicy getDataAccessPolicy() override;

    const Settings& settings() const { return *this; }
    const kelmo::Texture& outputTexture() const { return mOutput; }
    const kelmo::Texture& intermediateTexture() const { return mIntermediate; }

protected:
    // settingsArgs after the id construct the model.
    template <class... SettingsArgs>
    DownScaleGpuNodeCommon(ElementIdHashedString id, GlContextSource* source, SettingsArgs&&... settingsArgs)
        : NodeGpuProcMonadic(id, source),
          Settings(id, std::forward<SettingsArgs>(settingsArgs)...),
          mOutput(source),
          mIntermediate(source),
          mPassesDirty(true),
          mHorizontal(source),
          mVertical(source)
    {
        setCanDisable(true);
        inPort().setDataAccessPolicy(getDataAccessPolicy());
    }

    // True: the input texture and metadata are handed on untouched.
    virtual bool passesThrough() const { return false; }
    // Fills the filter set that passFilterSet() returns from the model's parameters.
    virtual ErrorValue rebuildFilterSet() = 0;
    virtual const MultiphaseFilterSet& passFilterSet() const = 0;

private:
    kelmo::Texture mOutput;
    kelmo::Texture mIntermediate;
    bool mPassesDirty;
    DownScaleShader mHorizontal;
    DownScaleShader mVertical;
};

// Both instantiations are made in DownScaleGpuNodeCommon.cpp; the node headers declare them extern.
