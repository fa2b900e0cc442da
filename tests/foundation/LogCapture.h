#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "foundation/Logger.h"

namespace testutil {

// A logger output that keeps every piece it is handed and every completed line.
class CaptureOutput : public BasicLoggerOutput {
public:
    explicit CaptureOutput(const char* name = "capture") : BasicLoggerOutput(name) {}

    void write(const char* text) override {
        std::lock_guard<std::mutex> guard(mLock);
        mPieces.emplace_back(text);
        mCurrent += text;
        if (!mCurrent.empty() && mCurrent.back() == '\n') {
            mLines.push_back(mCurrent);
            mCurrent.clear();
        }
    }
    void onLine(const char* text) override {
        std::lock_guard<std::mutex> guard(mLock);
        mHooked.emplace_back(text);
    }

    std::vector<std::string> pieces() const {
        std::lock_guard<std::mutex> guard(mLock);
        return mPieces;
    }
    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> guard(mLock);
        return mLines;
    }
    std::vector<std::string> hooked() const {
        std::lock_guard<std::mutex> guard(mLock);
        return mHooked;
    }
    // The text of each line after the time stamp (19 characters), level word included.
    std::vector<std::string> bodies() const {
        std::vector<std::string> out;
        for (const std::string& line : lines()) {
            out.push_back(line.size() >= 19 ? line.substr(19) : line);
        }
        return out;
    }
    void clear() {
        std::lock_guard<std::mutex> guard(mLock);
        mPieces.clear();
        mLines.clear();
        mHooked.clear();
        mCurrent.clear();
    }

private:
    mutable std::mutex mLock;
    std::vector<std::string> mPieces;
    std::vector<std::string> mLines;
    std::vector<std::string> mHooked;
    std::string mCurrent;
};

// One capture output on the process-wide logger for the life of the test process (outputs are never
// removed from a logger, so it must outlive every line). Cleared and switched fully on per use.
inline CaptureOutput& globalCapture() {
    static CaptureOutput* capture = [] {
        auto* c = new CaptureOutput("global-capture");
        getLogger()->addOutput(c);
        return c;
    }();
    getLogger()->setAllEnabled(true);
    capture->clear();
    return *capture;
}

}  // namespace testutil
