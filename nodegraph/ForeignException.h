#pragma once
// Plug-in code (nodes, their plug-ins, data sources) may throw anything. The engine's own failures
// travel as ErrorValue, so every call into plug-in code ends in a handler that turns any other
// exception into an ErrorValue naming the code it came from.

#include <string>

#include "foundation/ErrorValue.h"

// For use inside a catch handler: the exception being handled as an error value. An ErrorValue is
// returned as it is; a standard exception becomes "Exception in <source>: <what()>", anything else
// "Exception in <source>: unknown exception". source names the node or plug-in, e.g.
// "node ElementID(Pass:p)".
ErrorValue currentExceptionAsError(const std::string& source);

// Runs call() and throws whatever it throws as an ErrorValue (see above). For calls whose callers
// already handle a thrown ErrorValue.
template <typename Call>
auto callForeign(const std::string& source, Call&& call) -> decltype(call()) {
    try {
        return call();
    } catch (...) {
        throw currentExceptionAsError(source);
    }
}

// callForeign for a call into a node (anything with getId()), named "node <id>"; the name is made only
// when the call throws, so that port lookups on the graph's walks stay cheap.
template <typename NodeType, typename Call>
auto callNode(const NodeType* node, Call&& call) -> decltype(call()) {
    try {
        return call();
    } catch (...) {
        throw currentExceptionAsError("node " + node->getId().toString());
    }
}
