#pragma once
// Frames for the AMC kernel tests: a mosaic plane and three output planes held in padded buffers (row
// stride wider than the row, so the kernels must use the stride), plus a logger output that keeps the
// error lines.

#include <initializer_list>
#include <mutex>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Logger.h"
#include "plugins/bayer/kernels/BayerPlanes.h"

#include "MosaicFixture.h"

namespace bayertest {

struct AmcFrame {
    static constexpr int kPad = 3; // extra samples per row
    int H = 0, W = 0;
    std::vector<uint16_t> buf[4]; // mosaic, red, green, blue

    AmcFrame(int h, int w) : H(h), W(w) {
        for (auto& b : buf) b.assign(size_t(h) * size_t(w + kPad), 0xBEEF);
    }
    explicit AmcFrame(const Planes& mosaic) : AmcFrame(mosaic.H, mosaic.W) { setMosaic(mosaic); }

    void setMosaic(const Planes& m) {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) buf[0][size_t(y * (W + kPad) + x)] = uint16_t(m.at(0, y, x));
    }
    BayerKernels::PlaneView view(int i, int firstRow = 0, int rows = -1) {
        return BayerKernels::PlaneView{buf[i].data() + size_t(firstRow) * size_t(W + kPad),
                                       ptrdiff_t(W + kPad) * 2, rows < 0 ? H - firstRow : rows, W};
    }
    BayerKernels::PlaneView mosaic() { return view(0); }
    BayerKernels::PlaneView red() { return view(1); }
    BayerKernels::PlaneView green() { return view(2); }
    BayerKernels::PlaneView blue() { return view(3); }

    Planes output() const {
        Planes p(H, W);
        for (int c = 0; c < 3; ++c)
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) p.at(c, y, x) = buf[c + 1][size_t(y * (W + kPad) + x)];
        return p;
    }
};

// Rows [first, first + count) of three planes.
inline Planes rowsOf(const Planes& p, int first, int count) {
    Planes out(count, p.W);
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < count; ++y)
            for (int x = 0; x < p.W; ++x) out.at(c, y, x) = p.at(c, first + y, x);
    return out;
}

class ErrorCapture;

// Refusal of each (rows, columns) size by a whole-image kernel: init returns 0 with the size message
// logged, and a run afterwards leaves the planes untouched.
template <typename Kernel>
void expectSizesRefused(std::initializer_list<std::pair<int, int>> sizes);

// Keeps the error lines the process-wide logger writes while it is installed (texts after the level
// word). The output stays registered with the logger; it is switched off when the capture ends.
class ErrorCapture {
public:
    ErrorCapture() {
        static Output* output = [] {
            auto* o = new Output();
            getLogger()->addOutput(o);
            return o;
        }();
        mOutput = output;
        getLogger()->setErrorEnabled(true);
        mOutput->clear();
        mOutput->setLevelEnabled(BasicLogger::LevelError, true);
    }
    ~ErrorCapture() { mOutput->setLevelEnabled(BasicLogger::LevelError, false); }
    std::vector<std::string> lines() const { return mOutput->lines(); }
    std::string all() const {
        std::string s;
        for (const auto& l : lines()) s += l;
        return s;
    }

private:
    class Output : public BasicLoggerOutput {
    public:
        Output() : BasicLoggerOutput("amc-test-capture") {}
        void write(const char* text) override {
            std::lock_guard<std::mutex> g(mLock);
            mCurrent += text;
            if (!mCurrent.empty() && mCurrent.back() == '\n') {
                mLines.push_back(mCurrent);
                mCurrent.clear();
            }
        }
        std::vector<std::string> lines() const {
            std::lock_guard<std::mutex> g(mLock);
            return mLines;
        }
        void clear() {
            std::lock_guard<std::mutex> g(mLock);
            mLines.clear();
            mCurrent.clear();
        }

    private:
        mutable std::mutex mLock;
        std::vector<std::string> mLines;
        std::string mCurrent;
    };
    Output* mOutput;
};

template <typename Kernel>
void expectSizesRefused(std::initializer_list<std::pair<int, int>> sizes) {
    for (const auto& s : sizes) {
        AmcFrame f(s.first, s.second);
        Kernel k;
        ErrorCapture capture;
        EXPECT_EQ(0, k.init(f.mosaic(), f.red(), f.green(), f.blue(), 0, 1, 0, 16, 2.0, 10)) << s.second << "x" << s.first;
        EXPECT_NE(std::string::npos, capture.all().find("Image size " + std::to_string(s.second) + "x" +
                                                        std::to_string(s.first) + " not supported"));
        k.run(true, true);
        EXPECT_EQ(0xBEEF, f.buf[1][0]);
    }
}

} // namespace bayertest
