/*
 * Checks that copies of a StringVector share one list, how its capacity follows growing and
 * shrinking, and how editing, joining, searching, comparing and hashing treat the elements. make()
 * and items() convert to and from std::vector<std::string>, so contents compare as plain values.
 * sameBody() shows whether a result reuses an element's body. After several edits
 * expectSpareSlotsEmpty() looks past the size, where no old string may linger.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qv/string_vector.h"
#include "text/string_body.h"

using qv::String;
using qv::StringVector;

namespace {

std::string bytes(String const& s) { return std::string(s.buf(), s.len()); }
bool sameBody(String const& a, String const& b) { return qv::impl::sameBody(a, b); }

std::vector<std::string> items(StringVector const& v) {
    std::vector<std::string> out;
    for (String const& s : v) out.push_back(bytes(s));
    return out;
}

StringVector make(std::vector<std::string> const& texts) {
    StringVector v;
    for (std::string const& t : texts) v.push_back(String(t.c_str()));
    return v;
}

// Every spare slot holds an empty string.
void expectSpareSlotsEmpty(StringVector const& v) {
    // The slots are reached through begin() because iteration ends at size(). They must be
    // constructed strings, since isEmpty() is called on them.
    for (std::uint64_t i = v.size(); i < v.capacity(); ++i) EXPECT_TRUE(v.begin()[i].isEmpty()) << i;
}

} // namespace

TEST(StringVectorShare, CopiesSeeChangesDupDoesNot) {
    StringVector a;
    // Copying shares the list itself, so pushes through a and b end up in one list in call order.
    // dup() makes a separate list, though its elements still share their bodies with the
    // originals.
    StringVector b = a;
    b.push_back("x");
    a.push_back("y");
    EXPECT_EQ(items(a), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(items(b), items(a));
    StringVector d = a.dup();
    d.push_back("z");
    EXPECT_EQ(a.size(), 2u);
    EXPECT_EQ(d.size(), 3u);
    EXPECT_TRUE(sameBody(d[0], a[0]));
    EXPECT_EQ(d.capacity(), 4u);
}

TEST(StringVectorConstruct, Sizes) {
    StringVector three(3);
    EXPECT_EQ(three.size(), 3u);
    EXPECT_EQ(three.capacity(), 3u);
    for (String const& s : three) EXPECT_TRUE(s.isEmpty());
    StringVector none({});
    EXPECT_EQ(none.size(), 0u);
    StringVector list{"a", "b", "c"};
    EXPECT_EQ(list.capacity(), 3u);
    EXPECT_EQ(items(list), (std::vector<std::string>{"a", "b", "c"}));
    qv::ds::Vector<String> raw{"p", "q", "r"};
    StringVector fromRaw(raw);
    EXPECT_EQ(items(fromRaw), (std::vector<std::string>{"p", "q", "r"}));
    // The capacity is 4, the same that three pushes reach (2, 2, 4), while a braced list of three
    // gets exactly 3.
    EXPECT_EQ(fromRaw.capacity(), 4u);
    EXPECT_TRUE(sameBody(fromRaw[1], raw[1]));
}

TEST(StringVectorGrow, PushBackDoubles) {
    StringVector v;
    // The first push makes room for 2, and a push onto a full list doubles the capacity: the third
    // finds 2 slots full and gives 4, the fifth 8, the ninth 16.
    std::uint64_t expected[] = {2, 2, 4, 4, 8, 8, 8, 8, 16};
    for (std::uint64_t cap : expected) {
        v.push_back("s");
        EXPECT_EQ(v.capacity(), cap);
    }
    expectSpareSlotsEmpty(v);
    v << "t"
      << "u";
    EXPECT_EQ(v.back(), "u");
}

TEST(StringVectorGrow, ResizeAndReserve) {
    StringVector v{"a"};
    v.reserve(2);
    // resize() sets the capacity to exactly the new size: 5 here, where doubling from 2 would not
    // land, then 1 when shrinking. At 0 no block remains and begin() is null.
    v.resize(5);
    EXPECT_EQ(items(v), (std::vector<std::string>{"a", "", "", "", ""}));
    EXPECT_EQ(v.capacity(), 5u);
    v.resize(1);
    EXPECT_EQ(items(v), (std::vector<std::string>{"a"}));
    EXPECT_EQ(v.capacity(), 1u);
    v.resize(0);
    EXPECT_EQ(v.size(), 0u);
    EXPECT_EQ(v.capacity(), 0u);
    EXPECT_EQ(v.begin(), nullptr);

    StringVector w{"a", "b", "c"};
    w.reserve(2); // below the size: the tail goes
    EXPECT_EQ(items(w), (std::vector<std::string>{"a", "b"}));
    w.reserve(0);
    EXPECT_EQ(w.capacity(), 0u);
    // assign() starts from a list without capacity and puts the same string in each slot, so the
    // elements share one body.
    w.assign(3, "z");
    EXPECT_EQ(items(w), (std::vector<std::string>{"z", "z", "z"}));
    EXPECT_TRUE(sameBody(w[0], w[2]));
    w.clear();
    EXPECT_TRUE(w.empty());
}

TEST(StringVectorEdit, PopInsertExtract) {
    StringVector e;
    // Popping an empty list does nothing.
    e.pop_back();
    EXPECT_EQ(e.size(), 0u);
    StringVector v{"a", "b"};
    // Index 2 equals the size, so there is nothing to erase and the result is false. For insert()
    // the same index is valid and appends.
    EXPECT_FALSE(v.erase_at(2));
    v.insert(0, "x");
    EXPECT_EQ(items(v), (std::vector<std::string>{"x", "a", "b"}));
    StringVector w{"a", "b"};
    w.insert(2, "x");
    EXPECT_EQ(items(w), (std::vector<std::string>{"a", "b", "x"}));
    StringVector x{"a", "b"};
    // The elements behind the extracted one move down, and the slot freed at the end must be
    // emptied.
    EXPECT_EQ(bytes(x.extract(0)), "a");
    EXPECT_EQ(items(x), (std::vector<std::string>{"b"}));
    expectSpareSlotsEmpty(x);
    EXPECT_TRUE(x.erase_at(0));
    EXPECT_TRUE(x.empty());
    StringVector y{"a", "b"};
    y.pop_back();
    EXPECT_EQ(items(y), (std::vector<std::string>{"a"}));
    expectSpareSlotsEmpty(y);
}

TEST(StringVectorSwap, AllCopiesSeeTheExchange) {
    StringVector a{"a"}, b{"b", "c"};
    StringVector a2 = a;
    // swap() exchanges the contents of the two shared lists and not just the handles, so a2, a
    // copy of a, sees b's elements.
    a.swap(b);
    EXPECT_EQ(items(a2), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(items(b), (std::vector<std::string>{"a"}));
}

TEST(StringVectorJoin, Table) {
    struct Row {
        std::vector<std::string> list;
        char const* sep;
        char const* expected;
    };
    // A separator goes in front of each non-empty element except the one at index 0. So {"", "a"}
    // gives ",a", while the empty middle of {"a", "", "b"} adds nothing and leaves a single comma.
    Row const rows[] = {
        {{}, ",", ""},          {{"a"}, ",", "a"},
        {{"", "a"}, ",", ",a"}, {{"a", "", "b"}, ",", "a,b"},
        {{"a", ""}, ",", "a"},  {{"a", "b", "c"}, ", ", "a, b, c"},
        {{"a", "b"}, "", "ab"}, {{"", ""}, ",", ""},
    };
    for (Row const& r : rows) EXPECT_EQ(bytes(make(r.list).join(r.sep)), r.expected);
}

TEST(StringVectorJoin, SharesBodiesAsConcatenationWould) {
    StringVector one{"a", ""};
    // Only "a" contributes text, so the result can be its body. In the last case below the text is
    // ",b", which no element holds.
    EXPECT_TRUE(sameBody(one.join(","), one[0]));
    StringVector late{"", "", "b"};
    EXPECT_TRUE(sameBody(late.join(""), late[2]));
    EXPECT_FALSE(sameBody(late.join(","), late[2]));
}

TEST(StringVectorFind, FindEraseContains) {
    StringVector v{"x", "abc"};
    EXPECT_EQ(v.find("ABC", true), 1);
    EXPECT_EQ(v.find("ABC", false), -1);
    EXPECT_TRUE(v.contains("abc"));
    EXPECT_FALSE(StringVector().contains("a"));
    EXPECT_EQ(StringVector().find("a"), -1);

    struct Row {
        char const* probe;
        bool ignoreCase;
        std::uint64_t removed;
        std::vector<std::string> left;
    };
    Row const rows[] = {
        {"a", false, 2, {"b"}},
        {"A", true, 2, {"b"}},
        {"A", false, 0, {"a", "b", "a"}},
    };
    for (Row const& r : rows) {
        StringVector w{"a", "b", "a"};
        EXPECT_EQ(w.erase(r.probe, r.ignoreCase), r.removed);
        EXPECT_EQ(items(w), r.left);
        // Unlike resize(), erase() keeps the capacity: removing two of three elements leaves two
        // spare slots, which must be emptied.
        EXPECT_EQ(w.capacity(), 3u);
        expectSpareSlotsEmpty(w);
    }
    StringVector e;
    EXPECT_EQ(e.erase("a"), 0u);
    // The probe may be an element of the list itself.
    StringVector self{"a", "b", "a"};
    // The probe is the first element to match. Its text has to stay usable until the last element
    // has been compared, or the second "a" would be missed.
    EXPECT_EQ(self.erase(self.begin()[0]), 2u);
}

TEST(StringVectorEqual, OrderedAndUnordered) {
    StringVector ab{"a", "b"}, ba{"b", "a"};
    EXPECT_FALSE(ab.equalTo(ba, true, false));
    EXPECT_TRUE(ab.equalTo(ba, false, false));
    // The unordered form does not count repeats: {a, a, b} and {a, b, b} have equal sizes and the
    // same distinct texts, so they are equal. The sizes must still agree, as the next check shows.
    StringVector aab{"a", "a", "b"}, abb{"a", "b", "b"};
    EXPECT_TRUE(aab.equalTo(abb, false, false));
    EXPECT_FALSE(ab.equalTo(StringVector{"a"}, false, false));
    EXPECT_TRUE(StringVector().equalTo(StringVector(), true, false));
    EXPECT_TRUE(ab.equalTo(ab, true, false));
    EXPECT_TRUE(ab.equalTo(StringVector{"A", "B"}, true, true));
    EXPECT_FALSE(ab.equalTo(StringVector{"A", "B"}, true, false));
    EXPECT_TRUE(ab.equalTo(StringVector{"B", "A"}, false, true));
}

TEST(StringVectorHash, OrderDependent) {
    EXPECT_EQ(StringVector().hash(), 0u);
    StringVector ab{"a", "b"}, ba{"b", "a"};
    EXPECT_NE(ab.hash(), ba.hash());
    // Equal texts hash equal whatever their bodies; every element counts.
    StringVector const again{String("a"), String("b")};
    EXPECT_EQ(ab.hash(), again.hash());
    EXPECT_NE(ab.hash(), (StringVector{"a", "c"}).hash());
    EXPECT_NE(ab.hash(), (StringVector{"a"}).hash());
    // Repeating the last element must change the hash too, so a repeat may not cancel out.
    EXPECT_NE(ab.hash(), (StringVector{"a", "b", "b"}).hash());
}
