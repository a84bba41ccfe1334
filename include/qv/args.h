// qv::Args: the command line of a program, its options and its help text.
//
// An option is written "-" + short name, "--" + long name, or "/" + either
// name, ignoring case, with any value after a ":" ("-o:out.png",
// "--OUTPUT:out.png", "/o:out.png"), never as the next argument. Four options
// are built in: -v/--version, -h/--help (also "/?"), -i/--input:<path> and
// -o/--output:<path>; add() defines more. An argument that begins with "/" is
// an option only when the text before its first ":" (or all of it) is one of
// the forms of a current definition; any other, such as the absolute path
// "/home/u/in.png", is a plain argument: it matches no name, has no value and
// is never unknown.
//
// Nothing fails: redefining an option logs a warning and replaces it, and the
// arguments that match no option are logged only by report().
//
// Args(StringVector) shares the caller's vector and trims its elements in
// place. argv() stays valid while the body lives and that vector is not
// changed; its texts are the strings' own bytes and must never be written.
// Copies of an Args share one body, which one thread uses at a time.
#pragma once

#include "qv/path.h"
#include "qv/refcounted.h"
#include "qv/string.h"
#include "qv/string_vector.h"

namespace qv {

namespace impl {
class Args;
} // namespace impl

class Args : public RefersTo<IRefCounted> {
public:
    // Shares args, which holds the program's name first, as argv does.
    explicit Args(StringVector const& args);
    // A new vector of the argc texts (a null text counts as "").
    Args(int argc, char** argv);

    // The number of arguments, the program's name included.
    int argc() const;
    // argc() pointers to the (trimmed) texts, then a null pointer.
    char** argv() const;
    // The body's vector: trimmed, shared, not a copy.
    StringVector sArgs() const;

    // The input path: the value of the last -i/--input option (the option's
    // own text when it has no value), else the first argument after the
    // program's name when it does not begin with "-". Examined on disk.
    Path iPath() const;
    // The output path: as iPath(), from -o/--output only.
    Path oPath() const;
    // Whether a version / help option was given. Both flags, iPath and oPath
    // follow the built-in options as they stood at construction.
    bool versionReqested() const;
    bool helpRequested() const;

    // Defines an option. A definition with the same long name, or else the
    // same short name, is replaced in its place, with a warning.
    void add(String const& shortName, String const& longName, String const& valueName,
             String const& description);

    // Whether any argument is the option; name may be "i", "-i" or "--input".
    bool have(String const& name) const;
    // The last non-empty value (trimmed) given to the option, or defaultValue.
    // "i"/"input" and "o"/"output" (exactly) give the input / output path
    // text instead, whatever the default.
    String value(String const& name, String const& defaultValue) const;
    // Every non-empty value in order; "i"/"input" and "o"/"output" start with
    // the path text, so -i:a gives ["a", "a"] for "input".
    StringVector values(String const& name) const;

    // The first form of every definition: "[-v|-h|-i|-o]" for the built-ins.
    String usage() const;
    // The whole help text. It opens with the title line
    //     appName + " " + versionText + " - " + notice + "\n"
    // where notice is noticeText, or "Copyright (c) " and the current year
    // when noticeText is empty; then the USAGE section (usageTail after one
    // space), the EXAMPLE section when example is not empty, and the OPTIONS
    // with one block per definition. It ends in three newlines.
    String help(String const& appName, String const& command, String const& versionText,
                String const& usageTail, String const& example, String const& noticeText) const;

    // Every argument after the program's name that is an option of no
    // definition, whole with its value, in order.
    StringVector unknown() const;
    // Whether unknown() is empty.
    bool ok() const;
    // When there are unknown arguments, logs "Received arguments: ..." (info)
    // and "Unknown argument(s): ..." (error); otherwise nothing.
    void report() const;
    // The arguments joined by single spaces.
    String rawArguments() const;

private:
    impl::Args& b() const;
};

} // namespace qv
