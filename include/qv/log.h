// The library's one process-wide log.
//
// A message has a level and a text. Until flushStartupMessages() runs, every
// message is printed to standard output as one line with a coloured level tag
// and stored; the flush hands the stored messages to the subscribers once.
// After it, messages go to the subscribers when any is registered and are
// printed otherwise. A message equal to the previous one is dropped, whatever
// its level; an empty message prints nothing. Nothing here reports failure; a
// failed allocation or an exception thrown by a callback passes through.
//
// Thread-safety: any thread may log; one mutex serialises the log state, so
// console lines never interleave. Callbacks run on the logging thread while
// that mutex is held. A log call a callback makes on that thread is printed to
// the console instead of being delivered; subscribing and unsubscribing from a
// callback act at once. setConsoleColor and resetConsoleColor take no lock.
// The log stays usable while the process exits.
//
//   qv::logInfo("Loaded %d files", 3);         // printed and stored
//   qv::subscribeLog(&key, toStatusBar);       // void toStatusBar(void*, LogType, char const*)
//   qv::flushStartupMessages();                // the stored messages reach toStatusBar
//   qv::logWarning("Disk %s is almost full", "C:");
#pragma once

#include <cstdarg>
#include <cstdint>

#include "qv/config.h"
#include "qv/string.h"

namespace qv {

enum class LogType : std::int32_t {
    Info = 0,
    Warning = 1,
    Error = 2,
    Custom = 3,
};

enum class ConsoleColor : std::int32_t {
    Default = 0,
    Red = 1,
    Yellow = 2,
    Cyan = 3,
};

// Called with the key it was registered under, the level and the message's
// NUL-terminated UTF-8 text, valid only during the call.
using LogCallback = void (*)(void* key, LogType level, char const* text);

// One message logged before the flush.
struct LogEntry {
    LogType type = LogType::Info;
    String msg;
};

// Logs text at the level. Levels above Custom print nothing but are otherwise
// handled like the others.
void logMessage(LogType type, String text);

// Logs the printf-style text of fmt and its arguments.
void logMessage(LogType type, char const* fmt, ...) QV_PRINTF_LIKE(2, 3);
void logMessagev(LogType type, char const* fmt, va_list args) QV_PRINTF_LIKE(2, 0);

// Logs "[dd-mm-YYYY hh:MM:SS] " (local time, 12-hour clock, no AM/PM mark)
// followed by the printf-style text. The stamp takes part in the repeat test.
void logMessageTsv(LogType type, char const* fmt, va_list args) QV_PRINTF_LIKE(2, 0);

void logInfo(char const* fmt, ...) QV_PRINTF_LIKE(1, 2);
void logWarning(char const* fmt, ...) QV_PRINTF_LIKE(1, 2);
void logError(char const* fmt, ...) QV_PRINTF_LIKE(1, 2);
// A custom message that begins with "[INFO]", "[WARN]" or "[ERROR]" prints
// with that tag's colour; any other prints as it is.
void logCustom(char const* fmt, ...) QV_PRINTF_LIKE(1, 2);

void logInfoTs(char const* fmt, ...) QV_PRINTF_LIKE(1, 2);
void logWarningTs(char const* fmt, ...) QV_PRINTF_LIKE(1, 2);
void logErrorTs(char const* fmt, ...) QV_PRINTF_LIKE(1, 2);
void logCustomTs(char const* fmt, ...) QV_PRINTF_LIKE(1, 2);

// Logs the empty message: prints nothing, but the next message is logged even
// when it repeats the one before.
void logNewLine();

// Logs 80 '=' as a custom message; a second separator in a row is dropped.
void logSeparator();

// Logs the formatted text centred in '=' as a custom message:
// logBanner("abcdefghij") -> 34 '=', " abcdefghij ", 34 '='. Texts over 76
// bytes get "==== " and " ====".
void logBanner(char const* fmt, ...) QV_PRINTF_LIKE(1, 2);

// Registers cb under key, replacing any callback already there. A null cb
// unregisters key.
void subscribeLog(void* key, LogCallback cb);

// Unregisters key; an absent key changes nothing.
void unsubscribeLog(void* key);

// Hands every stored start-up message to the subscribers, in logging order,
// then drops them; only the first call does anything. Prints nothing. Should a
// callback throw, the rest of the stored messages are dropped with the
// exception, never delivered again.
void flushStartupMessages();

// Remembers path; no file is opened or written.
void openLogFile(String path);
void closeLogFile();

// Prints the colour's escape sequence to standard output; values outside
// Default..Cyan print nothing.
void setConsoleColor(ConsoleColor c);

// Prints the reset sequence ESC "[0m".
void resetConsoleColor();

} // namespace qv
