#pragma once

#include <string>

namespace kelmotest {

// Switches the whole process (LC_ALL) to a German locale, whose decimal separator is a comma, for
// the object's lifetime; restores the "C" locale afterwards. When the system has no such locale and
// the locale sources and localedef are there, it is generated into a temporary folder (about a
// second). active() tells whether the switch happened, reason() why not.
class DecimalCommaLocale {
public:
    DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;
    ~DecimalCommaLocale();

    bool active() const { return mActive; }
    const std::string& reason() const { return mReason; }

private:
    bool mActive = false;
    std::string mReason;
    std::string mGeneratedDir;
};

} // namespace kelmotest
