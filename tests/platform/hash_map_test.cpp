/*
 * Drives the hash map with keys whose hash the test picks, so bucket placement, key order and
 * collisions can be predicted exactly, then exercises it with pointer and string keys. The cases
 * fill a map through operator[], then compare keys(), size() and lookups with expected results.
 * Each case builds its own map, so no entries carry over between cases.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qv/hash_map.h"
#include "qv/string.h"

namespace {

// A key whose hash the test chooses, to place nodes in known buckets and to
// make two different keys collide.
struct Key {
    std::uint64_t h = 0;
    // Takes no part in hash(), so it only shows which of several equal-hash keys a node holds.
    int id = 0;
    std::uint64_t hash() const { return h; }
};

Key key(std::uint64_t h, int id) { return Key{h, id}; }

using Map = qv::ds::HashMap<Key, std::string>;

// Keeps the order of keys() unsorted, because that order is what the callers check.
std::vector<std::uint64_t> hashesOf(qv::ds::Vector<Key> const& keys) {
    std::vector<std::uint64_t> out;
    for (Key const& k : keys) out.push_back(k.h);
    return out;
}

TEST(HashMap, KeysRunFromBucketZeroInInsertionOrder) {
    Map m;
    // 0x2FF goes in first, but its low byte is 0xFF, so it must come out last.
    for (std::uint64_t h : {0x2FFull, 0x100ull, 0x001ull, 0x201ull, 0xABCD00ull}) m[key(h, 0)] = "v";
    EXPECT_EQ(m.size(), 5u);
    // Buckets by the low 8 bits: 0x100 and 0xABCD00 in 0, 0x001 and 0x201 in 1.
    std::vector<std::uint64_t> const expected = {0x100, 0xABCD00, 0x001, 0x201, 0x2FF};
    EXPECT_EQ(hashesOf(m.keys()), expected);
}

TEST(HashMap, EqualHashesAreOneEntry) {
    Map m;
    m[key(7, 1)] = "first";
    m[key(7, 2)] = "second";
    EXPECT_EQ(m.size(), 1u);
    EXPECT_EQ(m[key(7, 3)], "second");
    ASSERT_EQ(m.keys().size(), 1u);
    EXPECT_EQ(m.keys()[0].id, 1); // the node keeps the key it was made with
}

TEST(HashMap, ConstLookupOfAbsentKeyAddsNothing) {
    Map m;
    m[key(1, 0)] = "one";
    // The const reference selects the const operator[], which must not insert.
    Map const& c = m;
    EXPECT_EQ(c[key(1, 0)], "one");
    EXPECT_EQ(c[key(2, 0)], "");
    EXPECT_EQ(&c[key(2, 0)], &Map::missing());
    EXPECT_EQ(&c[key(3, 0)], &Map::missing());
    EXPECT_EQ(m.size(), 1u);
    EXPECT_FALSE(m.contains(key(2, 0)));
    EXPECT_EQ(m.findNode(key(2, 0)), nullptr);
    // The non-const lookup appends the empty value.
    EXPECT_EQ(m[key(2, 0)], "");
    EXPECT_EQ(m.size(), 2u);
    EXPECT_TRUE(m.contains(key(2, 0)));
}

TEST(HashMap, EraseKeepsBucketOrder) {
    struct EraseCase {
        std::uint64_t erased;
        std::vector<std::uint64_t> left;
    };
    // 0x005, 0x105 and 0x205 share bucket 5, so the first three rows remove its middle, first and
    // last entry; 0x010 sits in another bucket.
    EraseCase const cases[] = {
        {0x105, {0x005, 0x205, 0x010}},        {0x005, {0x105, 0x205, 0x010}}, {0x205, {0x005, 0x105, 0x010}},
        {0x999, {0x005, 0x105, 0x205, 0x010}}, // absent: nothing changes
        {0x305, {0x005, 0x105, 0x205, 0x010}}, // absent in an occupied bucket
    };
    for (EraseCase const& c : cases) {
        Map m;
        for (std::uint64_t h : {0x005ull, 0x105ull, 0x205ull, 0x010ull}) m[key(h, 0)] = std::to_string(h);
        m.erase(key(c.erased, 0));
        EXPECT_EQ(hashesOf(m.keys()), c.left) << c.erased;
        // Checked before the lookups below, since a non-const lookup of a lost key would add it
        // back.
        EXPECT_EQ(m.size(), c.left.size());
        for (std::uint64_t h : c.left) EXPECT_EQ(m[key(h, 0)], std::to_string(h));
    }
}

TEST(HashMap, PointerKeys) {
    qv::ds::HashMap<void*, int> m;
    // Supplies 1000 distinct addresses; the vector is never resized, so they stay valid as keys.
    std::vector<int> slots(1000);
    for (int i = 0; i < 1000; ++i) m[&slots[static_cast<std::size_t>(i)]] = i;
    EXPECT_EQ(m.size(), 1000u);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(m[&slots[static_cast<std::size_t>(i)]], i);
    EXPECT_EQ(m.keys().size(), 1000u);
    // Removes the even indices, leaving the 500 odd ones.
    for (int i = 0; i < 1000; i += 2) m.erase(&slots[static_cast<std::size_t>(i)]);
    EXPECT_EQ(m.size(), 500u);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(m.contains(&slots[static_cast<std::size_t>(i)]), i % 2 == 1) << i;
    EXPECT_FALSE(m.contains(nullptr));
}

TEST(HashMap, StringKeys) {
    using StringMap = qv::ds::HashMap<qv::String, qv::String>;
    StringMap m;
    m[qv::String("alpha", 0)] = qv::String("1", 0);
    m[qv::String("beta", 0)] = qv::String("2", 0);
    m[qv::String()] = qv::String("empty", 0);
    StringMap const& c = m;
    EXPECT_TRUE(c[qv::String("alpha", 0)] == qv::String("1", 0));
    EXPECT_TRUE(c[qv::String("beta", 0)] == qv::String("2", 0));
    EXPECT_TRUE(c[qv::String()] == qv::String("empty", 0)); // hash 0, bucket 0
    EXPECT_TRUE(c[qv::String("gamma", 0)].isEmpty());
    EXPECT_EQ(m.size(), 3u);
    // Stops the case before the next line could dereference null.
    ASSERT_NE(m.findNode(qv::String("beta", 0)), nullptr);
    EXPECT_EQ(m.findNode(qv::String("beta", 0))->hash, qv::String("beta", 0).hash());
}

} // namespace
