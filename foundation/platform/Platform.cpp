/*
 * Wraps Linux clock, sleep, thread id and error text calls. The counter functions report failure
 * by returning false with the reason in errno, which getSystemErrorText() can then turn into a
 * message.
 */
#include "foundation/platform/Platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <sys/syscall.h>
#include <unistd.h>

namespace Vexa {
namespace Platform {

namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000LL;

// strerror_r comes in two shapes (XSI returns int, GNU returns the text); take either.
const char* errorText(int result, const char* buffer) { return result == 0 ? buffer : "Unknown error"; }
// Overload resolution on strerror_r's return type picks the right form at compile time. The GNU
// form may return text outside the buffer, so the returned pointer is used.
const char* errorText(const char* result, const char*) { return result != nullptr ? result : "Unknown error"; }

}  // namespace

bool queryPerformanceFrequency(int64_t* frequency) {
    if (frequency == nullptr) {
        errno = EINVAL;
        return false;
    }
    *frequency = kNanosecondsPerSecond;
    return true;
}

bool queryPerformanceCounter(int64_t* count) {
    if (count == nullptr) {
        errno = EINVAL;
        return false;
    }
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
        return false;
    }
    *count = static_cast<int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
    return true;
}

uint64_t getSystemTimeAsFileTime() {
    timespec now;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
        // A failed clock read gives 0.
        return 0;
    }
    const uint64_t microseconds =
        static_cast<uint64_t>(now.tv_sec) * 1000000ULL + static_cast<uint64_t>(now.tv_nsec) / 1000ULL;
    // The remainder keeps the 100 ns digit that whole microseconds drop: 1234567 ns gives 1234
    // microseconds and a rest of 5, so 12345 units.
    const uint64_t hundredNsRest = (static_cast<uint64_t>(now.tv_nsec) % 1000ULL) / 100ULL;
    return (microseconds + kFileTimeEpochOffsetMicroseconds) * 10ULL + hundredNsRest;
}

void sleepMilliseconds(uint32_t milliseconds) {
    timespec request;
    request.tv_sec = static_cast<time_t>(milliseconds / 1000U);
    // nanosleep rejects a nanosecond part of a full second or more, hence the split: 2500 ms
    // becomes 2 s and 500000000 ns.
    request.tv_nsec = static_cast<long>(milliseconds % 1000U) * 1000000L;
    timespec remaining;
    // After a signal only the unslept time is requested again; other errors end the sleep.
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR) {
        request = remaining;
    }
}

uint32_t getCurrentThreadId() {
    // The kernel's thread id is positive for every thread of the process.
    thread_local const uint32_t id = static_cast<uint32_t>(syscall(SYS_gettid));
    // The id is fetched by one system call per thread and then reused.
    return id != 0 ? id : 1U;
}

int getLastError() { return errno; }

std::string getErrorMessage(int code) {
    char buffer[1024];
    buffer[0] = '\0';
    std::string text = errorText(strerror_r(code, buffer, sizeof(buffer)), buffer);
    if (text.size() > 1023) {
        text.resize(1023);
    }
    return text;
}

std::string getSystemErrorText() {
    // Read first, because the calls that build the message may change errno.
    const int code = getLastError();
    const std::string message = getErrorMessage(code);
    // Large enough for the 1023-character message limit plus the prefix and number.
    char buffer[1200];
    std::snprintf(buffer, sizeof(buffer), "Failed with error %d: %s", code, message.c_str());
    return buffer;
}

}  // namespace Platform
}  // namespace Vexa
