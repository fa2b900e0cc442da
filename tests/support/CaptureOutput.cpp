#include "support/CaptureOutput.h"

namespace korvanetest {

void CaptureOutput::write(const char* text) {
    std::lock_guard<std::mutex> guard(mLock);
    mCurrent += text;
    if (!mCurrent.empty() && mCurrent.back() == '\n') {
        mLines.push_back(mCurrent);
        mCurrent.clear();
    }
}

std::vector<std::string> CaptureOutput::bodies() const {
    std::lock_guard<std::mutex> guard(mLock);
    std::vector<std::string> out;
    for (const std::string& line : mLines)
        out.push_back(line.size() >= 19 ? line.substr(19) : line);
    return out;
}

bool CaptureOutput::has(const char* levelWord, const std::string& text) const {
    for (const std::string& body : bodies()) {
        if (body.find(levelWord) != std::string::npos && body.find(text) != std::string::npos)
            return true;
    }
    return false;
}

void CaptureOutput::clear() {
    std::lock_guard<std::mutex> guard(mLock);
    mLines.clear();
    mCurrent.clear();
}

CaptureOutput& capture() {
    // Outputs are never taken off a logger, so this one lives as long as the process.
    static CaptureOutput* output = [] {
        auto* c = new CaptureOutput;
        getLogger()->addOutput(c);
        return c;
    }();
    getLogger()->setAllEnabled(true);
    output->clear();
    return *output;
}

} // namespace korvanetest
