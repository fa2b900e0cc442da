#pragma once

#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/Logger.h"
#include "plugins/curves/lut/ELlut.h"

namespace curvetest {

// Keeps the text of every line the process-wide logger writes. Added once; clear() before use.
class LineCapture : public BasicLoggerOutput {
public:
    LineCapture() : BasicLoggerOutput("curve-capture") {}
    void onLine(const char* text) override {
        std::lock_guard<std::mutex> guard(mLock);
        mTexts.emplace_back(text);
    }
    void write(const char*) override {}
    std::vector<std::string> texts() const {
        std::lock_guard<std::mutex> guard(mLock);
        return mTexts;
    }
    bool has(const std::string& text) const {
        for (const std::string& t : texts())
            if (t == text) return true;
        return false;
    }
    void clear() {
        std::lock_guard<std::mutex> guard(mLock);
        mTexts.clear();
    }

private:
    mutable std::mutex mLock;
    std::vector<std::string> mTexts;
};

inline LineCapture& logCapture() {
    static LineCapture* capture = [] {
        auto* c = new LineCapture();
        getLogger()->addOutput(c);
        return c;
    }();
    getLogger()->setAllEnabled(true);
    return *capture;
}

// A fresh folder under the system's temporary folder, removed with its files at the end.
class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/curvetest-XXXXXX";
        const char* made = mkdtemp(tmpl);
        mPath = made ? made : "";
    }
    ~TempDir() {
        for (const std::string& f : mFiles) std::remove(f.c_str());
        if (!mPath.empty()) rmdir(mPath.c_str());
    }
    // Path of a file in the folder, removed at the end.
    std::string file(const std::string& name) {
        mFiles.push_back(mPath + "/" + name);
        return mFiles.back();
    }
    const std::string& path() const { return mPath; }

private:
    std::string mPath;
    std::vector<std::string> mFiles;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool fileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Channel 0 of a table as a vector (empty without storage).
inline std::vector<unsigned short> entries(const ELlut<unsigned short>& lut) {
    const unsigned short* p = lut.channel(0);
    if (p == nullptr) return {};
    return std::vector<unsigned short>(p, p + lut.getDepth());
}

}  // namespace curvetest
