/*
 * Reads a command line into trimmed arguments and matches them against a table of option
 * definitions that the caller can extend. The public handle at the end of the file forwards to a
 * body that holds the arguments, the definitions and a count of each option's spellings.
 * Construction installs four built-in options and then reads the arguments once for their flags
 * and paths. Later queries scan the stored arguments again with the definitions of that moment, so
 * callers add their own options before they ask for values or unknown arguments.
 */
#include "qv/args.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "qv/log.h"
#include "qv/sys_time.h"
#include "qv/vector.h"

namespace qv {
namespace impl {

// Two groups of state live here. The path and flag members are a snapshot taken by postProcess(),
// which a later add() does not refresh; have(), value() and unknown() work from m_sArgs and the
// definitions at the time of the call.
class Args : public RefCounted {
public:
    // One option definition.
    struct Arg {
        qv::String shortName;
        qv::String longName;
        qv::String description;
        qv::String valueName;
        qv::StringVector forms; // "-s", "--l", "/s", "/l" lower-cased, and "/?" for "help"
    };

    Args() = default;
    ~Args() override = default;

    void init();
    // Trims the arguments in place, builds the pointer array and reads the
    // built-in options.
    void postProcess();

    void add(qv::String const& shortName, qv::String const& longName, qv::String const& valueName,
             qv::String const& description);
    // Index of the first definition whose short or long name is name (without
    // its leading and trailing '-' and '/'), ignoring case; -1 when none is.
    std::int64_t find(qv::String const& name) const;
    bool have(qv::String const& name) const;
    qv::String value(qv::String const& name, qv::String const& defaultValue) const;
    qv::StringVector values(qv::String const& name) const;
    qv::StringVector unknown() const;
    void report() const;
    qv::String rawArguments() const;
    qv::String usage() const;
    qv::String help(qv::String const& appName, qv::String const& command, qv::String const& versionText,
                    qv::String usageTail, qv::String const& example, qv::String const& noticeText) const;

    // Whether a is an option: it begins with "-", or with "/" and its head
    // is a form of a current definition, so an absolute path is plain.
    bool isArg(qv::String const& a) const;
    // The head of an option (the text before its first ':', or all of it);
    // empty for a plain argument.
    qv::String extractArg(qv::String const& a) const;
    // The text after an option's first ':'; empty for a plain argument.
    qv::String extractValue(qv::String const& a) const;

    // Item 0 is taken to be the program name: unknown() skips it, and the input path fallback
    // starts at item 1. The pointers in m_cArgs refer to these strings, so changing them after
    // postProcess() would leave argv() stale.
    qv::StringVector m_sArgs;
    ds::Vector<char*> m_cArgs; // m_sArgs' texts and a null pointer
    qv::String m_iPath;
    qv::String m_oPath;
    bool m_versionRequested = false;
    bool m_helpRequested = false;
    ds::Vector<Arg> m_args;

private:
    // Strings that compare equal must give the same hash, or a form that was counted would not be
    // found again.
    struct Hash {
        std::size_t operator()(qv::String const& s) const noexcept {
            return static_cast<std::size_t>(s.hash());
        }
    };

    bool matchesAt(std::int64_t index, qv::String const& a) const {
        return headMatches(index, extractArg(a));
    }
    // Whether the head h of an option is a form of definition index.
    bool headMatches(std::int64_t index, qv::String const& h) const;
    // Whether head is, ignoring case, a form of any definition.
    bool isForm(qv::String const& head) const;
    // Adds or withdraws one definition's forms in m_formCount. Each change to a definition's forms
    // needs the matching call, since isForm() consults the counts and not m_args.
    void countForms(qv::StringVector const& forms, bool adding);

    // How many definitions have each form, so the "/" test and unknown() look
    // a head up at once instead of walking every definition.
    std::unordered_map<qv::String, std::uint32_t, Hash> m_formCount;
};

namespace {

// Cuts at the first colon only, so "--out:a:b" gives "--out", and extractValue() correspondingly
// gives "a:b".
qv::String head(qv::String const& a) {
    int const colon = a.find(':');
    return colon >= 0 ? a.left(static_cast<std::size_t>(colon)) : a;
}

void appendPiece(std::string& out, qv::String const& s) { out.append(s.buf(), s.len()); }
void appendPiece(std::string& out, char const* s) { out += s; }

// Appends the pieces in order to one growing text, so a help text of many
// definitions is built in one pass.
template <class... Pieces>
void append(std::string& out, Pieces const&... pieces) {
    (appendPiece(out, pieces), ...);
}

// Serves the names whose value postProcess() has already settled, and reports through isPath
// whether name was one of them. An empty path is still an answer, which the returned string alone
// could not tell from no match. Other spellings, such as "--input", fall through to the caller's
// general search.
qv::String pathValue(Args const& b, qv::String const& name, bool& isPath) {
    isPath = true;
    if (name == "i" || name == "input") return b.m_iPath;
    if (name == "o" || name == "output") return b.m_oPath;
    isPath = false;
    return qv::String();
}

} // namespace

// Must run before postProcess(), which looks these four options up by name. It leaves m_sArgs
// alone, so the arguments may be stored before or after it. The definitions and their form counts
// are cleared together to stay in step.
void Args::init() {
    m_iPath = "";
    m_oPath = "";
    m_versionRequested = false;
    m_helpRequested = false;
    m_args.clear();
    m_formCount.clear();
    add("v", "version", "", "Print application version to the console.");
    add("h", "help", "", "Print this help text.");
    add("i", "input", "path", "Input file path.");
    add("o", "output", "path", "Output file path.");
}

void Args::postProcess() {
    std::uint64_t const n = m_sArgs.size();
    qv::String* items = m_sArgs.begin();
    for (std::uint64_t i = 0; i < n; ++i) items[i] = items[i].trim(true, true);

    // One slot more than the count: the array ends in a null pointer, as
    // execv and getopt expect of an argv.
    m_cArgs.clear();
    m_cArgs.reserve(n + 1);
    for (std::uint64_t i = 0; i < n; ++i) m_cArgs.push_back(const_cast<char*>(items[i].buf()));
    m_cArgs.push_back(nullptr);

    // Looked up once for the whole loop; the indices stay valid because nothing in it changes
    // m_args.
    std::int64_t const version = find("version");
    std::int64_t const help = find("help");
    std::int64_t const input = find("input");
    std::int64_t const output = find("output");
    for (std::uint64_t i = 0; i < n; ++i) {
        qv::String const& a = items[i];
        qv::String const h = extractArg(a);
        if (headMatches(version, h)) m_versionRequested = true;
        if (headMatches(help, h)) m_helpRequested = true;
        // Later arguments overwrite earlier ones: "-i:a" followed by "-i:b" leaves "b".
        if (headMatches(input, h)) {
            m_iPath = extractValue(a);
            if (m_iPath.isEmpty()) m_iPath = a;
        }
        if (headMatches(output, h)) {
            m_oPath = extractValue(a);
            if (m_oPath.isEmpty()) m_oPath = a;
        }
    }
    // Without an input option, the first argument after the program name serves as the input path
    // unless it begins with "-": {"app", "a.txt"} gives "a.txt".
    if (m_iPath.isEmpty() && n >= 2 && items[1][0] != '-') m_iPath = items[1];
}

void Args::countForms(qv::StringVector const& forms, bool adding) {
    for (qv::String const& f : forms) {
        if (adding) {
            ++m_formCount[f];
        } else {
            auto it = m_formCount.find(f);
            // An entry is erased when its count reaches zero, because isForm() tests only whether
            // the form is present.
            if (it != m_formCount.end() && --it->second == 0) m_formCount.erase(it);
        }
    }
}

// Overwrites the first definition that shares the long or the short name, or appends a new one.
// Only that first match is replaced, so forms can overlap: add("i", "output", ...) on the built-in
// table rewrites the input entry and keeps the old output entry, and "--output" is then counted
// twice.
void Args::add(qv::String const& shortName, qv::String const& longName, qv::String const& valueName,
               qv::String const& description) {
    Arg* def = nullptr;
    for (Arg& existing : m_args) {
        if (existing.longName == longName) {
            logWarning("Redefining arg with long form: '%s'", longName.buf());
        } else if (existing.shortName == shortName) {
            logWarning("Redefining arg with short form: '%s'", shortName.buf());
        } else {
            continue;
        }
        def = &existing;
        // The old forms are withdrawn while def still holds them; once the fields below are
        // overwritten, it would be too late to know which counts to lower.
        countForms(def->forms, false);
        break;
    }
    if (def == nullptr) {
        m_args.push_back(Arg());
        // The address is taken after push_back, which may move the elements.
        def = &m_args.back();
    }
    def->shortName = shortName;
    def->longName = longName;
    def->description = description;
    def->valueName = valueName;
    qv::String const s = shortName.toLower(true);
    qv::String const l = longName.toLower(true);
    // The order is fixed: usage() prints form 0, and help() prints forms 0 to 3 by position and
    // form 4 for "help".
    qv::StringVector forms{qv::String("-") + s, qv::String("--") + l, qv::String("/") + s,
                           qv::String("/") + l};
    if (longName == "help") forms.push_back("/?");
    def->forms = forms;
    countForms(forms, true);
}

bool Args::isForm(qv::String const& h) const {
    // Every form is lower-case ASCII already, so folding the head alone
    // compares as compareNoCase would.
    return m_formCount.find(h.toLower(true)) != m_formCount.end();
}

// With the built-in table "/i:in.txt" is an option, since its head "/i" is a form, while
// "/tmp/in.txt" is plain. A later add() can change the answer for a "/" argument, but not for a
// "-" one.
bool Args::isArg(qv::String const& a) const {
    if (a[0] == '-') return true;
    return a[0] == '/' && isForm(head(a));
}

qv::String Args::extractArg(qv::String const& a) const { return isArg(a) ? head(a) : qv::String(); }

qv::String Args::extractValue(qv::String const& a) const {
    return isArg(a) && a.contains(':') ? a.fromFirst(':', false) : qv::String();
}

std::int64_t Args::find(qv::String const& name) const {
    qv::String const bare = name.trimChars("-", "").trimChars("/", "");
    for (std::uint64_t i = 0; i < m_args.size(); ++i) {
        if (m_args[i].shortName.compareNoCase(bare) == 0 || m_args[i].longName.compareNoCase(bare) == 0)
            return static_cast<std::int64_t>(i);
    }
    return -1;
}

// Accepts the -1 of a failed find() and the empty head of a plain argument, and matches neither,
// so callers pass both on without a test.
bool Args::headMatches(std::int64_t index, qv::String const& h) const {
    return index >= 0 && !h.isEmpty() && m_args[static_cast<std::uint64_t>(index)].forms.contains(h, true);
}

bool Args::have(qv::String const& name) const {
    std::int64_t const index = find(name);
    for (qv::String const& a : m_sArgs)
        if (matchesAt(index, a)) return true;
    return false;
}

// Scans from the end, so the last occurrence with a non-empty value wins: "-x:1 -x:2 -x" gives "2"
// once x is defined. The default is returned only when no occurrence carries a value.
qv::String Args::value(qv::String const& name, qv::String const& defaultValue) const {
    bool isPath = false;
    qv::String const path = pathValue(*this, name, isPath);
    // A path name ends here with the path found at construction, even an empty one; defaultValue
    // plays no part.
    if (isPath) return path;
    std::int64_t const index = find(name);
    qv::String const* first = m_sArgs.begin();
    for (qv::String const* it = m_sArgs.end(); it != first;) {
        --it;
        if (!matchesAt(index, *it)) continue;
        qv::String const v = extractValue(*it).trim(true, true);
        if (!v.isEmpty()) return v;
    }
    return defaultValue;
}

qv::StringVector Args::values(qv::String const& name) const {
    qv::StringVector out;
    bool isPath = false;
    qv::String const path = pathValue(*this, name, isPath);
    if (isPath) out.push_back(path);
    std::int64_t const index = find(name);
    // Runs forward, so the values come out in command-line order.
    for (qv::String const& a : m_sArgs) {
        if (!matchesAt(index, a)) continue;
        qv::String const v = extractValue(a).trim(true, true);
        if (!v.isEmpty()) out.push_back(v);
    }
    return out;
}

qv::StringVector Args::unknown() const {
    qv::StringVector out;
    std::uint64_t const n = m_sArgs.size();
    qv::String const* items = m_sArgs.begin();
    // A "/" argument is an option only when its head is a form, so only "-"
    // arguments can be unknown.
    for (std::uint64_t i = 1; i < n; ++i) {
        if (items[i][0] == '-' && !isForm(head(items[i]))) out.push_back(items[i]);
    }
    return out;
}

// Logs nothing when every option is known; otherwise the whole command line goes first, as context
// for the error.
void Args::report() const {
    qv::StringVector const u = unknown();
    if (u.empty()) return;
    logInfo("Received arguments: %s", m_sArgs.join(" ").buf());
    logError("Unknown argument%s: %s", u.size() == 1 ? "" : "s", u.join(", ").buf());
}

qv::String Args::rawArguments() const { return m_sArgs.join(" "); }

// Joins the first form of each definition in table order; the built-in options alone give
// "[-v|-h|-i|-o]".
qv::String Args::usage() const {
    qv::StringVector first;
    first.reserve(m_args.size());
    for (Arg const& def : m_args) first.push_back(def.forms[0]);
    return qv::String::format("[%s]", first.join("|").buf());
}

qv::String Args::help(qv::String const& appName, qv::String const& command, qv::String const& versionText,
                      qv::String usageTail, qv::String const& example, qv::String const& noticeText) const {
    // The tail brings its own leading space, so an empty one leaves no double space after the
    // command. It is taken by value to allow this change.
    if (!usageTail.isEmpty()) usageTail = qv::String(" ") + usageTail;
    qv::String const notice =
        noticeText.isEmpty() ? qv::String("Copyright (c) ") + qv::String(qv::sys::Time::year()) : noticeText;

    std::string out;
    append(out, appName, " ", versionText, " - ", notice, "\n");
    append(out, "\nUSAGE\n\n    ", command, usageTail, " ", usage(), "\n");
    if (!example.isEmpty()) append(out, "\nEXAMPLE\n\n    ", command, " ", example, "\n");
    append(out, "\nOPTIONS\n");
    for (Arg const& def : m_args) {
        qv::String const v =
            def.valueName.isEmpty() ? qv::String() : qv::String::format(":<%s>", def.valueName.buf());
        qv::StringVector const& f = def.forms;
        // For the input option v is ":<path>", so the two lines below read "-i:<path> [
        // --input:<path> ]" and "/i:<path> [  /input:<path> ]".
        append(out, "\n    ", def.longName, "\n");
        append(out, "\n        ", f[0], v, " [ ", f[1], v, " ]");
        append(out, "\n        ", f[2], v, " [  ", f[3], v, " ]");
        // Form 4 exists only under this same test on the long name in add(); the two conditions
        // must stay alike.
        if (def.longName == "help") append(out, "\n        ", f[4]);
        append(out, "\n\n        NOTES: ", def.description, "\n");
    }
    append(out, "\n\n");
    return qv::String(out.data(), out.size());
}

} // namespace impl

Args::Args(StringVector const& args) : RefersTo(new impl::Args()) {
    b().m_sArgs = args;
    b().init();
    b().postProcess();
}

Args::Args(int argc, char** argv) : RefersTo(new impl::Args()) {
    b().init();
    // A null argv counts as an empty command line, whatever argc says.
    for (int i = 0; argv != nullptr && i < argc; ++i) b().m_sArgs.push_back(String(argv[i]));
    b().postProcess();
}

// The cast holds because both constructors install an impl::Args as the body.
impl::Args& Args::b() const { return *static_cast<impl::Args*>(body); }

// Leaves out the closing null pointer, so argv()[argc()] is null.
int Args::argc() const { return static_cast<int>(b().m_sArgs.size()); }
char** Args::argv() const { return b().m_cArgs.data(); }
StringVector Args::sArgs() const { return b().m_sArgs; }
Path Args::iPath() const { return Path(b().m_iPath, true); }
Path Args::oPath() const { return Path(b().m_oPath, true); }
bool Args::versionReqested() const { return b().m_versionRequested; }
bool Args::helpRequested() const { return b().m_helpRequested; }

void Args::add(String const& shortName, String const& longName, String const& valueName,
               String const& description) {
    b().add(shortName, longName, valueName, description);
}

bool Args::have(String const& name) const { return b().have(name); }
String Args::value(String const& name, String const& defaultValue) const {
    return b().value(name, defaultValue);
}
StringVector Args::values(String const& name) const { return b().values(name); }
String Args::usage() const { return b().usage(); }

String Args::help(String const& appName, String const& command, String const& versionText,
                  String const& usageTail, String const& example, String const& noticeText) const {
    return b().help(appName, command, versionText, usageTail, example, noticeText);
}

StringVector Args::unknown() const { return b().unknown(); }
// Judged by the definitions present now: an option added after this call may turn a false into
// true.
bool Args::ok() const { return b().unknown().empty(); }
void Args::report() const { b().report(); }
String Args::rawArguments() const { return b().rawArguments(); }

} // namespace qv
