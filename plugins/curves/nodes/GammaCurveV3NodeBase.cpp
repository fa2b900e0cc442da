/*
 * Holds the video gamma parameters and rebuilds the table on demand. Messages change fields and
 * set dirty; generateLut later passes the fields to the generator and clears the flag, so several
 * changes between two calls cost one rebuild.
 */
#include "plugins/curves/nodes/GammaCurveV3NodeBase.h"

#include "foundation/ErrorValue.h"
#include "plugins/curves/nodes/CurveNodeMessages.h"
#include "plugins/curves/nodes/CurveParameterDefinitions.h"

namespace defs = CurveParameterDefinitions;

// Starting with dirty set makes the first generateLut build a table without any message. The
// literal 65535 repeats the published maxValue default and must be kept equal to it.
GammaCurveV3NodeBase::GammaCurveV3NodeBase(ElementIdHashedString id)
    : generator(), maxValue(65535), power(0.0), offset(0.0), dirty(true), nodeId(id) {
    ErrorValue result;
    defs::colorSpace().getString(result, &colorSpace);
    defs::power().getDouble(result, &power);
    defs::offset().getDouble(result, &offset);
}

GammaCurveV3NodeBase::~GammaCurveV3NodeBase() {}

NodeMsgResponse GammaCurveV3NodeBase::processMsg(NodeMsgResponse& reply, const NodeMessage& msg) {
    return CurveNodeMessages::handle(nodeId, reply, msg, [this](CurveNodeMessages::Taker& t) {
        // The chain stops at the first matching name. Types must match exactly: "power" as int 2
        // is refused, as double 2.0 it is taken.
        return t.take("colorSpace", colorSpace, {&dirty}, [](const std::string& c) { CurveNodeMessages::checkPreset(c, {"ITU709", "P3", "free"}); }) ||
               t.take("maxValue", maxValue, {&dirty}) ||
               t.take("power", power, {&dirty}) ||
               t.take("offset", offset, {&dirty});
    });
}

bool GammaCurveV3NodeBase::generateLut() {
    if (!dirty) return false;
    CurveNodeMessages::logDebug("GammaCurveV3NodeBase::generateLut: Using custom parameters");
    // Under a named colour space power and offset are not used, though changing them still
    // triggers a rebuild; they take effect once "free" is selected.
    if (colorSpace != "free")
        generator.setColorSpace(colorSpace, static_cast<unsigned>(maxValue));
    else
        generator.setParameters(power, offset, static_cast<unsigned>(maxValue));
    generator.generate();
    // Cleared only after generate has returned, so a throw leaves the rebuild pending for the next
    // call.
    dirty = false;
    return true;
}
