#pragma once

#include "foundation/ElementIdHashedString.h"
#include "nodegraph/Node.h"

// Message names of the highlight desaturation nodes, shared with the plug-in's descriptor table.
namespace HighlightDesaturationMessages {
extern const char* const kSetDarkThreshold;  // double, luma 0 ... 1
extern const char* const kSetLowThreshold;   // double
extern const char* const kSetMidThreshold;   // double
extern const char* const kSetHighThreshold;  // double
} // namespace HighlightDesaturationMessages

// Parameters of the highlight desaturation nodes, shared by the CPU and the GPU node: four luma
// thresholds dark <= low <= mid <= high (0.0, 0.05, 0.85, 0.95) and the fixed BT.601 luma weights.
// The high threshold starts at 0.95, while the plug-in advertises "0.9" for the message: a node that
// never receives it keeps 0.95.
class HighlightDesaturationNodeBase {
public:
    explicit HighlightDesaturationNodeBase(ElementIdHashedString id);
    virtual ~HighlightDesaturationNodeBase();

    // Resets reply to handled and takes the four thresholds (double), in any order; a changed value
    // sets the reply's dirty flag. Any other message: code 1 with an empty text. A value of another
    // type: code 2, nothing changed.
    virtual void processMsg(NodeMsgResponse& reply, const NodeMessage& msg);

    double getDarkThreshold() const { return mDark; }
    double getLowThreshold() const { return mLow; }
    double getMidThreshold() const { return mMid; }
    double getHighThreshold() const { return mHigh; }
    double getRedWeight() const { return mRedWeight; }
    double getGreenWeight() const { return mGreenWeight; }
    double getBlueWeight() const { return mBlueWeight; }

    // Throws "thresholds (dark, low,mid,high) are not monotone" unless dark <= low <= mid <= high.
    void checkThresholds() const;

protected:
    double mDark;
    double mLow;
    double mMid;
    double mHigh;
    double mRedWeight;
    double mGreenWeight;
    double mBlueWeight;
    ElementIdHashedString mNodeId;
};
