/*
 * Keeps the nine coefficients and the data offset of a colour matrix node and changes them by
 * message. processMsg resets the reply and runs takeMatrixMessage inside guardMessage; derived
 * models call the same helper once their own names have not matched. The matrix-changed flag
 * starts true and nothing here clears it: that is left to whoever builds something from the
 * matrix.
 */
#include "plugins/colour/colormatrix/ColorMatrixNodeBase.h"

#include <boost/any.hpp>

#include "foundation/MemoryManager.h"
#include "nodegraph/NodeMsgHandlers.h"

namespace ColorMatrixMessages {
const char* const kSetCoefficient[9] = {"set00", "set01", "set02", "set10", "set11",
                                        "set12", "set20", "set21", "set22"};
const char* const kSetImageDataOffsetValue = "setImageDataOffsetValue";
} // namespace ColorMatrixMessages

ColorMatrixNodeBase::ColorMatrixNodeBase(ElementIdHashedString id)
    : mMatrix(3, 3, Orvik::ImgAlignment(64, 16, 0, 8, 1), Vexa::Memory::StandardMemAllocator()),
      mMatrixChanged(true), mDataOffset(0), mNodeId(id) {
    mMatrix.fill(0.0);
    for (int i = 0; i < 3; ++i)
        mMatrix(i, i) = 1.0;
}

ColorMatrixNodeBase::~ColorMatrixNodeBase() {}

bool ColorMatrixNodeBase::isIdentity() const {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (mMatrix(r, c) != (r == c ? 1.0 : 0.0))
                return false;
    return true;
}

bool ColorMatrixNodeBase::takeMatrixMessage(NodeMsgResponse& reply, const NodeMessage& msg) {
    for (int i = 0; i < 9; ++i) {
        if (msg.first != ColorMatrixMessages::kSetCoefficient[i])
            continue;
        // any_cast throws for any other held type, an int included, before the matrix is touched.
        const double value = boost::any_cast<double>(msg.second);
        // For example "set12" is index 5: row 5 / 3 = 1, column 5 % 3 = 2.
        double& stored = mMatrix(i / 3, i % 3);
        if (value != stored) {
            stored = value;
            mMatrixChanged = true;
            reply.setDataChanged(true);
        }
        return true;
    }
    if (msg.first == ColorMatrixMessages::kSetImageDataOffsetValue) {
        const int value = boost::any_cast<int>(msg.second);
        if (value != mDataOffset) {
            // mMatrixChanged is left alone, since the offset reaches the GPU program as a uniform
            // and not through its source.
            mDataOffset = value;
            reply.setDataChanged(true);
        }
        return true;
    }
    return false;
}

void ColorMatrixNodeBase::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    reply = NodeMsgResponse();
    reply.set(Node::MsgHandled);
    NodeMsgHandlers::guardMessage(reply, mNodeId, msg, [&]() {
        if (!takeMatrixMessage(reply, msg))
            reply.set(Node::MsgUnknown);
    });
}
