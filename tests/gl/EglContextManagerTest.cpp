/*
 * Runs EglContextManager against real contexts: making one current and releasing it, sharing
 * objects between two contexts, refusing misuse, and driving a whole context thread. Contexts are
 * requested on the test's main thread, while makeCurrent and its matching release happen on the
 * worker, because an EGL context is current per thread. Workers hand their results back through
 * captured locals, which are checked after the join, so the join orders those reads after the
 * writes.
 */
#include "gl/EglContextManager.h"

#include <gtest/gtest.h>

#include <EGL/egl.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cstring>
#include <thread>
#include <vector>

#include "gl/GlHeaders.h"
#include "gl/PixelTransfer.h"
#include "gl/Texture.h"
#include "gl/support/GlTestContext.h"

namespace {

using kelmotest::TestCtxThread;

// Two threads meet here; reusable.
class Rendezvous {
public:
    // The first caller notes the round and sleeps until it changes; the second resets the count,
    // advances the round and wakes it. From round 0: the first makes mArrived 1 and waits, the
    // second makes it 2, then sets it to 0 and mRound to 1. Waiting on the round and not on the
    // count ignores spurious wakeups, and it lets the next meeting begin before the sleeper has
    // woken.
    void arrive_and_wait() {
        std::unique_lock<std::mutex> lock(mMutex);
        const int round = mRound;
        if (++mArrived == 2) {
            mArrived = 0;
            ++mRound;
            mCv.notify_all();
        } else {
            mCv.wait(lock, [&] { return mRound != round; });
        }
    }

private:
    std::mutex mMutex;
    std::condition_variable mCv;
    int mArrived = 0;
    int mRound = 0;
};

// The main thread keeps the suite's context; every case here works on threads of its own.
class KelmoEglContextManager : public ::testing::Test {
protected:
    void SetUp() override { KELMO_REQUIRE_GL(); }
};

TEST_F(KelmoEglContextManager, GivesACompatibilityContextOnAnyThread) {
    EglContextManager manager;
    GlContextSource source(&manager);
    TestCtxThread owner(&source);
    ASSERT_FALSE(manager.requestContext(&owner).isError());
    EXPECT_TRUE(manager.isOpen());
    EXPECT_TRUE(manager.hasContext(&owner));
    std::string version;
    bool legacy = false;
    std::thread([&] {
        const ErrorValue err = manager.makeCurrent(&owner);
        // A fatal failure returns from this lambda only, so the checks after the join still run;
        // version is then empty and legacy false, and both of those checks fail too.
        ASSERT_FALSE(err.isError()) << err.getMsg();
        version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        // Fixed-function calls of the compatibility profile are there.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One query covers both calls above, since GL keeps an error pending until it is read.
        legacy = glGetError() == GL_NO_ERROR;
        EXPECT_FALSE(manager.releaseContext(&owner).isError());
        EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT) << "the released context stayed current";
    }).join();
    EXPECT_NE(version.find("Compatibility"), std::string::npos) << version;
    EXPECT_TRUE(legacy);
    // Releasing drops the owner from the manager as well as from the thread.
    EXPECT_FALSE(manager.hasContext(&owner));
}

TEST_F(KelmoEglContextManager, ContextsOfOneManagerShareObjectsAndRunAtOnce) {
    EglContextManager manager;
    GlContextSource source(&manager);
    TestCtxThread producer(&source);
    TestCtxThread consumer(&source);
    ASSERT_FALSE(manager.requestContext(&producer).isError());
    ASSERT_FALSE(manager.requestContext(&consumer).isError());
    // Carries the texture name between the threads. GL never generates 0 as a texture name, so 0
    // means that nothing was made.
    std::atomic<GLuint> name{0};
    std::vector<std::uint16_t> readBack;
    Rendezvous sync;
    // Each thread always reaches both meeting points, whatever fails, so a failure cannot hang.
    std::thread a([&] {
        const bool current = !manager.makeCurrent(&producer).isError();
        EXPECT_TRUE(current);
        {
            // The texture lives in an inner block so that its destructor runs before
            // releaseContext, while the producer's context is still current.
            kelmo::Texture t(&source);
            if (current) {
                const std::uint16_t data[3] = {7, 700, 7000};
                EXPECT_FALSE(t.create(3, 1, 1, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
                                      GL_CLAMP_TO_EDGE)
                                 .isError());
                EXPECT_FALSE(t.setData(data).isError());
                // Another context can count on seeing the upload only once it has completed, so
                // the commands are finished before the name is published.
                glFinish();
                name = t.getId();
            }
            sync.arrive_and_wait(); // both contexts are current now
            sync.arrive_and_wait(); // the consumer has read the texture
        }
        manager.releaseContext(&producer);
    });
    std::thread b([&] {
        const bool current = !manager.makeCurrent(&consumer).isError();
        EXPECT_TRUE(current);
        sync.arrive_and_wait();
        // The producer stored the name before the first meeting, so its value is settled here.
        if (current && name != 0) {
            // The consumer reads the producer's texture through its own context.
            EXPECT_TRUE(glIsTexture(name));
            std::uint16_t got[3] = {0, 0, 0};
            glBindTexture(GL_TEXTURE_RECTANGLE_ARB, name);
            // A row of three 16-bit values is 6 bytes, which is no multiple of GL's default pack
            // alignment of 4.
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glGetTexImage(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RED, GL_UNSIGNED_SHORT, got);
            glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
            // Without this step readBack stays empty, and the comparison after the joins fails.
            readBack.assign(got, got + 3);
        }
        sync.arrive_and_wait();
        manager.releaseContext(&consumer);
    });
    a.join();
    b.join();
    EXPECT_EQ(readBack, (std::vector<std::uint16_t>{7, 700, 7000}));
}

TEST_F(KelmoEglContextManager, ReportsMisuse) {
    EglContextManager manager;
    // Serves only as the owner handed to the manager; its body is never run, so it gets no context
    // source.
    TestCtxThread stranger(nullptr);
    // Messages are nested: the failed operation comes first, then its cause on a line of its own
    // after a dash.
    EXPECT_EQ(manager.makeCurrent(&stranger).getMsg(),
              "Could not make the OpenGL context current.\n  - No OpenGL context was requested for this thread.");
    EXPECT_EQ(manager.requestContext(nullptr).getMsg(),
              "Could not create an OpenGL context.\n  - No context thread was given.");
    EXPECT_FALSE(manager.releaseContext(&stranger).isError()) << "releasing nothing is harmless";
    ASSERT_FALSE(manager.requestContext(&stranger).isError());
    ASSERT_FALSE(manager.requestContext(&stranger).isError()) << "a second request keeps the context";
    EXPECT_TRUE(manager.hasContext(&stranger));
}

// A context thread body that uploads and reads back one texture in its single work step.
class RoundTripThread : public kelmoCtxThread {
public:
    using kelmoCtxThread::kelmoCtxThread;
    std::vector<std::uint16_t> result;
    void work() override {
        kelmo::Texture t(getContextSource());
        const std::uint16_t data[6] = {1, 2, 3, 65535, 0, 4242};
        if (!t.create(1, 2, 3, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE)
                 .isError() &&
            !t.setData(data).isError()) {
            void* mapped = nullptr;
            if (!kelmoPixelTransfer::map(t, &mapped, kelmoPixelTransfer::READ).isError()) {
                // The mapped pointer ends with unmap, so the six values (1 x 2 pixels of 3
                // channels) are copied out first.
                result.assign(static_cast<const std::uint16_t*>(mapped), static_cast<const std::uint16_t*>(mapped) + 6);
                kelmoPixelTransfer::unmap(t, kelmoPixelTransfer::READ);
            }
        }
        // Reached on the failing paths too; result then stays empty and the test's comparison
        // reports it.
        stop();
    }
};

TEST_F(KelmoEglContextManager, AContextThreadRunsItsWorkWithItsContext) {
    EglContextManager manager;
    GlContextSource source(&manager);
    RoundTripThread body(&source);
    // The context is already there after init, before run starts on its thread.
    body.init();
    EXPECT_TRUE(manager.hasContext(&body));
    std::thread([&] { body.run(); }).join();
    EXPECT_EQ(body.result, (std::vector<std::uint16_t>{1, 2, 3, 65535, 0, 4242}));
    EXPECT_FALSE(manager.hasContext(&body)) << "run releases the context at its end";
}

} // namespace
