// Private to the library: the dialog layer behind the message, input, colour
// and file dialogs. On POSIX it runs zenity when a display exists (DISPLAY or
// WAYLAND_DISPLAY set and not empty); without a display or without zenity
// every call answers "cancelled" at once and starts no process.
//
// Every caller text reaches zenity as one argument element, so no text is
// ever read as an option or by a shell. Nothing here logs, prints to standard
// output or touches the current-error record; errno is kept as it was.
// Threads: each call has its own pipe and child; several may run at once.
#pragma once

#include "qv/string.h"

namespace qv::impl {

// The UTF-8 switch of the dialog library, set to 1 by a static initialiser
// of the os and fs dialogs. Texts are UTF-8 on every POSIX system, so it has
// no effect here.
extern int tinyfd_winUtf8;

// What a text-returning dialog gives back: the text when the user confirmed
// (`ok`), nothing when the dialog was cancelled or could not be shown.
struct DialogAnswer {
    bool ok = false;
    qv::String text;
};

// Null texts count as "". dialogType is "ok", "okcancel", "yesno" or
// "yesnocancel"; iconType "info", "warning", "error" or "question".
// 1 for ok or yes, 0 for cancel or no; "yesnocancel" gives 1 yes, 2 no,
// 0 cancel (a closed window included). 0 when no dialog can be shown.
int tinyfd_messageBox(char const* title, char const* message, char const* dialogType, char const* iconType,
                      int defaultButton);

// The entered text; a confirmed empty field is an ok "".
DialogAnswer tinyfd_inputBox(char const* title, char const* message, char const* defaultInput);

// The chosen colour as "#rrggbb" with its bytes in resultRGB; defaultRGB is
// the colour shown first (defaultHexRGB is not read). On cancel resultRGB is
// left alone.
DialogAnswer tinyfd_colorChooser(char const* title, char const* defaultHexRGB,
                                 unsigned char const defaultRGB[3], unsigned char resultRGB[3]);

// The chosen path; with allowMultiple, several joined by "|". The path is not
// checked for existence.
DialogAnswer tinyfd_openFileDialog(char const* title, char const* defaultPath, int numPatterns,
                                   char const* const* patterns, char const* description, int allowMultiple);
DialogAnswer tinyfd_saveFileDialog(char const* title, char const* defaultPath, int numPatterns,
                                   char const* const* patterns, char const* description);
DialogAnswer tinyfd_selectFolderDialog(char const* title, char const* defaultPath);

// "\a" to standard error when it is a terminal; nothing otherwise.
void tinyfd_beep();

// Runs `path` in place of zenity (tests point it at a fake program); "" goes
// back to the zenity found in PATH.
void setDialogProgram(qv::String const& path);

} // namespace qv::impl
