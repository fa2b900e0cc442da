#pragma once

#include <atomic>
#include <cstdarg>
#include <list>
#include <mutex>
#include <string>

#include "foundation/ErrorObject.h"
#include "foundation/Format.h"

// One medium that log lines go to. Each output has its own four level switches (ERR, WAR, MSG, DBG).
class BasicLoggerOutput {
public:
    explicit BasicLoggerOutput(const char* name);
    virtual ~BasicLoggerOutput();

    // Appends raw text to the medium.
    virtual void write(const char* text) = 0;
    // Called with the line's text before each line is written; does nothing by default.
    virtual void onLine(const char* text);

    // The line routine: when this output's switch for the level is on, calls onLine with the text,
    // then writes the time stamp, the level word, the text and "\n" as four pieces.
    void writeLine(int level, const char* text);

    void setLevelEnabled(int level, bool enabled);
    bool isLevelEnabled(int level) const;
    const std::string& getName() const { return mName; }

private:
    std::atomic<bool> mEnabled[4];
    std::string mName;
};

// Writes to the process's standard output; flushes after every piece that holds a newline.
class BasicLoggerConsole : public BasicLoggerOutput {
public:
    BasicLoggerConsole();
    ~BasicLoggerConsole() override;
    void write(const char* text) override;
};

// The engine's logger: four level switches and a list of outputs that it does not own.
class BasicLogger {
public:
    enum Level { LevelError = 0, LevelWarning = 1, LevelMessage = 2, LevelDebug = 3 };

    // Texts are formatted into buffers of this size: at most 511 characters reach an output.
    static constexpr int kLineBufferSize = 512;

    BasicLogger();
    virtual ~BasicLogger();

    // Appends an output (a null one is ignored) and gives it the logger's current four switches.
    // Safe while other threads write lines.
    void addOutput(BasicLoggerOutput* output);

    // Set one level's switch on every output, then on the logger.
    void setErrorEnabled(bool enabled);
    void setWarningEnabled(bool enabled);
    void setMessageEnabled(bool enabled);
    void setDebugEnabled(bool enabled);
    // The four setters above in the order ERR, WAR, MSG, DBG.
    void setAllEnabled(bool enabled);

    bool isEnabled(int level) const;

    // Public level functions: under the front-end lock, when the level's switch is on, the core
    // writer formats and writes the line.
    void error(const char* fmt, ...) VEXA_PRINTF_FORMAT(2, 3);
    void warning(const char* fmt, ...) VEXA_PRINTF_FORMAT(2, 3);
    void message(const char* fmt, ...) VEXA_PRINTF_FORMAT(2, 3);
    void debug(const char* fmt, ...) VEXA_PRINTF_FORMAT(2, 3);

    // Core writer: under the core lock only, formats into a zeroed kLineBufferSize-byte buffer and
    // writes the line to every output in list order. A level outside 0..3 writes nothing. Does not
    // test the logger's switches (callers do).
    void write(int level, const char* fmt, ...) VEXA_PRINTF_FORMAT(3, 4);
    void vwrite(int level, const char* fmt, va_list args) VEXA_PRINTF_FORMAT(3, 0);

    // The level words as written into a line: " ERR: ", " WAR: ", " MSG: ", " DBG: ".
    static const char* levelWord(int level);
    // Local time as "YYYY.MM.DD hh:mm:ss" into a buffer of at least 20 bytes.
    static void formatTimeStamp(char* buffer, size_t size);

private:
    void setLevelEnabled(int level, bool enabled);
    void vlevel(int level, const char* fmt, va_list args) VEXA_PRINTF_FORMAT(3, 0);

    std::atomic<bool> mEnabled[4];
    std::list<BasicLoggerOutput*> mOutputs;
    std::mutex mFrontLock;
    std::mutex mCoreLock;
};

// The process-wide logger, created (with its console output) on first use, exactly once even when
// several threads ask at the same time. Null only when it cannot be created; the next call tries again.
BasicLogger* getLogger();

// Free logging functions: format the text (at most 2047 characters), take the next number of one
// process-wide sequence and log "[n] ERR: text" (WAR, DBG) through the logger's level functions.
// They return false, so that a caller can return their result as a failed boolean.
bool logError(const char* fmt, ...) VEXA_PRINTF_FORMAT(1, 2);
bool logWarning(const char* fmt, ...) VEXA_PRINTF_FORMAT(1, 2);
bool logDebug(const char* fmt, ...) VEXA_PRINTF_FORMAT(1, 2);

// Logs the text unchanged at ERR as "::text".
void logErrorText(std::string text);

namespace Vexa {

// Logger object of a source file that has no engine object of its own: an ErrorObject with kind 0
// and an empty name, so its lines read "::" followed by the text.
class DummyLogReplacement : public ErrorObject {
public:
    DummyLogReplacement() : ErrorObject(0, "") {}
    ~DummyLogReplacement() override {}
};

}  // namespace Vexa
