#pragma once
// A log output that keeps every line the process-wide logger writes, for tests that check logging.

#include <mutex>
#include <string>
#include <vector>

#include "foundation/Logger.h"

namespace korvanetest {

class CaptureOutput : public BasicLoggerOutput {
public:
    CaptureOutput() : BasicLoggerOutput("test-capture") {}
    void write(const char* text) override;
    // Line texts after the time stamp, level word included (" DBG: ...").
    std::vector<std::string> bodies() const;
    // Whether a line holds the level word and the text.
    bool has(const char* levelWord, const std::string& text) const;
    void clear();

private:
    mutable std::mutex mLock;
    std::vector<std::string> mLines;
    std::string mCurrent;
};

// Switches every level on and clears the capture; it stays on the logger for the process.
CaptureOutput& capture();

} // namespace korvanetest
