#pragma once

#include <cstdint>
#include <vector>

#include "foundation/ElementIdHashedString.h"
#include "nodegraph/Node.h"

// Message names of the video curve node, shared with the plug-in's descriptor table.
namespace VideoCurveMessages {
extern const char* const kSetGamma;           // double, exponent of the power segment
extern const char* const kSetBlackGain;       // double, slope of the linear segment
extern const char* const kSetWhiteGain;       // double, scale of the power segment
extern const char* const kSetConvertToVideo;  // bool, true: linear to video, false: back
} // namespace VideoCurveMessages

// Parameters of "VideoCurve" and its 65536-entry table, rebuilt lazily by the node after a change.
class VideoCurveNodeBase {
public:
    explicit VideoCurveNodeBase(ElementIdHashedString id);
    virtual ~VideoCurveNodeBase();

    // Resets reply to handled and takes the four messages; a changed value sets the reply's dirty
    // flag and marks the table out of date. A gamma of exactly 1 is refused (code 2, "cannot process
    // message"): the curve's break point would be 0^infinity. Other names: code 1 with an empty
    // text; a value of another type: code 2.
    virtual void processMsg(NodeMsgResponse& reply, const NodeMessage& msg);

    double getGamma() const { return mGamma; }
    double getBlackGain() const { return mBlackGain; }
    double getWhiteGain() const { return mWhiteGain; }
    bool getConvertToVideo() const { return mConvertToVideo; }
    bool isTableOutOfDate() const { return mTableOutOfDate; }

protected:
    // Rebuilds the table when it is out of date.
    void updateTable();

    double mGamma;
    double mBlackGain;
    double mWhiteGain;
    bool mConvertToVideo;
    bool mTableOutOfDate;
    std::vector<std::uint16_t> mTable;
    ElementIdHashedString mNodeId;
};
