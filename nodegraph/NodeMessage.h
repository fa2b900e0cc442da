#pragma once

#include <string>
#include <utility>

#include <boost/any.hpp>

// A node message: a name (by convention beginning with "set", e.g. "setGamma") and its value.
typedef std::pair<std::string, boost::any> NodeMessage;

// Value type codes of message descriptors and graph-description parameters.
enum MessageValueType : int {
    MsgValueInt = 0,
    MsgValueDouble = 1,
    MsgValueBool = 2,
    MsgValueString = 3,
    MsgValueLumalu = 4,
    MsgValueLut16Int = 5,
    MsgValueCustom = 100
};

// "int", "double", "bool", "string", "lumalu", "lut16int", "custom"; "unknown" for any other code.
std::string messageTypeToString(int code);
