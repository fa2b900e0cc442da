#pragma once

#include <mutex>

#include "foundation/ErrorValue.h"

class kelmoCtxThread;

// Hands out OpenGL contexts to context threads. Supplied by the host (on Linux,
// EglContextManager can serve); each operation runs on the thread that calls it.
class GlContextManager {
public:
    virtual ~GlContextManager();

    // Gives the thread a context of its own.
    virtual ErrorValue requestContext(kelmoCtxThread* thread) = 0;
    // Makes the thread's context current on the calling thread.
    virtual ErrorValue makeCurrent(kelmoCtxThread* thread) = 0;
    // Releases the thread's context.
    virtual ErrorValue releaseContext(kelmoCtxThread* thread) = 0;
};

// What GPU objects and context threads are given: the way to the host's context manager, read each
// time it is needed. The source and its manager outlive every object that refers to them.
class GlContextSource {
public:
    explicit GlContextSource(GlContextManager* manager = nullptr) : mManager(manager) {}
    virtual ~GlContextSource();

    GlContextManager* getContextManager() const { return mManager; }

private:
    GlContextManager* mManager;
};

// A thread body: run() calls work() until stop() is called. The object is created not running;
// whoever wants a thread calls init() and then run() on that thread.
class kelmoThread {
public:
    kelmoThread();
    kelmoThread(const kelmoThread&) = delete;
    kelmoThread& operator=(const kelmoThread&) = delete;
    virtual ~kelmoThread();

    virtual void init();
    virtual void run();
    virtual void work() = 0;
    // Ends the loop after the current work step; the flag is never cleared.
    virtual void stop();

    bool isStopped() const;

private:
    mutable std::mutex mMutex;
    bool mStop = false;
};

// A thread body that owns an OpenGL context: init() requests it, run() makes it current around
// the work loop and releases it afterwards. Without a source or manager both run without a context.
class kelmoCtxThread : public kelmoThread {
public:
    explicit kelmoCtxThread(GlContextSource* source);
    ~kelmoCtxThread() override;

    void init() override;
    void run() override;

    GlContextSource* getContextSource() const { return mSource; }

private:
    GlContextManager* manager() const;

    GlContextSource* mSource;
};
