#pragma once

#include <memory>
#include <string>

#include "foundation/ErrorValue.h"
#include "gl/CtxThread.h"

// A context manager for hosts without a window system: headless OpenGL contexts on EGL's
// surfaceless platform (Mesa), compatibility profile. Every context it hands out shares its GL
// objects with the others of the same manager, so a texture made on one context thread can be
// used on another. A context may be made current on any thread, but on one thread at a time.
class EglContextManager : public GlContextManager {
public:
    EglContextManager();
    EglContextManager(const EglContextManager&) = delete;
    EglContextManager& operator=(const EglContextManager&) = delete;
    // Destroys every context still held; one that is current on the calling thread is released
    // from it first.
    ~EglContextManager() override;

    // Opens the display and makes the context all others share with. Called by the first
    // request when not called before; a failure (no EGL display, no driver) says why.
    ErrorValue open();
    bool isOpen() const;

    ErrorValue requestContext(kelmoCtxThread* thread) override;
    // Also loads the GL entry points (GLEW) the first time a context is made current.
    ErrorValue makeCurrent(kelmoCtxThread* thread) override;
    // Makes nothing current when the thread's context is current here, and destroys it.
    ErrorValue releaseContext(kelmoCtxThread* thread) override;

    bool hasContext(kelmoCtxThread* thread) const;
    // Makes no context current on the calling thread.
    ErrorValue doneCurrent();

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};
