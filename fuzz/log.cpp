// Fuzz target: the input as message text at every level, as the custom-level
// text whose leading tag picks the console line, and as banner text; then the
// same text handed to subscribers, one of which logs from its callback.
// Console output goes to a scratch file so each line can be checked byte for byte.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "check.h"
#include "qv/log.h"
#include "qv/string.h"

namespace {

std::string const kReset = "\x1b[0m";

// Points stdout at a scratch file, emptied before each case.
void resetConsole() {
    std::fflush(stdout);
    FUZZ_CHECK(ftruncate(STDOUT_FILENO, 0) == 0);
    FUZZ_CHECK(lseek(STDOUT_FILENO, 0, SEEK_SET) == 0);
}

std::string console() {
    std::fflush(stdout);
    std::string out;
    char buf[4096];
    off_t at = 0;
    for (ssize_t n; (n = pread(STDOUT_FILENO, buf, sizeof buf, at)) > 0; at += n)
        out.append(buf, static_cast<size_t>(n));
    return out;
}

std::string levelLine(int level, std::string const& text) {
    static char const* const colour[] = {"\x1b[96m", "\x1b[93m", "\x1b[91m"};
    static char const* const tags[] = {"[INFO]", "[WARN]", "[ERROR]"};
    return colour[level] + std::string(tags[level]) + kReset + " " + text + "\n";
}

// The console line of a message: coloured tag for the three levels; for the
// custom level, a leading "[INFO]", "[WARN]" or "[ERROR]" (the text up to its
// first ']') turns into that level's line with the rest of the text, and any
// other text is printed as it is. Caller text is never read as a format.
std::string expectedLine(int level, std::string const& text) {
    if (text.empty()) return "";
    if (level < 3) return levelLine(level, text);
    size_t close = text.find(']');
    std::string tag = close == std::string::npos ? "" : text.substr(0, close + 1);
    std::string rest = close == std::string::npos ? "" : text.substr(close + 1);
    static char const* const tags[] = {"[INFO]", "[WARN]", "[ERROR]"};
    for (int l = 0; l < 3; ++l)
        if (tag == tags[l]) return levelLine(l, rest);
    return text + "\n";
}

std::string expectedBanner(std::string const& m) {
    int n = static_cast<int>(m.size());
    if (n > 76) return "==== " + m + " ====\n";
    std::string pad(static_cast<size_t>((78 - n) / 2), '=');
    return pad + " " + m + " " + pad + "\n";
}

struct Seen {
    int calls = 0;
    qv::LogType type = qv::LogType::Info;
    std::string text;
} g_seen;

void record(void*, qv::LogType type, char const* text) {
    ++g_seen.calls;
    g_seen.type = type;
    g_seen.text = text;
}

// Logs from inside delivery: must neither deadlock nor reach the subscribers.
void reenter(void*, qv::LogType, char const*) { qv::logInfo("%s", "logged from a callback"); }

int g_keyA, g_keyB;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    static bool init = [] {
        FILE* scratch = std::tmpfile();
        FUZZ_CHECK(scratch && dup2(fileno(scratch), STDOUT_FILENO) >= 0);
        qv::flushStartupMessages(); // from here on nothing is kept in memory
        return true;
    }();
    (void)init;

    std::string text = fuzz::asText(data, size);
    qv::String s(text.c_str());

    // No subscriber: each level prints its line; an exact repeat prints nothing.
    for (int level = 0; level < 4; ++level) {
        qv::logNewLine();
        resetConsole();
        qv::logMessage(static_cast<qv::LogType>(level), s);
        qv::logMessage(static_cast<qv::LogType>(level), s);
        FUZZ_CHECK(console() == expectedLine(level, text));
    }
    qv::logNewLine();
    resetConsole();
    qv::logCustom("%s", text.c_str());
    FUZZ_CHECK(console() == expectedLine(3, text));

    // The time-stamped form: "[dd-mm-YYYY hh:mm:ss] " before the text.
    qv::logNewLine();
    resetConsole();
    qv::logErrorTs("%s", text.c_str());
    std::string stamped = console();
    std::string head = levelLine(2, "").substr(0, levelLine(2, "").size() - 1);
    FUZZ_CHECK(stamped.size() == head.size() + 22 + text.size() + 1);
    FUZZ_CHECK(stamped.compare(0, head.size() + 1, head + "[") == 0);
    FUZZ_CHECK(stamped.compare(head.size() + 20, std::string::npos, "] " + text + "\n") == 0);

    qv::logNewLine();
    resetConsole();
    qv::logBanner("%s", text.c_str());
    FUZZ_CHECK(console() == expectedBanner(text));

    // The input as format text, every '%' doubled: formatted exactly once,
    // so the line shows the input itself. A non-literal format is the point here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
    std::string format;
    for (char c : text) format += c == '%' ? "%%" : std::string(1, c);
    for (int level = 0; level < 4; ++level) {
        qv::logNewLine();
        resetConsole();
        qv::logMessage(static_cast<qv::LogType>(level), format.c_str());
        FUZZ_CHECK(console() == expectedLine(level, text));
    }
    qv::logNewLine();
    resetConsole();
    qv::logBanner(format.c_str());
    FUZZ_CHECK(console() == expectedBanner(text));
#pragma GCC diagnostic pop

    // Subscribers: the message reaches the recording one unchanged and prints
    // nothing itself; the one that logs from its callback only adds its line.
    qv::subscribeLog(&g_keyA, record);
    qv::subscribeLog(&g_keyB, reenter);
    qv::logNewLine();
    resetConsole();
    g_seen = Seen();
    qv::logMessage(qv::LogType::Warning, s);
    if (text.empty()) {
        FUZZ_CHECK(g_seen.calls == 0);
        FUZZ_CHECK(console().empty());
    } else {
        FUZZ_CHECK(g_seen.calls == 1);
        FUZZ_CHECK(g_seen.type == qv::LogType::Warning);
        FUZZ_CHECK(g_seen.text == text);
        if (text != "logged from a callback") FUZZ_CHECK(console() == levelLine(0, "logged from a callback"));
    }
    qv::unsubscribeLog(&g_keyA);
    qv::unsubscribeLog(&g_keyB);
    return 0;
}
