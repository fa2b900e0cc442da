/*
 * Creates headless OpenGL contexts on one process-wide EGL display and tracks them per context
 * thread. The first request opens the display, picks a config and makes a root context; each
 * thread's context is then created sharing with that root, made current on demand and destroyed on
 * release. The public operations hold the manager's mutex throughout, and the display and GLEW
 * mutexes are only taken inside it, so the lock order is fixed. EGL's bound API is per-thread
 * state, which is why operations bind OpenGL again before creating, binding or destroying
 * contexts.
 */
#include "gl/EglContextManager.h"

// No X11 types through eglplatform.h: only the surfaceless platform is used.
#ifndef EGL_NO_X11
#define EGL_NO_X11
#endif
#include "gl/GlHeaders.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>
#include <map>
#include <mutex>

#include "gl/GlLoader.h"

namespace {

// eglGetPlatformDisplay hands every caller in the process the same display, the host's own EGL
// code included, and eglTerminate would end it for all of them. So the display is initialised once
// and stays open for the life of the process; managers only make and destroy their contexts.
std::mutex gDisplayMutex;
EGLDisplay gDisplay = EGL_NO_DISPLAY;

// GLEW's entry points are process-wide: loaded once, with the first current context.
std::mutex gGlewMutex;
bool gGlewLoaded = false;

std::string eglErrorText(EGLint err) {
    switch (err) {
    case EGL_SUCCESS: return "EGL_SUCCESS";
    case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
    case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
    case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
    case EGL_BAD_CURRENT_SURFACE: return "EGL_BAD_CURRENT_SURFACE";
    case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
    case EGL_BAD_SURFACE: return "EGL_BAD_SURFACE";
    case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
    case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
    case EGL_BAD_NATIVE_PIXMAP: return "EGL_BAD_NATIVE_PIXMAP";
    case EGL_BAD_NATIVE_WINDOW: return "EGL_BAD_NATIVE_WINDOW";
    case EGL_CONTEXT_LOST: return "EGL_CONTEXT_LOST";
    default: return "EGL error " + std::to_string(err);
    }
}

// eglGetError() reports on the calling thread's latest EGL call and resets the code, so this must
// run directly after the call that failed, with no other EGL call between.
ErrorValue eglFailure(const char* what) {
    return ErrorValue("%s failed (%s).", what, eglErrorText(eglGetError()).c_str());
}

// Matches whole names in a space-separated list, since a plain substring search would also accept
// a longer name. Looking for "EGL_KHR_image" in "EGL_KHR_image_base EGL_KHR_image", the match at 0
// is followed by '_' and rejected; the search resumes behind it and accepts the match at 19, which
// has a space before it and the terminator after it. A null list counts as empty.
bool hasExtension(const char* list, const char* name) {
    if (list == nullptr) {
        return false;
    }
    const std::size_t n = std::strlen(name);
    for (const char* p = std::strstr(list, name); p != nullptr; p = std::strstr(p + n, name)) {
        const bool startOk = p == list || p[-1] == ' ';
        const bool endOk = p[n] == '\0' || p[n] == ' ';
        if (startOk && endOk) {
            return true;
        }
    }
    return false;
}

ErrorValue acquireDisplay(EGLDisplay& display) {
    std::lock_guard<std::mutex> lock(gDisplayMutex);
    if (gDisplay == EGL_NO_DISPLAY) {
        // Asking without a display yields the client extensions, which can be read before any
        // display exists. EGL returns null when it does not support that query, and this then ends
        // in the error below.
        const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
            return ErrorValue("EGL offers no surfaceless platform (EGL_MESA_platform_surfaceless).");
        }
        EGLDisplay d = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d == EGL_NO_DISPLAY) {
            return eglFailure("eglGetPlatformDisplay");
        }
        EGLint major = 0;
        EGLint minor = 0;
        if (!eglInitialize(d, &major, &minor)) {
            return eglFailure("eglInitialize");
        }
        // Stored only after eglInitialize succeeded, so a failed attempt leaves the global empty
        // and the next call tries again from the start.
        gDisplay = d;
    }
    display = gDisplay;
    return ErrorValue();
}

} // namespace

// State behind one manager, guarded by its mutex; the member functions do not lock and rely on the
// caller holding it. While open is true, display, config and root are usable. The map owns the
// contexts, keyed by the thread object's address, with at most one per thread.
struct EglContextManager::Impl {
    mutable std::mutex mutex;
    bool open = false;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLContext root = EGL_NO_CONTEXT;
    std::map<kelmoCtxThread*, EGLContext> contexts;

    ErrorValue openLocked();
    // Passing EGL_NO_CONTEXT starts a new share group, as for the root; passing the root joins its
    // group. The compatibility profile is needed because the frame buffer code uses the matrix
    // stacks and glPushAttrib, which a core profile lacks.
    EGLContext newContext(EGLContext share) const {
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     3,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                     EGL_NONE};
        return eglCreateContext(display, config, share, attributes);
    }
    void destroy(EGLContext context) const {
        // EGL only marks a current context for deletion, so it is detached from this thread first
        // to make the destruction take effect. The query answers for the bound API, hence OpenGL
        // must be bound before this is called.
        if (eglGetCurrentContext() == context) {
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        eglDestroyContext(display, context);
    }
};

ErrorValue EglContextManager::Impl::openLocked() {
    if (open) {
        return ErrorValue();
    }
    ErrorValue err = acquireDisplay(display);
    if (err.isError()) {
        return err.prependMsg("Could not open an EGL display.");
    }
    try {
        if (!eglBindAPI(EGL_OPENGL_API)) {
            throw eglFailure("eglBindAPI(EGL_OPENGL_API)");
        }
        // The default surface type (window) matches nothing on the surfaceless platform.
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                           EGL_RED_SIZE,     8,               EGL_GREEN_SIZE,      8,
                                           EGL_BLUE_SIZE,    8,               EGL_ALPHA_SIZE,      8,
                                           EGL_NONE};
        EGLint count = 0;
        // eglChooseConfig also succeeds when nothing matches, so the count has to be tested too.
        // In that case the message reads EGL_SUCCESS, which here means that no config fits.
        if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
            throw eglFailure("eglChooseConfig");
        }
        root = newContext(EGL_NO_CONTEXT);
        if (root == EGL_NO_CONTEXT) {
            throw eglFailure("eglCreateContext (OpenGL compatibility profile)");
        }
    } catch (ErrorValue& e) {
        // With open still false, a later open() or request repeats the whole setup. The
        // process-wide display stays initialised and is simply fetched again.
        display = EGL_NO_DISPLAY;
        return e.prependMsg("Could not set up OpenGL on EGL.");
    }
    open = true;
    return ErrorValue();
}

EglContextManager::EglContextManager() : mImpl(new Impl) {}

EglContextManager::~EglContextManager() {
    std::lock_guard<std::mutex> lock(mImpl->mutex);
    if (!mImpl->open) {
        return;
    }
    // The destructor may run on a thread that has not used this manager before, so the API is
    // bound here for the current-context checks in destroy().
    eglBindAPI(EGL_OPENGL_API);
    for (auto& entry : mImpl->contexts) {
        mImpl->destroy(entry.second);
    }
    mImpl->contexts.clear();
    mImpl->destroy(mImpl->root);
    mImpl->root = EGL_NO_CONTEXT;
}

ErrorValue EglContextManager::open() {
    std::lock_guard<std::mutex> lock(mImpl->mutex);
    return mImpl->openLocked();
}

bool EglContextManager::isOpen() const {
    std::lock_guard<std::mutex> lock(mImpl->mutex);
    return mImpl->open;
}

// A thread that already holds a context gets a success and keeps the one it has. The root is never
// handed out: it keeps the share group alive, so shared GL objects outlast the release of the
// thread contexts.
ErrorValue EglContextManager::requestContext(kelmoCtxThread* thread) {
    std::lock_guard<std::mutex> lock(mImpl->mutex);
    ErrorValue result;
    if (thread == nullptr) {
        result = ErrorValue("No context thread was given.");
    } else if (mImpl->contexts.count(thread) == 0) {
        result = mImpl->openLocked();
        if (!result.isError()) {
            eglBindAPI(EGL_OPENGL_API);
            const EGLContext context = mImpl->newContext(mImpl->root);
            if (context == EGL_NO_CONTEXT) {
                result = eglFailure("eglCreateContext (shared OpenGL compatibility profile)");
            } else {
                mImpl->contexts[thread] = context;
            }
        }
    }
    return result.prependMsg("Could not create an OpenGL context.");
}

ErrorValue EglContextManager::makeCurrent(kelmoCtxThread* thread) {
    std::lock_guard<std::mutex> lock(mImpl->mutex);
    ErrorValue result;
    const auto found = mImpl->contexts.find(thread);
    if (found == mImpl->contexts.end()) {
        result = ErrorValue("No OpenGL context was requested for this thread.");
    } else {
        eglBindAPI(EGL_OPENGL_API);
        // No surface is bound, so there is no default frame buffer to draw into; rendering has to
        // target a frame buffer object.
        if (!eglMakeCurrent(mImpl->display, EGL_NO_SURFACE, EGL_NO_SURFACE, found->second)) {
            result = eglFailure("eglMakeCurrent");
        } else {
            // GLEW can look up entry points only with a context current, so this follows the
            // successful eglMakeCurrent. A failed load leaves the flag false and the next
            // makeCurrent() tries again.
            std::lock_guard<std::mutex> glewLock(gGlewMutex);
            if (!gGlewLoaded) {
                result = kelmo::initGlew();
                gGlewLoaded = !result.isError();
            }
        }
    }
    return result.prependMsg("Could not make the OpenGL context current.");
}

// A thread without a context is no error, so releasing twice or without a request does nothing.
ErrorValue EglContextManager::releaseContext(kelmoCtxThread* thread) {
    std::lock_guard<std::mutex> lock(mImpl->mutex);
    const auto found = mImpl->contexts.find(thread);
    if (found != mImpl->contexts.end()) {
        eglBindAPI(EGL_OPENGL_API);
        // A context current on another thread is destroyed by EGL once it is no longer current.
        mImpl->destroy(found->second);
        mImpl->contexts.erase(found);
    }
    return ErrorValue();
}

bool EglContextManager::hasContext(kelmoCtxThread* thread) const {
    std::lock_guard<std::mutex> lock(mImpl->mutex);
    return mImpl->contexts.count(thread) != 0;
}

// The context stays in the map and can be made current again. A manager that is not open, or a
// thread with nothing current, gives a success without touching EGL.
ErrorValue EglContextManager::doneCurrent() {
    std::lock_guard<std::mutex> lock(mImpl->mutex);
    if (mImpl->open && eglGetCurrentContext() != EGL_NO_CONTEXT &&
        !eglMakeCurrent(mImpl->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT)) {
        return eglFailure("eglMakeCurrent (no context)");
    }
    return ErrorValue();
}
