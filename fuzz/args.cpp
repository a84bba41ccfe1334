// Fuzz target: arguments split from the input at NUL bytes, given as a
// StringVector and as argc/argv, with a few definitions added from pieces of
// the input; then every query, the report and the help text.
//
// Input: one byte (the number of add calls, modulo 4, and which pieces become
// help texts), then the NUL-separated pieces: the help texts (six), the
// definitions (four pieces each), then the arguments, program name first.
//
// Invariants:
// - argv()[argc()] is null, for both constructors;
// - rawArguments() is sArgs() joined by " ";
// - the help text opens with its title line and holds the caller's texts and
//   each definition's long name and description byte for byte, "%" included;
//   the report's lines hold the arguments' bytes;
// - every argument unknown() lists appears in the error line of report().
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "qv/args.h"
#include "qv/log.h"

namespace {

std::vector<std::pair<qv::LogType, std::string>> g_lines;

void collect(void*, qv::LogType level, char const* text) { g_lines.emplace_back(level, text); }

// Element 0, then the separator and each later element that is not empty: the
// library's join, which the texts below are made with.
std::string joined(qv::StringVector const& v, char const* sep) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (i == 0) {
            out = v[i].buf();
        } else if (!v[i].isEmpty()) {
            out += sep;
            out += v[i].buf();
        }
    }
    return out;
}

// The caller's definitions that the help lists: add() replaces the first
// definition, built-ins included, with the same long name, or else the same
// short name, in its place.
std::vector<std::array<std::string, 4>> liveDefinitions(std::vector<std::array<std::string, 4>> const& defs) {
    std::vector<std::pair<std::array<std::string, 4>, bool>> all = {{{"v", "version", "", ""}, false},
                                                                    {{"h", "help", "", ""}, false},
                                                                    {{"i", "input", "", ""}, false},
                                                                    {{"o", "output", "", ""}, false}};
    for (auto const& d : defs) {
        bool replaced = false;
        for (auto& e : all) {
            if (e.first[1] == d[1] || e.first[0] == d[0]) {
                e = {d, true};
                replaced = true;
                break;
            }
        }
        if (!replaced) all.emplace_back(d, true);
    }
    std::vector<std::array<std::string, 4>> out;
    for (auto const& e : all)
        if (e.second) out.push_back(e.first);
    return out;
}

void checkArgs(qv::Args const& a, std::vector<std::string> const& help,
               std::vector<std::array<std::string, 4>> const& defs) {
    FUZZ_CHECK(a.argc() >= 0);
    FUZZ_CHECK(a.argv()[a.argc()] == nullptr);
    FUZZ_CHECK(static_cast<size_t>(a.argc()) == a.sArgs().size());
    FUZZ_CHECK(std::string(a.rawArguments().buf()) == joined(a.sArgs(), " "));

    for (int i = 0; i < a.argc(); ++i) {
        qv::String const arg(a.argv()[i]);
        (void)a.have(arg);
        (void)a.value(arg, "default%s");
        (void)a.values(arg);
    }
    (void)a.have("i");
    (void)a.value("input", "");
    (void)a.values("o");
    (void)a.iPath();
    (void)a.oPath();
    (void)a.versionReqested();
    (void)a.helpRequested();
    (void)a.usage();

    qv::String const text = a.help(help[0].c_str(), help[1].c_str(), help[2].c_str(), help[3].c_str(),
                                   help[4].c_str(), help[5].c_str());
    std::string const t = text.buf();
    if (!help[5].empty()) {
        std::string const title = help[0] + " " + help[2] + " - " + help[5] + "\n";
        FUZZ_CHECK(t.rfind(title, 0) == 0);
    }
    FUZZ_CHECK(t.find(help[1]) != std::string::npos);
    FUZZ_CHECK(t.find(help[3]) != std::string::npos);
    FUZZ_CHECK(t.find(help[4]) != std::string::npos);
    // Each definition's block: its long name and its description as given.
    for (auto const& d : liveDefinitions(defs)) {
        FUZZ_CHECK(t.find("\n    " + d[1] + "\n") != std::string::npos);
        FUZZ_CHECK(t.find("NOTES: " + d[3] + "\n") != std::string::npos);
    }

    qv::StringVector const unknown = a.unknown();
    FUZZ_CHECK(a.ok() == (unknown.size() == 0));
    qv::logNewLine();
    g_lines.clear();
    a.report();
    if (unknown.size() == 0) {
        FUZZ_CHECK(g_lines.empty());
    } else {
        FUZZ_CHECK(g_lines.size() == 2);
        FUZZ_CHECK(g_lines[0].first == qv::LogType::Info);
        FUZZ_CHECK(g_lines[0].second == "Received arguments: " + joined(a.sArgs(), " "));
        FUZZ_CHECK(g_lines[1].first == qv::LogType::Error);
        std::string const& error = g_lines[1].second;
        FUZZ_CHECK(error == std::string("Unknown argument") + (unknown.size() == 1 ? "" : "s") + ": " +
                                joined(unknown, ", "));
        for (size_t i = 0; i < unknown.size(); ++i)
            FUZZ_CHECK(error.find(unknown[i].buf()) != std::string::npos);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    qv::subscribeLog(&g_lines, collect);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (size == 0) return 0;
    unsigned const adds = data[0] % 4;
    std::vector<std::string> pieces(1);
    for (std::size_t i = 1; i < size && pieces.size() < 4096; ++i) {
        if (data[i] == 0) {
            pieces.emplace_back();
        } else {
            pieces.back() += static_cast<char>(data[i]);
        }
    }
    std::vector<std::string> help(6);
    size_t at = 0;
    for (std::string& h : help)
        if (at < pieces.size()) h = pieces[at++];

    std::vector<std::array<std::string, 4>> defs;
    for (unsigned d = 0; d < adds && at + 4 <= pieces.size(); ++d, at += 4)
        defs.push_back({pieces[at], pieces[at + 1], pieces[at + 2], pieces[at + 3]});

    qv::StringVector list;
    std::vector<std::string> raw;
    for (; at < pieces.size(); ++at) {
        list.push_back(qv::String(pieces[at].c_str()));
        raw.push_back(pieces[at]);
    }
    std::vector<char*> argv;
    for (std::string& r : raw) argv.push_back(&r[0]);
    argv.push_back(nullptr);

    qv::Args fromList(list);
    qv::Args fromArgv(static_cast<int>(raw.size()), argv.data());
    std::vector<std::string> const before(raw);
    for (auto const& d : defs) {
        fromList.add(d[0].c_str(), d[1].c_str(), d[2].c_str(), d[3].c_str());
        fromArgv.add(d[0].c_str(), d[1].c_str(), d[2].c_str(), d[3].c_str());
    }
    checkArgs(fromList, help, defs);
    checkArgs(fromArgv, help, defs);
    // The argc/argv form copies: the caller's texts stay as they were.
    FUZZ_CHECK(raw == before);
    return 0;
}
