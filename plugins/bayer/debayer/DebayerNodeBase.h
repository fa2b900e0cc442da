#pragma once
// Parameter model shared by the CPU and GPU debayer nodes: the debayer method, chosen by name with the
// message "DebayerMethod" from a fixed table of fifteen methods.

#include <string>

#include "foundation/ElementIdHashedString.h"
#include "foundation/ErrorValue.h"
#include "nodegraph/Node.h"

namespace kelmo {
class Texture;
}

class DebayerNodeBase {
public:
    enum Method : int {
        MethodK30 = 0,
        MethodNearestRel = 1,
        MethodNearestRelFast = 2,
        MethodNearestRel12BitOrig = 3,
        MethodBilinear = 4,
        MethodSeparate = 5,
        MethodAmc1A = 6,
        MethodAmc1B = 7,
        MethodAmcMix1A = 8,
        MethodAmcMix1B = 9,
        MethodAmcMix1C = 10,
        MethodAmcSharp = 11,
        MethodAmcHw = 12,
        MethodHighSpeedA = 13,
        MethodVerySimple = 14
    };
    static const int kNumMethods = 15;

    explicit DebayerNodeBase(ElementIdHashedString id);
    virtual ~DebayerNodeBase();

    // Resets the reply to handled and takes "DebayerMethod" (string, exact name); a changed method sets
    // the reply's dirty flag. Any other name: code 1 with the unknown-message text. An unknown method
    // name or a value of another type gives code 2; the method stays as it was.
    void processMsg(const NodeMessage& msg, NodeMsgResponse& reply);

    int getMethod() const { return mMethod; }

    // The method's name by number; null outside 0 .. 14.
    static const char* methodName(int method);
    // The number of an exact method name, -1 for an unknown one.
    static int methodNumber(const std::string& name);

protected:
    ElementIdHashedString mNodeId;
    int mMethod;
};

// GPU-compute forms of methods 1 and 4, which this build does not have: both return an error value
// and touch neither texture.
ErrorValue DebayerNearestRelCuda(ErrorValue& result, kelmo::Texture& output, kelmo::Texture& input);
ErrorValue DebayerBilinearCuda(ErrorValue& result, kelmo::Texture& output, kelmo::Texture& input);
