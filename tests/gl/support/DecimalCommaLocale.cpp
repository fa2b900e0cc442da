/*
 * Finds a German locale with a decimal comma, or generates one, and selects it for the process.
 * The constructor tries the installed locales first and only then runs localedef, leaving a reason
 * behind at each step that fails. The destructor undoes whatever was reached, so stopping halfway
 * needs no cleanup of its own.
 */
#include "gl/support/DecimalCommaLocale.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace kelmotest {
namespace {

// A name that setlocale accepts is not enough: the separator is checked too, and a locale without
// a comma is dropped again for "C".
bool tryLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            const std::lconv* conv = std::localeconv();
            if (conv != nullptr && conv->decimal_point != nullptr && conv->decimal_point[0] == ',') {
                return true;
            }
            std::setlocale(LC_ALL, "C");
        }
    }
    return false;
}

// Runs localedef with fixed arguments (no shell); true when it succeeded.
bool runLocaledef(const std::string& target) {
    const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so anything but 0 means no child was started
    // and there is none to wait for.
    if (posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        return false;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

DecimalCommaLocale::DecimalCommaLocale() {
    if (tryLocale()) {
        mActive = true;
        return;
    }
    if (!std::filesystem::exists("/usr/share/i18n/locales/de_DE")) {
        mReason = "no de_DE locale is installed and its sources (/usr/share/i18n/locales/de_DE) are missing";
        return;
    }
    // A writable array, because mkdtemp replaces the X characters in place.
    char dir[] = "/tmp/kelmo-locale-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        mReason = "could not make a temporary folder for the de_DE locale";
        return;
    }
    // Stored before localedef runs, so the destructor removes the folder even if generation fails.
    mGeneratedDir = dir;
    if (!runLocaledef(mGeneratedDir + "/de_DE.UTF-8")) {
        mReason = "no de_DE locale is installed and localedef could not generate one";
        return;
    }
    // Has to be set before the second attempt, since the C library looks in LOCPATH when setlocale
    // loads a locale.
    setenv("LOCPATH", mGeneratedDir.c_str(), 1);
    mActive = tryLocale();
    if (!mActive) {
        mReason = "the generated de_DE locale could not be selected";
    }
}

DecimalCommaLocale::~DecimalCommaLocale() {
    std::setlocale(LC_ALL, "C");
    if (!mGeneratedDir.empty()) {
        unsetenv("LOCPATH");
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(mGeneratedDir, ignored);
    }
}

} // namespace kelmotest
