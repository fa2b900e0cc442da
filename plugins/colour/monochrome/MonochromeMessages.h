#pragma once

#include "nodegraph/Node.h"

// Message names of the monochrome nodes, shared with the plug-in's descriptor table.
namespace MonochromeMessages {
extern const char* const kSetMonochromeWeightRed;    // double
extern const char* const kSetMonochromeWeightGreen;  // double
extern const char* const kSetMonochromeWeightBlue;   // double
extern const char* const kSetNormalizeCoeffSum;      // bool
} // namespace MonochromeMessages

// The parameters both monochrome nodes hold: the BT.709 luma weights and whether they are divided
// by their sum before use.
class MonochromeParameters {
public:
    enum Change { kNotMine, kUnchanged, kRedChanged, kGreenChanged, kBlueChanged, kNormalizeChanged };

    MonochromeParameters();

    // Takes the three weights (double) and "setNormalizeCoeffSum" (bool); a value of another type
    // throws the cast's exception with nothing changed.
    Change take(const NodeMessage& msg);

    double getRedWeight() const { return mRed; }
    double getGreenWeight() const { return mGreen; }
    double getBlueWeight() const { return mBlue; }
    bool getNormalize() const { return mNormalize; }

private:
    double mRed;
    double mGreen;
    double mBlue;
    bool mNormalize;
};
