/*
 * Runs a work loop until a mutex-guarded flag ends it; the context variant requests a GL context
 * in init() and brackets the loop in run() with making it current and releasing it.
 */
#include "gl/CtxThread.h"

GlContextManager::~GlContextManager() = default;

GlContextSource::~GlContextSource() = default;

kelmoThread::kelmoThread() = default;

kelmoThread::~kelmoThread() = default;

void kelmoThread::init() {}

void kelmoThread::run() {
    // The lock is held only while the flag is read, so work() runs unlocked and may itself call
    // stop(). A stop() before run() means work() is never called.
    while (!isStopped()) {
        work();
    }
}

void kelmoThread::stop() {
    std::lock_guard<std::mutex> lock(mMutex);
    mStop = true;
}

bool kelmoThread::isStopped() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mStop;
}

kelmoCtxThread::kelmoCtxThread(GlContextSource* source) : mSource(source) {}

kelmoCtxThread::~kelmoCtxThread() = default;

GlContextManager* kelmoCtxThread::manager() const {
    return mSource != nullptr ? mSource->getContextManager() : nullptr;
}

void kelmoCtxThread::init() {
    if (GlContextManager* m = manager()) {
        m->requestContext(this);
    }
}

void kelmoCtxThread::run() {
    GlContextManager* m = manager();
    if (m != nullptr) {
        m->makeCurrent(this);
    }
    kelmoThread::run();
    // Read again: the source may hand out another manager by now.
    m = manager();
    if (m != nullptr) {
        m->releaseContext(this);
    }
}
