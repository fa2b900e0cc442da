#pragma once

#include <cstdint>
#include <string>

// The few operating-system services the engine needs, behind one small interface.
namespace Vexa {
namespace Platform {

// Ticks per second of the performance counter (nanoseconds: always 1000000000). False on failure.
bool queryPerformanceFrequency(int64_t* frequency);
// Monotonic counter in ticks of queryPerformanceFrequency. False on failure (the error is in
// getLastError).
bool queryPerformanceCounter(int64_t* count);

// Microseconds between 1601-01-01 and 1970-01-01 00:00 UTC.
constexpr uint64_t kFileTimeEpochOffsetMicroseconds = 11644473600000000ULL;
// The system's wall clock in 100-nanosecond units since 1601-01-01 00:00 UTC.
uint64_t getSystemTimeAsFileTime();

// Sleeps for the given number of milliseconds (continues after interruptions by signals).
void sleepMilliseconds(uint32_t milliseconds);

// A number that identifies the calling thread; never 0.
uint32_t getCurrentThreadId();

// The calling thread's last system error code.
int getLastError();
// The system's message for an error code.
std::string getErrorMessage(int code);
// "Failed with error %d: %s" with the last system error code and its message.
std::string getSystemErrorText();

}  // namespace Platform
}  // namespace Vexa
