#pragma once

#include <string>

// Loading and releasing the shared libraries that carry plug-ins. Failures leave a text for the
// calling thread that libraryErrorText() gives back, in the same form as the system's error texts.
namespace Vexa {
namespace Platform {

typedef void* LibraryHandle;

// Opens the library at the given path exactly as given, resolving all its symbols at once. A path
// without a '/' is searched on the loader's library path. Null on failure.
LibraryHandle loadLibrary(const std::string& path);

// Address of an exported function of a loaded library; null when there is none.
void* getLibraryFunction(LibraryHandle library, const char* name);

// Releases a library handle. Nonzero on success, 0 on failure (also for a null handle).
int freeLibrary(LibraryHandle library);

// "Failed with error %d: %s": the system error code at the calling thread's last failure of the
// functions above (0 when the loader set none) and the loader's text of that failure.
std::string libraryErrorText();

}  // namespace Platform
}  // namespace Vexa
