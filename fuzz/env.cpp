// Fuzz target: names and values cut from the input through the environment
// functions. The environment is put back to its snapshot after every input,
// so it never grows.
//
// Invariants:
// - after setEnv(n, v, true) with a name that is not empty and has no "=" and
//   a value that is not empty, getEnv(n) is v and env() holds "n=v";
// - after unsetEnv(n), getEnv(n) is "";
// - putEnv of a text without a name (no "=", or "=" first) returns -1 and logs
//   exactly one error line that begins with the fixed prefix and never holds
//   the text itself (checked for texts of 8 bytes or more that do not occur
//   in the prefix).
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "check.h"
#include "qv/log.h"
#include "qv/os.h"

extern char** environ;

namespace {

std::string const kPrefix = "Expected 'name=value' input for putEnv";

struct Lines {
    std::vector<std::pair<qv::LogType, std::string>> all;
};
Lines g_lines;

void collect(void*, qv::LogType level, char const* text) { g_lines.all.emplace_back(level, text); }

std::map<std::string, std::string> snapshotOf() {
    std::map<std::string, std::string> m;
    for (char** e = environ; e && *e; ++e) {
        std::string const entry = *e;
        size_t const eq = entry.find('=');
        if (eq == std::string::npos) continue;
        m.emplace(entry.substr(0, eq), entry.substr(eq + 1));
    }
    return m;
}

std::map<std::string, std::string> const& snapshot() {
    static std::map<std::string, std::string> const s = snapshotOf();
    return s;
}

void restore() {
    std::map<std::string, std::string> const now = snapshotOf();
    for (auto const& kv : now)
        if (!snapshot().count(kv.first)) ::unsetenv(kv.first.c_str());
    for (auto const& kv : snapshot()) {
        auto const it = now.find(kv.first);
        if (it == now.end() || it->second != kv.second) ::setenv(kv.first.c_str(), kv.second.c_str(), 1);
    }
}

bool envHolds(std::string const& entry) {
    qv::StringVector const all = qv::os::env();
    for (size_t i = 0; i < all.size(); ++i)
        if (entry == all[i].buf()) return true;
    return false;
}

// The input's pieces at bytes 0x01, each cut at its first NUL as a String is.
std::vector<std::string> pieces(std::uint8_t const* data, std::size_t size) {
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < size && out.size() <= 16; ++i) {
        if (data[i] == 1) {
            out.emplace_back();
        } else {
            out.back() += static_cast<char>(data[i]);
        }
    }
    for (std::string& p : out) p = p.substr(0, p.find('\0'));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    (void)snapshot();
    qv::subscribeLog(&g_lines, collect);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::vector<std::string> const p = pieces(data, size);
    for (size_t i = 0; i + 1 < p.size(); i += 2) {
        std::string const& name = p[i];
        std::string const& value = p[i + 1];
        qv::String const n(name.c_str());
        qv::String const v(value.c_str());
        switch (i / 2 % 4) {
        case 0: {
            long long const r = qv::os::setEnv(n, v, true);
            if (!name.empty() && name.find('=') == std::string::npos && !value.empty()) {
                FUZZ_CHECK(r == 0);
                FUZZ_CHECK(std::string(qv::os::getEnv(n).buf()) == value);
                FUZZ_CHECK(envHolds(name + "=" + value));
            }
            (void)qv::os::setEnv(n, v, false);
            break;
        }
        case 1:
            (void)qv::os::unsetEnv(n);
            FUZZ_CHECK(qv::os::getEnv(n).isEmpty());
            break;
        case 2: {
            std::string const text = name + value;
            bool const nameless = text.empty() || text[0] == '=' || text.find('=') == std::string::npos;
            qv::logNewLine();
            g_lines.all.clear();
            long long const r = qv::os::putEnv(qv::String(text.c_str()));
            if (nameless) {
                FUZZ_CHECK(r == -1);
                FUZZ_CHECK(g_lines.all.size() == 1);
                FUZZ_CHECK(g_lines.all[0].first == qv::LogType::Error);
                std::string const& line = g_lines.all[0].second;
                FUZZ_CHECK(line.rfind(kPrefix, 0) == 0);
                if (text.size() >= 8 && kPrefix.find(text) == std::string::npos)
                    FUZZ_CHECK(line.find(text) == std::string::npos);
            }
            break;
        }
        default:
            (void)qv::os::setPath(n);
            (void)qv::os::getPath();
            (void)qv::os::getEnv(v);
            break;
        }
    }
    (void)qv::os::env();
    restore();
    return 0;
}
