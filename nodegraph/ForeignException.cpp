/*
 * Rethrows the exception being handled to sort it by type, so it must be called while a catch
 * handler is active.
 */
#include "nodegraph/ForeignException.h"

#include <exception>

ErrorValue currentExceptionAsError(const std::string& source) {
    try {
        throw;
    } catch (const ErrorValue& err) {
        return err;
    } catch (const std::exception& ex) {
        return ErrorValue("Exception in %s: %s", source.c_str(), ex.what());
    } catch (...) {
        return ErrorValue("Exception in %s: unknown exception", source.c_str());
    }
}
