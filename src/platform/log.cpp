// The process-wide log. Assumes C standard output as the console (lines are
// written under the log mutex, a short one in one fwrite) and thread_local
// storage for the guard that keeps a callback's own log calls off the mutex.
#include "qv/log.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "qv/hash_map.h"
#include "qv/sys_time.h"
#include "qv/vector.h"

namespace qv {
namespace {

struct LogState {
    std::mutex mutex;
    ds::HashMap<void*, LogCallback> subscribers;
    std::uint64_t subscriberCount = 0; // subscribers.size(), kept so logging need not sum 256 buckets
    ds::Vector<LogEntry> startupEntries;
    bool startupEntriesFlushed = false;
    String logPath;
    String prevMsg; // the last message not dropped as a repeat
};

// Built on first use and never destroyed, so code that logs from other
// statics' constructors or destructors finds the log working.
LogState& state() {
    static LogState* const s_state = new LogState();
    return *s_state;
}

// True while this thread runs subscriber callbacks, and so holds the log
// mutex. The mutex is not recursive: a log call from a callback must not lock
// it again or the thread deadlocks on itself.
thread_local bool t_delivering = false;

class DeliveryScope {
public:
    DeliveryScope() : m_outer(t_delivering) { t_delivering = true; }
    ~DeliveryScope() { t_delivering = m_outer; }
    DeliveryScope(DeliveryScope const&) = delete;
    DeliveryScope& operator=(DeliveryScope const&) = delete;

private:
    bool const m_outer;
};

// Locks the log state, unless this thread already holds it because it is
// delivering (then the state is ours already).
class StateLock {
public:
    StateLock() : m_state(state()) {
        if (!t_delivering) {
            m_state.mutex.lock();
            m_locked = true;
        }
    }
    ~StateLock() {
        if (m_locked) m_state.mutex.unlock();
    }
    StateLock(StateLock const&) = delete;
    StateLock& operator=(StateLock const&) = delete;
    LogState* operator->() const { return &m_state; }
    LogState& get() const { return m_state; }

private:
    LogState& m_state;
    bool m_locked = false;
};

constexpr char kReset[] = "\x1b[0m";

struct LevelLine {
    char const* prefix; // colour, tag, reset and the space before the text
    std::size_t prefixLen;
    char const* tag;
    std::size_t tagLen;
};

#define QV_LEVEL_LINE(colour, tag) \
    { colour tag "\x1b[0m ", sizeof(colour tag "\x1b[0m ") - 1, tag, sizeof(tag) - 1 }

constexpr LevelLine kLevelLines[] = {
    QV_LEVEL_LINE("\x1b[96m", "[INFO]"),
    QV_LEVEL_LINE("\x1b[93m", "[WARN]"),
    QV_LEVEL_LINE("\x1b[91m", "[ERROR]"),
};

#undef QV_LEVEL_LINE

// Writes prefix, text and a newline; one stdio call when the line is short.
void writeLine(char const* prefix, std::size_t prefixLen, char const* text, std::size_t n) {
    char line[512];
    if (prefixLen + n < sizeof line) {
        std::memcpy(line, prefix, prefixLen);
        std::memcpy(line + prefixLen, text, n);
        line[prefixLen + n] = '\n';
        std::fwrite(line, 1, prefixLen + n + 1, stdout);
        return;
    }
    std::fwrite(prefix, 1, prefixLen, stdout);
    std::fwrite(text, 1, n, stdout);
    std::fputc('\n', stdout);
}

// The console line of a message. Caller text is only ever written as bytes,
// never used as a format.
void printConsoleLine(LogType type, String const& text) {
    auto const level = static_cast<std::int32_t>(type);
    char const* p = text.buf();
    std::size_t const n = text.len();
    if (level >= 0 && level < 3)
        return writeLine(kLevelLines[level].prefix, kLevelLines[level].prefixLen, p, n);
    if (level != 3) return;
    // A custom message that begins with one of the three tags takes its line.
    if (char const* close = static_cast<char const*>(std::memchr(p, ']', n))) {
        std::size_t const tagLen = static_cast<std::size_t>(close - p) + 1;
        for (LevelLine const& line : kLevelLines) {
            if (line.tagLen == tagLen && std::memcmp(line.tag, p, tagLen) == 0)
                return writeLine(line.prefix, line.prefixLen, p + tagLen, n - tagLen);
        }
    }
    writeLine("", 0, p, n);
}

// Calls every subscriber with the message. Must run under the log mutex.
void deliver(LogState& s, LogType type, char const* text) {
    DeliveryScope scope;
    ds::Vector<void*> const keys = s.subscribers.keys();
    for (void* key : keys) {
        // A callback may have unsubscribed a later key; look each one up afresh.
        auto const* node = s.subscribers.findNode(key);
        if (node == nullptr || node->value == nullptr) continue;
        LogCallback const cb = node->value;
        cb(key, type, text);
    }
}

String repeated(char c, std::size_t n) { return String(c, static_cast<unsigned long long>(n)); }

} // namespace

void logMessage(LogType type, String text) {
    if (t_delivering) {
        // Logged by a callback on the thread that is delivering, which holds
        // the mutex already: print it rather than deadlock on the lock or
        // hand it back to the callbacks.
        if (!text.isEmpty()) printConsoleLine(type, text);
        return;
    }
    LogState& s = state();
    String retired; // the replaced previous message, freed after the unlock
    std::lock_guard<std::mutex> lock(s.mutex);
    if (text == s.prevMsg) return;
    retired = s.prevMsg;
    s.prevMsg = text;
    if (text.isEmpty()) return;
    if (s.startupEntriesFlushed && s.subscriberCount != 0) return deliver(s, type, text.buf());
    // After the flush nothing would read a stored message.
    if (!s.startupEntriesFlushed) s.startupEntries.push_back(LogEntry{type, text});
    printConsoleLine(type, text);
}

void logMessagev(LogType type, char const* fmt, va_list args) {
    logMessage(type, String::formatv(fmt, args));
}

void logMessageTsv(LogType type, char const* fmt, va_list args) {
    String text = String("[", 0) + sys::Time::now().format("%d-%m-%Y %I:%M:%S", true) + "] " +
                  String::formatv(fmt, args);
    logMessage(type, text);
}

// The printf-style forms differ only in level and in whether they stamp.
#define QV_LOG_FORM(name, level, sink) \
    void name(char const* fmt, ...) {  \
        va_list args;                  \
        va_start(args, fmt);           \
        sink(level, fmt, args);        \
        va_end(args);                  \
    }

QV_LOG_FORM(logInfo, LogType::Info, logMessagev)
QV_LOG_FORM(logWarning, LogType::Warning, logMessagev)
QV_LOG_FORM(logError, LogType::Error, logMessagev)
QV_LOG_FORM(logCustom, LogType::Custom, logMessagev)
QV_LOG_FORM(logInfoTs, LogType::Info, logMessageTsv)
QV_LOG_FORM(logWarningTs, LogType::Warning, logMessageTsv)
QV_LOG_FORM(logErrorTs, LogType::Error, logMessageTsv)
QV_LOG_FORM(logCustomTs, LogType::Custom, logMessageTsv)

#undef QV_LOG_FORM

void logMessage(LogType type, char const* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    logMessagev(type, fmt, args);
    va_end(args);
}

void logNewLine() { logMessage(LogType::Custom, String()); }

void logSeparator() { logMessage(LogType::Custom, repeated('=', 80)); }

void logBanner(char const* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    String const m = String::formatv(fmt, args);
    va_end(args);
    // Unsigned, so that a text of 2 GiB or more cannot turn into a huge pad.
    std::uint64_t const n = m.len();
    String banner;
    if (n > 76) {
        banner = String("==== ", 0) + m + " ====";
    } else {
        String const pad = repeated('=', static_cast<std::size_t>((78 - n) / 2));
        banner = pad + " " + m + " " + pad;
    }
    // The banner holds caller text: it is logged as text, never as a format.
    logMessage(LogType::Custom, banner);
}

void subscribeLog(void* key, LogCallback cb) {
    StateLock s;
    // A stored null would count as a subscriber that swallows every message.
    if (cb == nullptr) {
        s->subscribers.erase(key);
    } else {
        s->subscribers[key] = cb;
    }
    s->subscriberCount = s->subscribers.size();
}

void unsubscribeLog(void* key) {
    StateLock s;
    s->subscribers.erase(key);
    s->subscriberCount = s->subscribers.size();
}

void flushStartupMessages() {
    StateLock s;
    if (s->startupEntriesFlushed) return;
    // Taken out and marked flushed before any callback runs, so a callback
    // that throws cannot make a later flush hand the same entries over again.
    ds::Vector<LogEntry> entries;
    entries.swap(s->startupEntries);
    s->startupEntriesFlushed = true;
    for (LogEntry const& entry : entries) deliver(s.get(), entry.type, entry.msg.buf());
}

void openLogFile(String path) {
    StateLock s;
    s->logPath = path;
}

void closeLogFile() { StateLock s; }

void setConsoleColor(ConsoleColor c) {
    static constexpr char const* kSequences[] = {kReset, "\x1b[91m", "\x1b[93m", "\x1b[96m"};
    auto const i = static_cast<std::int32_t>(c);
    if (i >= 0 && i < 4) std::fputs(kSequences[i], stdout);
}

void resetConsoleColor() { std::fputs(kReset, stdout); }

} // namespace qv
