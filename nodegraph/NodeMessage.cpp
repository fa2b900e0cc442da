/*
 * Turns the value type codes of messages into short words for texts; a code outside the enum also
 * gives a word, not an error.
 */
#include "nodegraph/NodeMessage.h"

std::string messageTypeToString(int code) {
    switch (code) {
    case MsgValueInt:
        return "int";
    case MsgValueDouble:
        return "double";
    case MsgValueBool:
        return "bool";
    case MsgValueString:
        return "string";
    case MsgValueLumalu:
        return "lumalu";
    case MsgValueLut16Int:
        return "lut16int";
    case MsgValueCustom:
        return "custom";
    default:
        return "unknown";
    }
}
