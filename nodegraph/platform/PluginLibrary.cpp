#include "nodegraph/platform/PluginLibrary.h"

#include <cerrno>
#include <cstdio>

#include <dlfcn.h>

namespace Vexa {
namespace Platform {

namespace {

struct LibraryError {
    int code = 0;
    std::string text;
};

// dlerror() is consumed by reading it; keep the text of each thread's last failure until asked.
thread_local LibraryError tLastError;

void recordFailure(int code, const char* fallback) {
    const char* text = dlerror();
    tLastError.code = code;
    tLastError.text = text != nullptr ? text : fallback;
    if (tLastError.text.size() > 1023) {
        tLastError.text.resize(1023);
    }
}

}  // namespace

LibraryHandle loadLibrary(const std::string& path) {
    dlerror();
    errno = 0;
    // RTLD_LOCAL: a plug-in's symbols stay its own and cannot replace those of the engine or of
    // another plug-in.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        recordFailure(errno, "cannot open library");
    }
    return handle;
}

void* getLibraryFunction(LibraryHandle library, const char* name) {
    if (library == nullptr || name == nullptr) {
        tLastError.code = EINVAL;
        tLastError.text = "no library or no function name";
        return nullptr;
    }
    dlerror();
    errno = 0;
    void* address = dlsym(library, name);
    if (address == nullptr) {
        recordFailure(errno, "function not found");
    }
    return address;
}

int freeLibrary(LibraryHandle library) {
    if (library == nullptr) {
        tLastError.code = EINVAL;
        tLastError.text = "no library handle";
        return 0;
    }
    dlerror();
    errno = 0;
    if (dlclose(library) != 0) {
        recordFailure(errno, "cannot release library");
        return 0;
    }
    return 1;
}

std::string libraryErrorText() {
    char buffer[1200];
    std::snprintf(buffer, sizeof(buffer), "Failed with error %d: %s", tLastError.code, tLastError.text.c_str());
    return buffer;
}

}  // namespace Platform
}  // namespace Vexa
