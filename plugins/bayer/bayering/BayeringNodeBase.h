#pragma once
// Parameter model of the "Bayering" nodes: the pattern text as received ("Pattern"; "rggb" before the
// first message) and the gains and offsets of the two green photosites ("R-G Gain", "R-G Offset",
// "B-G Gain", "B-G Offset"), which only the GPU node applies.

#include <string>

#include "foundation/ElementIdHashedString.h"
#include "nodegraph/Node.h"

class BayeringNodeBase {
public:
    explicit BayeringNodeBase(ElementIdHashedString id);
    virtual ~BayeringNodeBase();

    // Resets the reply; a value that differs from the stored one is stored and sets the reply's dirty
    // flag and the changed flag. Other names: code 1 without text. Errors give code 2.
    virtual void processMsg(NodeMsgResponse& reply, const NodeMessage& msg);

    const std::string& getRawPattern() const { return mPattern; }
    double getRGGain() const { return mRGGain; }
    int getRGOffset() const { return mRGOffset; }
    double getBGGain() const { return mBGGain; }
    int getBGOffset() const { return mBGOffset; }

protected:
    bool mChanged;
    std::string mPattern;
    double mRGGain;
    int mRGOffset;
    double mBGGain;
    int mBGOffset;
    ElementIdHashedString mNodeId;
};
