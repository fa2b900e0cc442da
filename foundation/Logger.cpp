/*
 * Carries a log call from its printf-style arguments to every registered output. The free
 * functions number their text and hand it to the process-wide logger, whose level functions test
 * the level switch and pass on to the core writer, which formats once and gives the same text to
 * each output. Each output then applies its own switch. Two locks are involved, always taken front
 * lock first and core lock second; the switches are atomics, so testing them needs no lock.
 */
#include "foundation/Logger.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

namespace {

// Indexed by level, so the order must match BasicLogger::Level.
const char* const kLevelWords[4] = {" ERR: ", " WAR: ", " MSG: ", " DBG: "};

bool validLevel(int level) { return level >= 0 && level < 4; }

}  // namespace

// ---------------------------------------------------------------------------------------------
BasicLoggerOutput::BasicLoggerOutput(const char* name) : mName(name != nullptr ? name : "") {
    for (auto& e : mEnabled) {
        e.store(true);
    }
}

BasicLoggerOutput::~BasicLoggerOutput() {}

void BasicLoggerOutput::onLine(const char*) {}

void BasicLoggerOutput::writeLine(int level, const char* text) {
    if (!isLevelEnabled(level)) {
        return;
    }
    // The hook receives the bare text, without stamp or level word, and before any piece of the
    // line reaches the medium.
    onLine(text);
    char stamp[32];
    BasicLogger::formatTimeStamp(stamp, sizeof(stamp));
    write(stamp);
    write(BasicLogger::levelWord(level));
    write(text);
    write("\n");
}

void BasicLoggerOutput::setLevelEnabled(int level, bool enabled) {
    if (validLevel(level)) {
        mEnabled[level].store(enabled);
    }
}

bool BasicLoggerOutput::isLevelEnabled(int level) const {
    // The range test comes first so that an invalid level never indexes the array.
    return validLevel(level) && mEnabled[level].load();
}

// ---------------------------------------------------------------------------------------------
BasicLoggerConsole::BasicLoggerConsole() : BasicLoggerOutput("console") {}

BasicLoggerConsole::~BasicLoggerConsole() {}

void BasicLoggerConsole::write(const char* text) {
    if (text == nullptr) {
        return;
    }
    std::fputs(text, stdout);
    // writeLine sends the newline as the last piece, so a one-line text is flushed once, when its
    // line is complete.
    if (std::strchr(text, '\n') != nullptr) {
        std::fflush(stdout);
    }
}

// ---------------------------------------------------------------------------------------------
BasicLogger::BasicLogger() {
    for (auto& e : mEnabled) {
        e.store(true);
    }
}

// The outputs are not deleted here. Nothing takes an output off the list again, so each one must
// outlive the logger's last use of it.
BasicLogger::~BasicLogger() {}

void BasicLogger::addOutput(BasicLoggerOutput* output) {
    if (output == nullptr) {
        return;
    }
    // The core lock keeps the list stable for writers on other threads.
    std::lock_guard<std::mutex> guard(mCoreLock);
    // Switches are copied under the same lock that setLevelEnabled takes; otherwise a change made
    // between the copy and the append would miss the new output.
    for (int level = 0; level < 4; ++level) {
        output->setLevelEnabled(level, mEnabled[level].load());
    }
    mOutputs.push_back(output);
}

void BasicLogger::setLevelEnabled(int level, bool enabled) {
    std::lock_guard<std::mutex> guard(mCoreLock);
    for (BasicLoggerOutput* output : mOutputs) {
        output->setLevelEnabled(level, enabled);
    }
    // The index is not checked here: level must be 0..3, which holds for the four setters that
    // call this.
    mEnabled[level].store(enabled);
}

void BasicLogger::setErrorEnabled(bool enabled) { setLevelEnabled(LevelError, enabled); }
void BasicLogger::setWarningEnabled(bool enabled) { setLevelEnabled(LevelWarning, enabled); }
void BasicLogger::setMessageEnabled(bool enabled) { setLevelEnabled(LevelMessage, enabled); }
void BasicLogger::setDebugEnabled(bool enabled) { setLevelEnabled(LevelDebug, enabled); }

// The core lock is taken and released once per level, so lines from other threads can be written
// while only some of the switches have changed.
void BasicLogger::setAllEnabled(bool enabled) {
    setErrorEnabled(enabled);
    setWarningEnabled(enabled);
    setMessageEnabled(enabled);
    setDebugEnabled(enabled);
}

bool BasicLogger::isEnabled(int level) const { return validLevel(level) && mEnabled[level].load(); }

// The front lock is held across the core writer, which takes the core lock inside. Code that takes
// both must keep this order, or two threads can block each other.
void BasicLogger::vlevel(int level, const char* fmt, va_list args) {
    std::lock_guard<std::mutex> guard(mFrontLock);
    if (isEnabled(level)) {
        vwrite(level, fmt, args);
    }
}

#define VEXA_LOGGER_LEVEL(method, level)             \
    void BasicLogger::method(const char* fmt, ...) { \
        va_list args;                                \
        va_start(args, fmt);                         \
        vlevel(level, fmt, args);                    \
        va_end(args);                                \
    }

VEXA_LOGGER_LEVEL(error, LevelError)
VEXA_LOGGER_LEVEL(warning, LevelWarning)
VEXA_LOGGER_LEVEL(message, LevelMessage)
VEXA_LOGGER_LEVEL(debug, LevelDebug)

#undef VEXA_LOGGER_LEVEL

void BasicLogger::write(int level, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    vwrite(level, fmt, args);
    va_end(args);
}

void BasicLogger::vwrite(int level, const char* fmt, va_list args) {
    if (!validLevel(level)) {
        return;
    }
    // Held until the last output has finished, so the pieces of two lines never mix. The mutex is
    // not recursive: an output that logs through the same logger from onLine or write would block
    // on itself.
    std::lock_guard<std::mutex> guard(mCoreLock);
    char text[kLineBufferSize];
    // A null format leaves the buffer untouched, so the clearing is what makes the text empty in
    // that case.
    std::memset(text, 0, sizeof(text));
    Vexa::formatToBuffer(text, sizeof(text), fmt, args);
    for (BasicLoggerOutput* output : mOutputs) {
        output->writeLine(level, text);
    }
}

const char* BasicLogger::levelWord(int level) { return validLevel(level) ? kLevelWords[level] : ""; }

void BasicLogger::formatTimeStamp(char* buffer, size_t size) {
    std::time_t now = std::time(nullptr);
    std::tm local;
    std::memset(&local, 0, sizeof(local));
    // Fills a local structure instead of the shared one that localtime uses, so threads do not
    // overwrite each other's time. tm_year counts from 1900 and tm_mon from 0, hence the two
    // corrections below.
    localtime_r(&now, &local);
    std::snprintf(buffer, size, "%04d.%02d.%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

// ---------------------------------------------------------------------------------------------
namespace {

std::atomic<BasicLogger*> gLogger{nullptr};
std::mutex gLoggerCreation;
std::atomic<unsigned int> gLogSequence{0};

}  // namespace

// Double-checked creation: once the logger exists, callers pay for one atomic load and no lock.
// The acquire load pairs with the release store at the end, so a thread that sees the pointer also
// sees the finished logger with its console output.
BasicLogger* getLogger() {
    BasicLogger* logger = gLogger.load(std::memory_order_acquire);
    if (logger != nullptr) {
        return logger;
    }
    std::lock_guard<std::mutex> guard(gLoggerCreation);
    // Another thread may have created the logger while this one waited for the lock. Relaxed order
    // is enough because the mutex already orders the two threads.
    logger = gLogger.load(std::memory_order_relaxed);
    if (logger != nullptr) {
        return logger;
    }
    logger = new (std::nothrow) BasicLogger();
    if (logger == nullptr) {
        std::fputs("ERROR: Could not initialise error logging system.\n", stderr);
        return nullptr;
    }
    // The console output lives as long as the process, like the logger.
    static BasicLoggerConsole* console = new BasicLoggerConsole();
    logger->addOutput(console);
    // Published last: storing the pointer before addOutput would let other threads log lines that
    // reach no output.
    gLogger.store(logger, std::memory_order_release);
    return logger;
}

namespace {

// The sequence counter is 32-bit unsigned: printed with a matching conversion.
void freeLog(int level, const char* fmt, va_list args) VEXA_PRINTF_FORMAT(2, 0);

void freeLog(int level, const char* fmt, va_list args) {
    char text[2048];
    std::memset(text, 0, sizeof(text));
    // The text is formatted a second time by the logger, whose smaller buffer sets the final
    // limit, prefix included. With number 7 the prefix "[7] ERR: " takes 9 of the 511 characters
    // and leaves 502 for the text.
    Vexa::formatToBuffer(text, sizeof(text), fmt, args);
    // A number is used up even when the level is switched off or there is no logger, so gaps in
    // the printed sequence are normal. The count wraps to 0 after the largest unsigned value.
    const unsigned int number = gLogSequence.fetch_add(1);
    BasicLogger* logger = getLogger();
    if (logger == nullptr) {
        return;
    }
    switch (level) {
        case BasicLogger::LevelError:
            // The finished text goes in as a %s argument, so percent signs in it are not read as
            // conversions. The output adds its own level word, so after the time stamp a line
            // reads " ERR: [7] ERR: text".
            logger->error("[%u] ERR: %s", number, text);
            break;
        case BasicLogger::LevelWarning:
            logger->warning("[%u] WAR: %s", number, text);
            break;
        default:
            logger->debug("[%u] DBG: %s", number, text);
            break;
    }
}

}  // namespace

// Each generated function returns false whether or not the line was written, so the result says
// nothing about the logging itself.
#define VEXA_FREE_LOG(function, level)   \
    bool function(const char* fmt, ...) { \
        va_list args;                     \
        va_start(args, fmt);              \
        freeLog(level, fmt, args);        \
        va_end(args);                     \
        return false;                     \
    }

VEXA_FREE_LOG(logError, BasicLogger::LevelError)
VEXA_FREE_LOG(logWarning, BasicLogger::LevelWarning)
VEXA_FREE_LOG(logDebug, BasicLogger::LevelDebug)

#undef VEXA_FREE_LOG

namespace {
const Vexa::DummyLogReplacement gLogReplacement;
}

void logErrorText(std::string text) { gLogReplacement.logError(text); }
