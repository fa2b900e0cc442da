#pragma once

#include <functional>

#include "nodegraph/Node.h"
#include "plugins/colour/monochrome/MonochromeKernel.h"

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

    // receiveMsg of both nodes: a reply that starts handled; a changed value is logged
    // ("<className> set new red weight %f" and so on; none for the flag), marks node dirty and sets
    // the reply's dirty flag; a value of another type is a code-2 reply; a message that is not
    // theirs is answered by base() (the node's base handler).
    NodeMsgResponse receive(Node& node, const char* className, const NodeMessage& msg,
                            const std::function<NodeMsgResponse()>& base);

    double getRedWeight() const { return mRed; }
    double getGreenWeight() const { return mGreen; }
    double getBlueWeight() const { return mBlue; }
    bool getNormalize() const { return mNormalize; }
    // The weights as applied (colour::effectiveMonochromeWeights): throws for a zero sum when
    // normalising.
    colour::MonochromeWeights effectiveWeights() const;

private:
    double mRed;
    double mGreen;
    double mBlue;
    bool mNormalize;
};
