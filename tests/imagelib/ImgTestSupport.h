/*
 * CountingAllocator and its clones report into one shared AllocRecord, so a test can go on reading
 * the counters after the code under test has cloned or destroyed allocators. CapturingOutput hooks
 * into the logger and rebuilds each line's level and text from separate calls. A test calls
 * logCapture() right before the action it wants to watch, since that call empties the list, and
 * can pair it with thrownMessage to compare what was thrown with what was logged.
 */
#pragma once
// Fixtures of the image-container tests: an allocator that counts and can refuse, and a log output that
// keeps the lines it is given.

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Logger.h"
#include "foundation/MemoryManager.h"

namespace imgtest {

struct AllocRecord {
    // Counts successful requests only; a refused one shows up in sizes alone.
    int allocations = 0;
    int frees = 0;
    int clones = 0;
    // Allocators alive at the moment, the first one included, so 1 means that all clones are gone.
    int liveClones = 0;
    std::vector<size_t> sizes;     // every size asked for, refused ones included
    bool refuse = false;           // allocate fails without allocating
    bool nullClone = false;        // clone returns null
};

class CountingAllocator : public Vexa::Memory::MemAllocator {
public:
    explicit CountingAllocator(std::shared_ptr<AllocRecord> record) : m_record(std::move(record)) {
        // Only this constructor raises the count, while the destructor lowers it for any instance.
        // Make further instances with clone(), not by copying, or the count goes wrong.
        ++m_record->liveClones;
    }
    ~CountingAllocator() override { --m_record->liveClones; }
    ErrorValue allocate(void** block, size_t bytes) override {
        // Recorded before the refusal check. On refusal *block is left as it was.
        m_record->sizes.push_back(bytes);
        if (m_record->refuse)
            return ErrorValue("refused %zu bytes", bytes);
        *block = std::malloc(bytes);
        ++m_record->allocations;
        return ErrorValue();
    }
    ErrorValue free(void** block, size_t) override {
        // A null block is accepted and not counted. Clearing the pointer makes a second call with
        // the same variable do nothing.
        if (*block != nullptr) {
            std::free(*block);
            *block = nullptr;
            ++m_record->frees;
        }
        return ErrorValue();
    }
    MemAllocator* clone() const override {
        if (m_record->nullClone)
            return nullptr;
        ++m_record->clones;
        // The new object belongs to the caller. It shares the record, so its allocations add to
        // the same counters.
        return new CountingAllocator(m_record);
    }
    std::string name() const override { return "CountingAllocator"; }

    AllocRecord& record() { return *m_record; }

private:
    std::shared_ptr<AllocRecord> m_record;
};

inline CountingAllocator makeCounting() { return CountingAllocator(std::make_shared<AllocRecord>()); }

struct LogLine {
    std::string level;   // " ERR: ", " WAR: ", ...
    std::string text;
};

// Added once to the process-wide logger (outputs are never removed); clear() before each use.
class CapturingOutput : public BasicLoggerOutput {
public:
    CapturingOutput() : BasicLoggerOutput("capture") {}
    void onLine(const char* text) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A line's text arrives here first, with the level still unknown. The flag lets the next
        // matching write() fill it in.
        m_lines.push_back({"", text});
        m_expectLevel = true;
    }
    void write(const char* text) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::string piece(text);
        // The level is recognised by its shape: " ERR: " has six characters, a space at index 0
        // and a colon at index 4. Other pieces are ignored, and after the first match the flag
        // keeps later ones from replacing it.
        if (m_expectLevel && piece.size() == 6 && piece[0] == ' ' && piece[4] == ':') {
            m_lines.back().level = piece;
            m_expectLevel = false;
        }
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }
    std::vector<LogLine> lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    bool has(const std::string& level, const std::string& text) {
        // lines() locks and returns a copy. Taking the lock here as well would deadlock, because
        // std::mutex is not recursive.
        for (const LogLine& l : lines())
            if (l.level == level && l.text == text)
                return true;
        return false;
    }

private:
    std::mutex m_mutex;
    std::vector<LogLine> m_lines;
    bool m_expectLevel = false;
};

inline CapturingOutput& logCapture() {
    // The static initialiser runs once per process. The object is never deleted, because the
    // logger keeps the pointer to it.
    static CapturingOutput* output = [] {
        auto* o = new CapturingOutput();
        BasicLogger* logger = getLogger();
        logger->setErrorEnabled(true);
        logger->setWarningEnabled(true);
        logger->addOutput(o);
        return o;
    }();
    output->clear();
    return *output;
}

// The message of the ErrorValue that f throws, or "no error".
template <typename F>
std::string thrownMessage(F&& f) {
    // Only ErrorValue is caught; any other exception leaves this function and fails the test.
    try {
        f();
    } catch (const ErrorValue& e) {
        return e.getMsg();
    }
    return "no error";
}

} // namespace imgtest
