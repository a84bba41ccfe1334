// Repeated replacement whose replacement holds the text again (here only when
// case is ignored) must stop after one pass; repeating it would scan the text
// once per byte. The text is large enough that the repeating form runs far
// past this program's short CTest timeout, while one pass takes milliseconds.
#include <gtest/gtest.h>

#include <string>

#include "qv/string.h"

namespace {

TEST(StringReplaceBound, ReplacementHoldingTheTextIsOnePass) {
    struct Row {
        char const* from;
        char const* to;
        bool ignoreCase;
    };
    Row const rows[] = {
        {"a", "A", true}, // "A" holds "a" when case is ignored
        {"ab", "xaby", false},
        {"ab", "AB", true},
    };
    std::string const text(1u << 20, 'a');
    std::string const pairs = [] {
        std::string s;
        for (int i = 0; i < (1 << 19); ++i) s += "ab";
        return s;
    }();
    for (Row const& r : rows) {
        std::string const& in = r.from[1] ? pairs : text;
        qv::String const out =
            qv::String(in.c_str()).replace(qv::String(r.from), qv::String(r.to), true, r.ignoreCase);
        std::string expected;
        for (std::size_t i = 0; i < in.size(); i += std::char_traits<char>::length(r.from)) expected += r.to;
        EXPECT_EQ(out.len(), expected.size()) << r.from << " -> " << r.to;
        EXPECT_TRUE(std::string(out.buf()) == expected) << r.from << " -> " << r.to;
    }
}

} // namespace
