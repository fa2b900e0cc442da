#include "nodegraph/PluginTableLuts.h"

namespace {

// The prefix held by the value; false when the value holds no text.
bool prefixOf(const boost::any& value, std::string& prefix) {
    if (const std::string* text = boost::any_cast<std::string>(&value)) {
        prefix = *text;
        return true;
    }
    const char* text = nullptr;
    if (const char* const* held = boost::any_cast<const char*>(&value)) {
        text = *held;
    } else if (char* const* held = boost::any_cast<char*>(&value)) {
        text = *held;
    } else {
        return false;
    }
    prefix = text != nullptr ? text : "";
    return true;
}

}  // namespace

ErrorValue configureTableLuts(const std::string& attribute, boost::any value,
                              const std::vector<CurveTableWriter>& writers) {
    if (attribute != "TableLuts") {
        return ErrorValue("unkown attribute '%s'", attribute.c_str());
    }
    std::string prefix;
    if (!prefixOf(value, prefix)) {
        return ErrorValue("value of attribute '%s' is not a text (%s)", attribute.c_str(), value.type().name());
    }
    if (prefix.empty()) {
        return ErrorValue();
    }
    try {
        for (const CurveTableWriter& writer : writers) {
            if (!writer) {
                continue;
            }
            ErrorValue result = writer(prefix);
            if (result.isError()) {
                return result;
            }
        }
    } catch (const ErrorValue& thrown) {
        return thrown;
    }
    return ErrorValue();
}
