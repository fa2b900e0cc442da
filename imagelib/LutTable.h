#pragma once
// A look-up table of `count` elements, owned and always initialised.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

template <typename T>
class LutTable {
public:
    LutTable() {}
    // n >= 1 zeroed elements; fewer gives an empty table.
    explicit LutTable(int32_t n) { resize(n); }

    int32_t count() const { return static_cast<int32_t>(mData.size()); }
    T* data() { return mData.empty() ? nullptr : mData.data(); }
    const T* data() const { return mData.empty() ? nullptr : mData.data(); }
    T& operator[](int32_t i) { return mData[static_cast<size_t>(i)]; }
    const T& operator[](int32_t i) const { return mData[static_cast<size_t>(i)]; }

    // A different count drops the contents and gives n zeroed elements (none for n < 1); the same
    // count leaves the table unchanged.
    void resize(int32_t n) {
        if (n == count()) return;
        if (n < 1) {
            mData.clear();
            mData.shrink_to_fit();
            return;
        }
        mData.assign(static_cast<size_t>(n), T(0));
    }

    // Element i = i; zero-filled when the last index does not fit the element type.
    void setIdentity() {
        const double last = static_cast<double>(count()) - 1.0;
        if (last > static_cast<double>(std::numeric_limits<T>::max())) {
            std::fill(mData.begin(), mData.end(), T(0));
            return;
        }
        for (int32_t i = 0; i < count(); ++i) mData[static_cast<size_t>(i)] = static_cast<T>(i);
    }

    void copyFrom(const LutTable& other) {
        if (this == &other) return;
        resize(other.count());
        std::copy(other.mData.begin(), other.mData.end(), mData.begin());
    }

    void clear() {
        mData.clear();
        mData.shrink_to_fit();
    }

private:
    std::vector<T> mData;
};
