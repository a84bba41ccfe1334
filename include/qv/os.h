// Operating-system services: environment, host name, dynamic libraries, child
// processes and system switches; message dialogs, the user's language and
// localized lookup.
//
// Environment, libraries and processes report through their results (an
// empty text, -1, null, false) and the current-error record: each system call
// that matters is bracketed, so the record afterwards holds its outcome under
// the function's name ("getEnv", "setEnv", "dlOpen", "dlClose", "dlSym",
// "execV"). Only putEnv and execV also log. execV returns 0 once the child has
// started (and, when waited for, ended), whatever its exit status, a death by
// signal included. It drops empty arguments (so later ones shift), never
// reads its fourth argument, does no PATH search and passes the child only
// nine of the parent's variables (listed at execV). openPath always returns
// true. A child started without waiting is reaped by the next execV or
// openPath call, so at most the most recent such child lingers as a zombie;
// the library waits only for the pids it started, never for any child.
//
// Threads: one lock orders this library's own environment calls. The C
// library reads TZ and the locale variables without it, and other code's
// setenv is outside it: change the environment before starting threads.
//
// Dialogs block the calling thread until the user answers. They run zenity
// when a display exists (DISPLAY or WAYLAND_DISPLAY set and not empty); without
// a display, or without zenity, each answers "cancelled" at once and starts no
// process. Dialogs, currentLocale and localizedItem never log or record an
// error. The language is always "en".
//
// (Opening paragraph: to be completed with the modules.)
#pragma once

#include <cstdint>
#include <thread>

#include "qv/hash_map.h"
#include "qv/math.h"
#include "qv/string.h"
#include "qv/string_vector.h"

namespace qv::os {

// ---- Environment, host name and dynamic libraries (src/platform/env.cpp, dynlib.cpp)

// The host name; "" when it cannot be read. Records nothing.
String machineName();

// Every entry of the environment ("name=value"), in the environment's order.
StringVector env();

// The variable's value, "" when it is not set. An empty name gives "" and
// leaves the record alone.
String getEnv(String const& name);

// Sets name to value; an empty value removes the variable. With overwrite
// false a variable with a non-empty value is kept (result 0, the record that of
// the getEnv that read it); one set to "" counts as not set. 0 on success, -1
// on failure (an empty name: -1 with nothing recorded).
long long setEnv(String const& name, String const& value, bool overwrite);
template <class P>
long long setEnv(String const&, String const&, P const*) = delete;

// Sets or removes a variable given as "name=value"; only the first "=" splits,
// and "name=" removes it. A text without a name logs an error giving only its
// length (it may be a secret) and returns -1.
long long putEnv(String const& text);

// setEnv(name, "", true).
long long unsetEnv(String const& name);

// getEnv("PATH") and setEnv("PATH", path, true).
String getPath();
long long setPath(String const& path);

// Loads a dynamic library (lazy binding, global symbols). A bare name (no "/")
// is tried first as "dir/name" in each existing entry of searchDirs, in order
// (an entry naming a file stands for its directory), then by the loader's own
// search; a name with a "/" is loaded as it is. PATH is never read or
// changed. The record is that of the load, its message followed by
// "dlOpen search dirs not found: a,b" when entries were neither file nor
// directory. Null on failure; the empty name gives the main program's handle
// and records nothing.
void* dlOpen(String const& name, StringVector const& searchDirs);

// Unloads a library; true on success. Null or the default-search handle is
// true and records nothing.
bool dlClose(void* handle);

// The symbol's address in handle, or in every loaded image for a null handle;
// null when it is missing.
void* dlSym(String const& name, void* handle);

// ---- Child processes and system switches (src/platform/process.cpp)

// Starts the program at path, used as given (no PATH search), with the
// arguments path first, then every non-empty element of args: {"-N", "", "-f",
// "k"} passes "-N", "-f", "k", so later arguments shift. The child's
// environment holds only the parent's COMMAND_MODE, HOME, LOGNAME, PATH, PWD,
// SHELL, SSH_AUTH_SOCK, TMPDIR and USER entries (names matched after leading
// white space, in any case; the entries passed unchanged). The fourth argument
// is never read. Returns the spawn's error number (logged) when the program
// cannot start; otherwise 0, at once when wait is false, else once the child
// has ended, whatever its status; -1 (logged) when waiting failed. An
// interrupted wait is repeated; a child reaped elsewhere counts as ended.
long long execV(String const& path, StringVector const& args, bool wait, StringVector const& unused);
template <class P>
long long execV(String const&, StringVector const&, P const*, StringVector const&) = delete;

// Whether the process runs translated on an arm64 Mac; false elsewhere.
bool runningOnRosetta();

// Opens a URL (any text with "://", backslashes turned to "/") or a path (in
// its normalized form) with the system's default handler, without waiting.
// Always true: the outcome is not known. The second argument is neither read
// nor written; nothing is logged or recorded. On Linux this runs xdg-open, and
// only when DISPLAY or WAYLAND_DISPLAY is set.
bool openPath(String const& target, String& unused);

// App Nap switches; they do nothing outside macOS.
void enableAppNap();
void disableAppNap();

// The application's high-priority wish: a plain flag, unsynchronised (set it
// before other threads read it), with no effect on the system.
void enableHighPriority();
void disableHighPriority();
bool useHighPriority();

// Always 1.
int numProcessorGroups();
// The number of hardware threads, whatever the group.
int numLogicalProcessors(int group);
// Always false: affinity is never set here.
bool shouldSetThreadAffinity(unsigned n);
// Does nothing.
void setThreadAffinity(std::thread& t, unsigned n);

// ---- Message dialogs, user language and localized lookup (src/platform/dialogs.cpp)

// The buttons of questionBox. Other values are allowed: they show nothing.
enum class DialogType : std::int32_t { OkCancel = 0, YesNo = 1, YesNoCancel = 2 };

// The terminal bell on standard error when that is a terminal; never starts a
// process or writes to standard output.
void beep();

// A box with one OK button and the icon of its name.
void infoBox(String const& title, String const& message);
void warningBox(String const& title, String const& message);
void errorBox(String const& title, String const& message);

// True for OK (yes); false for cancel (no), a closed window or no dialog.
// defaultButton true makes OK (yes) the default.
bool okCancelBox(String const& title, String const& message, bool defaultButton);
bool yesNoBox(String const& title, String const& message, bool defaultButton);
template <class P>
bool okCancelBox(String const&, String const&, P const*) = delete;
template <class P>
bool yesNoBox(String const&, String const&, P const*) = delete;

// True for yes. A non-null `cancelled` receives whether the box was cancelled
// (Cancel, Escape, a closed window or no dialog): "no" gives false and stores
// false. defaultButton is not read: the three buttons have no default.
bool yesNoCancelBox(String const& title, String const& message, bool defaultButton, bool* cancelled);
template <class P>
bool yesNoCancelBox(String const&, String const&, P const*, bool*) = delete;

// The box of `type`: YesNoCancel as yesNoCancelBox (storing `cancelled`),
// YesNo and OkCancel as their boxes (`cancelled` untouched). Any other type
// shows nothing and gives false.
bool questionBox(String const& title, String const& message, DialogType type, bool defaultButton,
                 bool* cancelled);
template <class P>
bool questionBox(String const&, String const&, DialogType, P const*, bool*) = delete;

// The entered text; "" when cancelled, as for a confirmed empty field.
String inputBox(String const& title, String const& message, String const& defaultText);

// The chosen colour, or `colour` itself when cancelled. The box opens on the
// bytes of colour x 255 rounded half away from zero, low 8 bits kept (1.2
// gives 50; NaN, infinities and magnitudes of 2^63 or more give 0). A choice
// whose bytes are all 0 or 1 comes back as those values, (1, 0, 1) as
// (1.0, 0.0, 1.0); any other as bytes x 0.00392156862745098.
math::RgbT<double> chooseColor(String const& title, math::RgbT<double> const& colour);

// The user's language as a lower-case two-letter id: always "en" (the user's
// locale is not read, so this never throws).
String currentLocale();

// The text for `language`, else for currentLocale(), else for "en", else "".
// Keys match by their 64-bit hash alone; the map is only read.
String localizedItem(ds::HashMap<String, String> const& items, String const& language);

} // namespace qv::os
