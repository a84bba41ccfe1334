// Message, input, colour and file dialogs over the dialog layer, the user's
// language and the localized lookup.
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/dialog_layer.h"
#include "qv/fs.h"
#include "qv/os.h"

namespace qv::os {

namespace {

// The os and fs dialogs both live in this file, so one initialiser switches
// the layer to UTF-8 for both.
struct Utf8Dialogs {
    Utf8Dialogs() { impl::tinyfd_winUtf8 = 1; }
} const s_utf8Dialogs;

// Every box here goes through this call and keeps the layer's answer: 1 for ok or yes, 2 for the
// "no" of "yesnocancel", 0 for cancel, for "no" in "yesno", or when no dialog could be shown.
int messageBox(String const& title, String const& message, char const* dialogType, char const* iconType,
               bool defaultButton) {
    return impl::tinyfd_messageBox(title.buf(), message.buf(), dialogType, iconType, defaultButton ? 1 : 0);
}

// colour x 255 rounded half away from zero, low 8 bits. The conversion goes
// through int64_t, defined for every magnitude below 2^63; NaN and larger
// magnitudes (whose true low 8 bits are 0 anyway) give 0.
unsigned char toByte(double c) {
    double v = c * 255.0;
    // The offset is the largest double below 0.5. With 0.5 itself, a v of 0.49999999999999994
    // would sum to 1.0 and truncate to 1 instead of 0. Ties still go outwards: a component of 0.5
    // gives 127.5, and the sum rounds to 128.
    v += v < 0 ? -0.49999999999999994 : 0.49999999999999994;
    if (std::isnan(v) || std::fabs(v) >= 9223372036854775808.0) return 0;
    // Out-of-range components wrap rather than clamp: 2.0 gives 510, stored as 254, and -1.0 gives
    // -255, stored as 1.
    return static_cast<unsigned char>(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)) & 0xFFu);
}

} // namespace

void beep() { impl::tinyfd_beep(); }

void infoBox(String const& title, String const& message) { messageBox(title, message, "ok", "info", true); }

void warningBox(String const& title, String const& message) {
    messageBox(title, message, "ok", "warning", true);
}

void errorBox(String const& title, String const& message) { messageBox(title, message, "ok", "error", true); }

// False means either a cancel or that no dialog could be shown; a false defaultButton preselects
// the cancel button.
bool okCancelBox(String const& title, String const& message, bool defaultButton) {
    return messageBox(title, message, "okcancel", "question", defaultButton) == 1;
}

bool yesNoBox(String const& title, String const& message, bool defaultButton) {
    return messageBox(title, message, "yesno", "question", defaultButton) == 1;
}

// The return value alone can't tell "no" from a cancel; *cancelled can, being true only for answer
// 0. The layer gives this kind of box no default button, so defaultButton doesn't change it.
bool yesNoCancelBox(String const& title, String const& message, bool defaultButton, bool* cancelled) {
    int const r = messageBox(title, message, "yesnocancel", "question", defaultButton);
    if (cancelled) *cancelled = r == 0;
    return r == 1;
}

// Only YesNoCancel writes *cancelled; for the other types it keeps the value the caller gave it.
bool questionBox(String const& title, String const& message, DialogType type, bool defaultButton,
                 bool* cancelled) {
    switch (type) {
    case DialogType::YesNoCancel: return yesNoCancelBox(title, message, defaultButton, cancelled);
    case DialogType::YesNo: return yesNoBox(title, message, defaultButton);
    case DialogType::OkCancel: return okCancelBox(title, message, defaultButton);
    }
    return false;
}

// A cancel and a confirmed empty field both come back as an empty String.
String inputBox(String const& title, String const& message, String const& defaultText) {
    impl::DialogAnswer const a = impl::tinyfd_inputBox(title.buf(), message.buf(), defaultText.buf());
    return a.ok ? a.text : String();
}

math::RgbT<double> chooseColor(String const& title, math::RgbT<double> const& colour) {
    unsigned char const initial[3] = {toByte(colour[0]), toByte(colour[1]), toByte(colour[2])};
    unsigned char chosen[3] = {0, 0, 0};
    // A cancel returns the caller's colour itself, not its byte form, so fractions and
    // out-of-range components survive.
    if (!impl::tinyfd_colorChooser(title.buf(), nullptr, initial, chosen).ok) return colour;
    // Bytes that are all 0 or 1 are taken as the components themselves.
    bool const scale = (chosen[0] | chosen[1] | chosen[2]) >= 2;
    math::RgbT<double> out;
    // The factor is 1/255, so a byte of 51 becomes 0.2. Chosen bytes (1, 0, 0) stay 1.0, 0, 0,
    // while (2, 0, 0) is scaled to about 0.0078.
    for (int i = 0; i < 3; ++i)
        out[static_cast<std::size_t>(i)] = scale ? chosen[i] * 0.00392156862745098 : chosen[i];
    return out;
}

String currentLocale() {
    // The user's locale is not consulted: the result would be "en" in any
    // case, and reading it throws for a locale that is not installed.
    static String const s_locale("en");
    return s_locale;
}

// Tries the requested language, then the locale, then English, and indexes only after contains has
// confirmed the key. With entries for "de" and "en", asking for "fr" gives the "en" text.
String localizedItem(ds::HashMap<String, String> const& items, String const& language) {
    if (items.contains(language)) return items[language];
    String const locale = currentLocale();
    if (items.contains(locale)) return items[locale];
    String const english("en");
    if (items.contains(english)) return items[english];
    return String();
}

} // namespace qv::os

namespace qv::fs {

namespace {

enum class DialogType { Open = 0, Save = 1, Folder = 2 };

StringVector fsDialog(DialogType type, bool multiple, String const& title, String const& defaultPath,
                      String description, StringVector const& filters) {
    // "Images" with filters png and jpg is shown as "Images (png, jpg)", using the filters as the
    // caller wrote them.
    if (!filters.empty()) description = description + " (" + filters.join(", ") + ")";
    StringVector patterns;
    for (String const& f : filters) {
        if (f.startsWith("*")) {
            patterns.push_back(f);
        } else {
            // Both "png" and ".png" become "*.png".
            patterns.push_back(String("*") + (f.startsWith(".") ? f : String(".") + f));
        }
    }
    // These pointers borrow from the strings in patterns, which must stay alive and unchanged
    // until the dialog call returns.
    std::vector<char const*> bytes;
    for (String const& p : patterns) bytes.push_back(p.buf());
    int const count = static_cast<int>(bytes.size());
    char const* const* const array = count > 0 ? bytes.data() : nullptr;

    impl::DialogAnswer a;
    switch (type) {
    case DialogType::Open:
        a = impl::tinyfd_openFileDialog(title.buf(), defaultPath.buf(), count, array, description.buf(),
                                        multiple ? 1 : 0);
        break;
    case DialogType::Save:
        a = impl::tinyfd_saveFileDialog(title.buf(), defaultPath.buf(), count, array, description.buf());
        break;
    // A folder dialog uses neither the patterns, the description nor multiple.
    case DialogType::Folder: a = impl::tinyfd_selectFolderDialog(title.buf(), defaultPath.buf()); break;
    }
    String const answer = a.ok ? a.text : String();
    // With multiple, the layer joins the chosen paths by "|", so "/a/x|/a/y" becomes two entries
    // here.
    return answer.split('|', true, false);
}

// Guards the index, so an empty list becomes an empty String for the single-path functions.
String first(StringVector const& list) { return list.empty() ? String() : list[0]; }

} // namespace

String browseFile(String const& title, String const& defaultPath, String const& description,
                  StringVector const& filters) {
    return first(fsDialog(DialogType::Open, false, title, defaultPath, description, filters));
}

StringVector browseFiles(String const& title, String const& defaultPath, String const& description,
                         StringVector const& filters) {
    return fsDialog(DialogType::Open, true, title, defaultPath, description, filters);
}

String saveFile(String const& title, String const& defaultPath, String const& description,
                StringVector const& filters) {
    return first(fsDialog(DialogType::Save, false, title, defaultPath, description, filters));
}

String browseDir(String const& title, String const& defaultPath) {
    return first(fsDialog(DialogType::Folder, false, title, defaultPath, String(), StringVector()));
}

} // namespace qv::fs
