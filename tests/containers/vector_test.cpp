/*
 * Pins down the generic vector: when it reallocates and to what capacity, what its removals leave
 * behind, and what survives a failed operation. Most tests are tables of a setup, an operation and
 * an expected state, run by one loop each. Removal tests repeat for an int, a trivially copyable
 * struct and a heap-using string, since the vector resets its slots differently for trivial and
 * class types. A counting element type with static counters, reset by its fixture, checks
 * construction and destruction. Compile-time probes at the end state which argument types are
 * refused.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "qv/vector.h"

namespace {

using qv::ds::Vector;
using Ints = std::vector<int>;

// Copies only the elements within the size, so spare slots do not show. A vector without an array
// gives an empty result.
template <class T>
std::vector<T> contents(Vector<T> const& v) {
    return std::vector<T>(v.begin(), v.end());
}

// Grows by single appends, so the capacity is the next doubling step and not n: 3 elements sit in
// 4 slots and 5 in 8. The rows below use this to get spare room.
Vector<int> appended(int n) {
    Vector<int> v;
    for (int i = 1; i <= n; ++i) v.push_back(i);
    return v;
}

// ---- Capacity rules ----

// Where the item pointer stands after the operation under test.
enum class Items { Null, NonNull, Same, Moved };

// One rule of the capacity table. The item pointer is judged against the array that setup left
// behind, so NonNull is for vectors that start without one, where Same or Moved would say little.
struct CapacityRow {
    char const* name;
    std::function<Vector<int>()> setup;
    std::function<void(Vector<int>&)> op;
    Ints expected;
    // The exact capacity after the operation; a larger one fails as well.
    std::uint64_t capacity;
    Items items;
};

TEST(VectorCapacity, EveryRule) {
    auto nothing = [](Vector<int>&) {};
    // clang-format off
    CapacityRow const rows[] = {
        {"default construction allocates nothing", [] { return Vector<int>(); }, nothing, {}, 0, Items::Null},
        {"first append gives 2", [] { return Vector<int>(); }, [](Vector<int>& v) { v.push_back(1); }, {1}, 2,
         Items::NonNull},
        {"third append gives 4", [] { return appended(2); }, [](Vector<int>& v) { v.push_back(3); }, {1, 2, 3}, 4,
         Items::Moved},
        {"fifth append gives 8", [] { return appended(4); }, [](Vector<int>& v) { v.push_back(5); },
         {1, 2, 3, 4, 5}, 8, Items::Moved},
        {"append into spare room keeps the array", [] { return appended(3); },
         [](Vector<int>& v) { v.push_back(4); }, {1, 2, 3, 4}, 4, Items::Same},
        {"after assign(3) an append gives 6", [] { return Vector<int>(); },
         [](Vector<int>& v) {
             // Assign gives exactly 3 slots, so the append finds the array full and doubles it to
             // 6. Growth follows the current capacity and is not rounded to a power of two.
             v.assign(3, 7);
             v.push_back(1);
         },
         {7, 7, 7, 1}, 6, Items::NonNull},
        {"a list of 3 grows to 6", [] { return Vector<int>{4, 5, 6}; }, [](Vector<int>& v) { v.push_back(7); },
         {4, 5, 6, 7}, 6, Items::Moved},
        {"n filled elements grow to 2n", [] { return Vector<int>(3, true, 9); },
         [](Vector<int>& v) { v.insert(0, 1); }, {1, 9, 9, 9}, 6, Items::Moved},
        {"insert(0) into a full array doubles and shifts", [] { return Vector<int>{1, 2, 3, 4}; },
         [](Vector<int>& v) { v.insert(0, 0); }, {0, 1, 2, 3, 4}, 8, Items::Moved},
        {"insert(size) appends", [] { return appended(3); }, [](Vector<int>& v) { v.insert(3, 4); },
         {1, 2, 3, 4}, 4, Items::Same},
        {"reserve(0) releases", [] { return appended(3); }, [](Vector<int>& v) { v.reserve(0); }, {}, 0,
         Items::Null},
        {"reserve(capacity) changes nothing, also with size below it", [] { return appended(3); },
         [](Vector<int>& v) { v.reserve(4); }, {1, 2, 3}, 4, Items::Same},
        {"reserve below size keeps the first n", [] { return appended(5); }, [](Vector<int>& v) { v.reserve(2); },
         {1, 2}, 2, Items::Moved},
        {"reserve between size and capacity keeps every element", [] { return appended(5); },
         [](Vector<int>& v) { v.reserve(6); }, {1, 2, 3, 4, 5}, 6, Items::Moved},
        {"reserve above capacity is exact, not rounded", [] { return appended(3); },
         [](Vector<int>& v) { v.reserve(13); }, {1, 2, 3}, 13, Items::Moved},
        {"resize to the size fills nothing and keeps the capacity", [] { return appended(5); },
         [](Vector<int>& v) { v.resize(5, true, 9); }, {1, 2, 3, 4, 5}, 8, Items::Same},
        {"resize between size and capacity reallocates exactly and fills", [] { return appended(5); },
         [](Vector<int>& v) { v.resize(6, true, 9); }, {1, 2, 3, 4, 5, 9}, 6, Items::Moved},
        {"resize to the capacity fills in place", [] { return appended(5); },
         [](Vector<int>& v) { v.resize(8, true, 9); }, {1, 2, 3, 4, 5, 9, 9, 9}, 8, Items::Same},
        {"resize above the capacity is exact", [] { return appended(3); },
         [](Vector<int>& v) { v.resize(7, true, 0); }, {1, 2, 3, 0, 0, 0, 0}, 7, Items::Moved},
        {"resize smaller reallocates to exactly n", [] { return appended(5); },
         [](Vector<int>& v) { v.resize(2); }, {1, 2}, 2, Items::Moved},
        {"resize(0) releases", [] { return appended(3); }, [](Vector<int>& v) { v.resize(0, true, 1); }, {}, 0,
         Items::Null},
        {"assign is exact", [] { return appended(5); }, [](Vector<int>& v) { v.assign(2, 6); }, {6, 6}, 2,
         Items::Moved},
        {"assign(0) leaves a zero-length array", [] { return appended(3); }, [](Vector<int>& v) { v.assign(0, 1); },
         {}, 0, Items::Moved},
        {"clear releases", [] { return appended(3); }, [](Vector<int>& v) { v.clear(); }, {}, 0, Items::Null},
        {"an empty list still allocates", [] { return Vector<int>(std::initializer_list<int>{}); }, nothing, {}, 0, Items::NonNull},
        {"zero filled elements still allocate", [] { return Vector<int>(0, true, 1); }, nothing, {}, 0,
         Items::NonNull},
        {"copy assignment takes the source's size", [] { return Vector<int>(); },
         [](Vector<int>& v) {
             // The source ends with size 3 and capacity 8. The copy gets 3 slots, so spare room is
             // not copied.
             Vector<int> source = appended(5);
             source.pop_back();
             source.pop_back();
             v = source;
         },
         {1, 2, 3}, 3, Items::NonNull},
        {"copy assignment from an empty vector gives a zero-length array", [] { return appended(3); },
         [](Vector<int>& v) {
             // The result has a non-null array of no elements, unlike clear or reserve(0), which
             // leave a null pointer.
             Vector<int> empty;
             v = empty;
         },
         {}, 0, Items::Moved},
        {"copy construction takes the source's size", [] { return Vector<int>(); },
         [](Vector<int>& v) {
             Vector<int> source = appended(5);
             Vector<int> copy(source);
             // Swapping brings the copy's array into v, where the common checks can see its
             // capacity.
             v.swap(copy);
         },
         {1, 2, 3, 4, 5}, 5, Items::NonNull},
        {"removals never shrink", [] { return appended(5); },
         [](Vector<int>& v) {
             // From 1 2 3 4 5 the steps leave 1 2 3 4, then 2 3 4, then 3 4, then 4. The capacity
             // of 8 and the array stay as they were.
             v.pop_back();
             v.extract(0);
             v.erase_at(0);
             v.erase(3);
         },
         {4}, 8, Items::Same},
    };
    // clang-format on
    for (CapacityRow const& row : rows) {
        SCOPED_TRACE(row.name);
        Vector<int> v = row.setup();
        // Has to be read after setup and before the operation, as it is the reference for Same and
        // Moved.
        int const* before = v.data();
        row.op(v);
        EXPECT_EQ(contents(v), row.expected);
        EXPECT_EQ(v.size(), row.expected.size());
        EXPECT_EQ(v.capacity(), row.capacity);
        switch (row.items) {
        case Items::Null: EXPECT_EQ(v.data(), nullptr); break;
        case Items::NonNull: EXPECT_NE(v.data(), nullptr); break;
        case Items::Same: EXPECT_EQ(v.data(), before); break;
        case Items::Moved:
            EXPECT_NE(v.data(), nullptr);
            // This holds because the new array is allocated while the old one still exists, so the
            // allocator cannot hand out the same address again.
            EXPECT_NE(v.data(), before);
            break;
        }
    }
}

TEST(VectorCapacity, AppendsOnlyDouble) {
    Vector<int> v;
    std::vector<std::uint64_t> seen;
    for (int i = 0; i < 100; ++i) {
        v.push_back(i);
        // Records a capacity only when it changes. A hundred appends give seven different values,
        // the last being 128, the first doubling that holds 100.
        if (seen.empty() || seen.back() != v.capacity()) seen.push_back(v.capacity());
    }
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{2, 4, 8, 16, 32, 64, 128}));
}

// A count whose byte size wraps 64 bits is refused as the allocator refuses
// any impossible size, before the vector changes.
TEST(VectorCapacity, ByteSizesThatWrapAreRefused) {
    // A wrapped request of 4 bytes would succeed, so the allocator alone cannot catch this one.
    // The vector has to compare the count with the limit before it multiplies.
    std::uint64_t const wrapsForInt = (std::uint64_t{1} << 62) + 1; // * 4 wraps to 4
    // The smallest count whose byte size passes the 64-bit range. With 32-byte strings it would be
    // 2^59, and 2^59 * 32 is exactly 2^64.
    std::uint64_t const wrapsForString = std::numeric_limits<std::uint64_t>::max() / sizeof(std::string) + 1;
    struct Row {
        char const* name;
        std::function<void(Vector<int>&)> op;
    };
    // clang-format off
    Row const rows[] = {
        {"reserve", [&](Vector<int>& v) { v.reserve(wrapsForInt); }},
        {"resize", [&](Vector<int>& v) { v.resize(wrapsForInt, true, 1); }},
        {"assign", [&](Vector<int>& v) { v.assign(wrapsForInt, 1); }},
        {"construction", [&](Vector<int>&) { Vector<int> huge(wrapsForInt, false); }},
        {"largest count", [&](Vector<int>& v) { v.reserve(std::numeric_limits<std::uint64_t>::max()); }},
    };
    // clang-format on
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        Vector<int> v{1, 2, 3};
        int const* before = v.data();
        // The same three elements, capacity and pointer afterwards show that the size is checked
        // before the old array is touched.
        EXPECT_THROW(row.op(v), std::bad_alloc);
        EXPECT_EQ(contents(v), (Ints{1, 2, 3}));
        EXPECT_EQ(v.capacity(), 3u);
        EXPECT_EQ(v.data(), before);
    }
    // Repeats the check for a class type, whose elements need construction and have another size.
    Vector<std::string> s{"a"};
    EXPECT_THROW(s.reserve(wrapsForString), std::bad_alloc);
    EXPECT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0], "a");
}

TEST(VectorCapacity, SwapExchangesEverything) {
    Vector<int> a = appended(5);
    Vector<int> b{7};
    int const* pa = a.data();
    int const* pb = b.data();
    // Exchanges the arrays without copying an element: each pointer turns up in the other vector
    // together with its capacity, spare slots included.
    a.swap(b);
    EXPECT_EQ(contents(a), (Ints{7}));
    EXPECT_EQ(a.capacity(), 1u);
    EXPECT_EQ(a.data(), pb);
    EXPECT_EQ(contents(b), (Ints{1, 2, 3, 4, 5}));
    EXPECT_EQ(b.capacity(), 8u);
    EXPECT_EQ(b.data(), pa);
}

TEST(VectorCapacity, MovesHandTheArrayOver) {
    Vector<int> a = appended(3);
    int const* p = a.data();
    Vector<int> b(std::move(a));
    EXPECT_EQ(b.data(), p);
    EXPECT_EQ(b.capacity(), 4u);
    // The source of a move goes back to the state of a default vector, with no array and zero size
    // and capacity, so both vectors never own one array.
    EXPECT_EQ(a.data(),
              nullptr); // NOLINT(bugprone-use-after-move): the moved-from state is part of the contract
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(a.capacity(), 0u);

    Vector<int> c{9};
    c = std::move(b);
    EXPECT_EQ(c.data(), p);
    EXPECT_EQ(contents(c), (Ints{1, 2, 3}));
    EXPECT_EQ(b.data(), nullptr); // NOLINT(bugprone-use-after-move)

    // The alias makes this a move from the vector to itself. An assignment that first released its
    // own array would lose the elements.
    Vector<int>& alias = c;
    c = std::move(alias);
    EXPECT_EQ(contents(c), (Ints{1, 2, 3}));
}

TEST(VectorCapacity, CopiesAreDeep) {
    Vector<int> a{1, 2, 3};
    Vector<int> b(a);
    Vector<int> c;
    c = a;
    b[0] = 10;
    c[1] = 20;
    EXPECT_EQ(contents(a), (Ints{1, 2, 3}));
    // Different addresses, together with the writes above, prove that neither copy shares the
    // array of a.
    EXPECT_NE(b.data(), a.data());
    EXPECT_NE(c.data(), a.data());

    Vector<int>& alias = a;
    // Assignment from itself must not free the array before reading it; elements and capacity stay
    // the same.
    a = alias;
    EXPECT_EQ(contents(a), (Ints{1, 2, 3}));
    EXPECT_EQ(a.capacity(), 3u);
}

// ---- Removal, search and the default element ----

// A trivially copyable element whose own initialiser is not zero: the default
// element of a vacated slot is still all zero bytes.
struct Tagged {
    // With 7 here, a slot reset by T() and a slot cleared to zero bytes can be told apart.
    int tag = 7;
    bool operator==(Tagged const& o) const { return tag == o.tag; }
};
// The helper isDefault picks its check by this property, so losing it would silently change what
// the Tagged tests prove.
static_assert(std::is_trivially_copyable_v<Tagged>);

template <class T>
class VectorRemoval : public ::testing::Test {};

// Declared without a body, so a new element kind needs its own specialization before the tests
// will build.
template <class T>
T make(int i);
template <>
int make<int>(int i) {
    return i;
}
template <>
std::string make<std::string>(int i) {
    // Long enough to live on the heap, so a double free or a lost copy shows.
    return "element number " + std::to_string(i) + " of the removal tests";
}
template <>
Tagged make<Tagged>(int i) {
    return Tagged{i};
}

// For trivial types the bytes are compared with zeros, because comparing with T() would expect 7
// in a Tagged slot. Other types are compared with a default-constructed value.
template <class T>
bool isDefault(T const& slot) {
    if constexpr (std::is_trivially_copyable_v<T>) {
        unsigned char zero[sizeof(T)] = {};
        return std::memcmp(&slot, zero, sizeof(T)) == 0;
    } else {
        return slot == T();
    }
}

using ElementKinds = ::testing::Types<int, Tagged, std::string>;
// Gives each typed test a readable suffix in the output in place of a number.
struct ElementNames {
    template <class T>
    static std::string GetName(int) {
        if constexpr (std::is_same_v<T, int>) return "int";
        if constexpr (std::is_same_v<T, Tagged>) return "tagged";
        return "string";
    }
};
TYPED_TEST_SUITE(VectorRemoval, ElementKinds, ElementNames);

TYPED_TEST(VectorRemoval, VacatedSlotsHoldTheDefaultElement) {
    using T = TypeParam;
    T const a = make<T>(1), b = make<T>(2), c = make<T>(3);

    Vector<T> v{a, b, c};
    v.pop_back();
    EXPECT_EQ(v.size(), 2u);
    // Slot 2 is past the size but still within the capacity of 3, so it may be read through
    // data().
    EXPECT_TRUE(isDefault(v.data()[2]));

    Vector<T> w{a, b, c};
    // Extracting the middle element moves c down to index 1. Slot 2 would still hold the old c if
    // it were not reset.
    EXPECT_EQ(w.extract(1), b);
    EXPECT_EQ(contents(w), (std::vector<T>{a, c}));
    EXPECT_TRUE(isDefault(w.data()[2]));
    // Index 2 equals the size by now, so it is the first one out of range and nothing is removed.
    EXPECT_FALSE(w.erase_at(2));
    EXPECT_EQ(contents(w), (std::vector<T>{a, c}));
    EXPECT_TRUE(w.erase_at(0));
    EXPECT_EQ(contents(w), (std::vector<T>{c}));
    EXPECT_TRUE(isDefault(w.data()[1]));

    Vector<T> x{a, b, a, a};
    // The three equal elements go in one call: b moves to slot 0, and slots 1 to 3 are reset.
    EXPECT_EQ(x.erase(a), 3u);
    EXPECT_EQ(contents(x), (std::vector<T>{b}));
    EXPECT_EQ(x.capacity(), 4u);
    for (std::uint64_t i = 1; i < 4; ++i) EXPECT_TRUE(isDefault(x.data()[i])) << i;
}

TYPED_TEST(VectorRemoval, EmptyVectorRemovesNothing) {
    using T = TypeParam;
    Vector<T> v;
    // Removing from a vector without an array is allowed and does not allocate one.
    v.pop_back();
    EXPECT_EQ(v.size(), 0u);
    EXPECT_EQ(v.data(), nullptr);
    EXPECT_FALSE(v.erase_at(0));
    EXPECT_EQ(v.erase(make<T>(1)), 0u);
    EXPECT_EQ(v.find(make<T>(1)), -1);
    EXPECT_FALSE(v.contains(make<T>(1)));
}

TYPED_TEST(VectorRemoval, FindAndErase) {
    using T = TypeParam;
    T const v = make<T>(1), x = make<T>(2), y = make<T>(3);
    struct Row {
        char const* name;
        std::vector<T> before;
        T probe;
        // Signed, since -1 stands for no match; contains must agree with it on each row.
        std::int64_t found;
        std::uint64_t erased;
        std::vector<T> after;
    };
    // clang-format off
    Row const rows[] = {
        {"several matches: lowest index, all removed", {x, v, y, v, v}, v, 1, 3, {x, y}},
        {"no match", {x, y}, v, -1, 0, {x, y}},
        {"every element matches", {v, v, v}, v, 0, 3, {}},
        {"match at the end", {x, y, v}, v, 2, 1, {x, y}},
    };
    // clang-format on
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        Vector<T> vec;
        // Built by appends, so some rows have spare capacity; the vector must keep it through the
        // erase.
        for (T const& e : row.before) vec.push_back(e);
        std::uint64_t const capacity = vec.capacity();
        EXPECT_EQ(vec.find(row.probe), row.found);
        EXPECT_EQ(vec.contains(row.probe), row.found >= 0);
        EXPECT_EQ(vec.erase(row.probe), row.erased);
        EXPECT_EQ(contents(vec), row.after);
        EXPECT_EQ(vec.capacity(), capacity);
    }
}

// ---- Arguments that are elements of the same vector ----

TYPED_TEST(VectorRemoval, ArgumentsThatAliasTheVector) {
    using T = TypeParam;
    // Rows list plain numbers, and this turns them into the element type, so one table serves the
    // three kinds.
    auto e = [](int i) { return make<T>(i); };
    struct Row {
        char const* name;
        std::function<void(Vector<T>&)> op;
        std::vector<int> expected;
    };
    // clang-format off
    Row const rows[] = {
        {"push_back of an element of a full vector",
         [](Vector<T>& v) {
             // The list of three already fills its array, so this call changes nothing and only
             // makes the full state explicit. The append then reallocates while its argument lies
             // in the old array, so the value must be copied before that array is freed.
             v.reserve(3);
             v.push_back(v[0]);
         },
         {10, 20, 30, 10}},
        {"insert of an element that the shift moves (room left)",
         [](Vector<T>& v) {
             // Makes room, so the insert shifts in place. Slot 1, to which the argument refers,
             // holds 10 after the shift; the expected 20 appears only if the value is saved first.
             v.reserve(4);
             v.insert(0, v[1]);
         },
         {20, 10, 20, 30}},
        {"insert of the last element (room left)",
         [](Vector<T>& v) {
             v.reserve(4);
             // After the shift, slot 2 holds 20 and not 30, so reading the argument late would
             // insert the wrong element.
             v.insert(1, v[2]);
         },
         {10, 30, 20, 30}},
        {"insert of an element of a full vector",
         [](Vector<T>& v) {
             v.reserve(3);
             v.insert(0, v[2]);
         },
         {30, 10, 20, 30}},
        {"resize filled with an element, reallocating",
         [](Vector<T>& v) { v.resize(5, true, v[0]); },
         {10, 20, 30, 10, 10}},
        {"resize filled with an element, in place",
         [](Vector<T>& v) {
             v.reserve(5);
             // With 5 slots reserved, the two new elements are filled in without reallocating,
             // from an element that stays where it is.
             v.resize(5, true, v[1]);
         },
         {10, 20, 30, 20, 20}},
        {"assign with an element",
         [](Vector<T>& v) { v.assign(2, v[2]); },
         {30, 30}},
        {"erase of the first element's value removes only its equals",
         [e](Vector<T>& v) {
             v = Vector<T>{e(10), e(20), e(10), e(20)};
             // While closing the gap, 20 moves into slot 0, where the argument refers. A
             // comparison against that live slot would then remove 20 and spare the second 10, so
             // the value has to be fixed before the first move.
             EXPECT_EQ(v.erase(v[0]), 2u);
         },
         {20, 20}},
        {"erase of a later element's value",
         [e](Vector<T>& v) {
             v = Vector<T>{e(10), e(20), e(10), e(20)};
             EXPECT_EQ(v.erase(v[3]), 2u);
         },
         {10, 10}},
        {"extract of an element is the value before removal",
         [e](Vector<T>& v) { EXPECT_EQ(v.extract(0), e(10)); },
         {20, 30}},
    };
    // clang-format on
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        Vector<T> v{e(10), e(20), e(30)};
        row.op(v);
        std::vector<T> expected;
        for (int i : row.expected) expected.push_back(e(i));
        EXPECT_EQ(contents(v), expected);
    }
}

// ---- Class-type elements ----

// Counts the instances alive and catches any that is destroyed twice or used
// after destruction.
struct Tracked {
    // Counts objects, including default-constructed ones in spare slots. The fixture sets it to
    // zero before each test.
    static inline int alive = 0;
    static inline int faults = 0;
    static inline int copiesLeft = -1; // copies until one throws; -1 never

    Tracked() : self(this), value(0) { ++alive; }
    explicit Tracked(int v) : self(this), value(v) { ++alive; }
    // Spending comes before counting: a constructor that throws gets no destructor call, so an
    // object counted too early would never be taken off. There is no move constructor, so moving a
    // Tracked costs a copy as well.
    Tracked(Tracked const& o) : self(this), value(o.read()) {
        spend();
        ++alive;
    }
    Tracked& operator=(Tracked const& o) {
        check();
        // Spent before the value is written, so a refused assignment leaves the target with its
        // old value.
        spend();
        value = o.read();
        return *this;
    }
    ~Tracked() {
        check();
        // Marks the storage as dead, so a second destruction or a later read finds the mark and is
        // counted.
        self = nullptr;
        --alive;
    }
    bool operator==(Tracked const& o) const { return read() == o.read(); }

    int read() const {
        check();
        return value;
    }
    void check() const {
        // An object knows its own address. This also catches one whose bytes were moved elsewhere
        // without a constructor call.
        if (self != this) ++faults;
    }
    static void spend() {
        // A count of 2 lets two copies pass and throws on the third. It stays at 0 after that, so
        // further copies throw until it is set again.
        if (copiesLeft == 0) throw std::runtime_error("copy refused");
        if (copiesLeft > 0) --copiesLeft;
    }

    Tracked const* self;
    int value;
};
static_assert(!std::is_trivially_copyable_v<Tracked>);

class VectorClassElements : public ::testing::Test {
protected:
    void SetUp() override {
        Tracked::alive = 0;
        Tracked::faults = 0;
        Tracked::copiesLeft = -1;
    }
    void TearDown() override {
        // Reset here too, in case a test left early with the countdown still running.
        Tracked::copiesLeft = -1;
        EXPECT_EQ(Tracked::alive, 0) << "every element destroyed exactly once";
        EXPECT_EQ(Tracked::faults, 0) << "no element destroyed twice or used after destruction";
    }
};

// Reads through read(), so each element is also checked for being alive.
std::vector<int> values(Vector<Tracked> const& v) {
    std::vector<int> out;
    for (Tracked const& t : v) out.push_back(t.read());
    return out;
}

TEST_F(VectorClassElements, DestroyedExactlyOnceThroughEveryOperation) {
    {
        Vector<Tracked> v;
        // The steps in order: 0 to 9 after the first insert, then a second 9 at index 4. Removing
        // 1, 0 and 5 and the last 9 leaves 2 3 9 4 6 7 8.
        for (int i = 1; i <= 9; ++i) v.push_back(Tracked(i));
        v.insert(0, Tracked(0));
        v.insert(4, v[9]);
        EXPECT_EQ(v.extract(1).read(), 1);
        EXPECT_TRUE(v.erase_at(0));
        EXPECT_EQ(v.erase(Tracked(5)), 1u);
        v.pop_back();
        EXPECT_EQ(values(v), (Ints{2, 3, 9, 4, 6, 7, 8}));

        Vector<Tracked> copy(v);
        Vector<Tracked> assigned;
        assigned = v;
        Vector<Tracked>& alias = assigned;
        assigned = alias;
        v.reserve(20);
        // Cuts the vector to 2 3 9 and must destroy the elements dropped. The resizes then add
        // three ones and take two away, leaving 2 3 9 1.
        v.reserve(3);
        v.resize(6, true, Tracked(1));
        v.resize(4);
        EXPECT_EQ(values(v), (Ints{2, 3, 9, 1}));
        // The fill value is an element of the array being replaced, so it must be copied before
        // that array goes.
        copy.assign(3, copy[0]);
        copy.swap(assigned);
        Vector<Tracked> moved(std::move(copy));
        // The target already owns the seven elements it took over, and the move has to destroy
        // them before or while it takes the three twos.
        moved = std::move(assigned);
        EXPECT_EQ(values(moved), (Ints{2, 2, 2}));
        v.clear();
        v.resize(2, true, Tracked(4));
        v.reserve(0);
    }
    // TearDown checks the counts.
}

TEST_F(VectorClassElements, NewArraysAreDefaultConstructed) {
    Vector<Tracked> v(3, false);
    EXPECT_EQ(values(v), (Ints{0, 0, 0}));
    v.resize(5);
    EXPECT_EQ(values(v), (Ints{0, 0, 0, 0, 0}));
    v.reserve(8);
    // Slot 7 lies past the size of 5, yet it holds a constructed object. Each slot up to the
    // capacity is alive, not just those in use, and destruction has to cover them all.
    EXPECT_EQ(v.data()[7].read(), 0);
}

// A copy that throws while a new array is filled leaves the vector as it was
// and the new array freed.
TEST_F(VectorClassElements, FailedCopyLeavesTheVectorAsItWas) {
    struct Row {
        char const* name;
        std::function<void(Vector<Tracked>&)> op;
    };
    // clang-format off
    Row const rows[] = {
        {"reserve", [](Vector<Tracked>& v) { v.reserve(10); }},
        {"resize", [](Vector<Tracked>& v) { v.resize(10, true, Tracked(7)); }},
        {"growth of push_back", [](Vector<Tracked>& v) { v.push_back(Tracked(7)); }},
        {"assign", [](Vector<Tracked>& v) { v.assign(5, Tracked(7)); }},
        {"copy assignment",
         [](Vector<Tracked>& v) {
             // Copies are unlimited while the source vector is built, as its list needs three. The
             // limit of 1 then makes the assignment fail on its second element, midway through the
             // new array.
             Tracked::copiesLeft = -1;
             Vector<Tracked> other{Tracked(4), Tracked(5), Tracked(6)};
             Tracked::copiesLeft = 1;
             v = other;
         }},
        {"copy construction", [](Vector<Tracked>& v) { Vector<Tracked> copy(v); }},
        {"list construction",
         [](Vector<Tracked>&) { Vector<Tracked> list{Tracked(1), Tracked(2), Tracked(3)}; }},
        {"filled construction", [](Vector<Tracked>&) { Vector<Tracked> filled(4, true, Tracked(1)); }},
    };
    // clang-format on
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        {
            Vector<Tracked> v{Tracked(1), Tracked(2), Tracked(3)};
            Tracked const* before = v.data();
            // Set only after v exists, because building it takes three copies. Copying its three
            // elements now fails on the third, when part of a new array is already written.
            Tracked::copiesLeft = 2;
            EXPECT_THROW(row.op(v), std::runtime_error);
            // Lifted at once, since a count of 0 would make the construction in the next row
            // throw.
            Tracked::copiesLeft = -1;
            EXPECT_EQ(v.data(), before);
            EXPECT_EQ(values(v), (Ints{1, 2, 3}));
            EXPECT_EQ(v.capacity(), 3u);
        }
        // Checked after v is gone: anything still alive belongs to a new array that was not
        // cleaned up.
        EXPECT_EQ(Tracked::alive, 0);
    }
}

// ---- Types that must not reach the fill flag ----

template <class V, class = void>
struct FillsFromPointer : std::false_type {};
// Asks whether a literal is taken as the second argument. Such a call reads like three copies of
// "x", but the pointer would convert to a true flag and the text would be lost.
template <class V>
struct FillsFromPointer<V, std::void_t<decltype(V(std::uint64_t{3}, "x"))>> : std::true_type {};
template <class V, class = void>
struct ResizesFromPointer : std::false_type {};
template <class V>
struct ResizesFromPointer<V, std::void_t<decltype(std::declval<V&>().resize(std::uint64_t{3}, "x"))>>
    : std::true_type {};

static_assert(!FillsFromPointer<Vector<std::string>>::value, "a literal is no fill flag");
static_assert(!ResizesFromPointer<Vector<std::string>>::value, "a literal is no fill flag");
static_assert(std::is_constructible_v<Vector<int>, std::uint64_t, bool>);
// With the flag given, a literal is welcome as the fill value, so the rule blocks only the flag's
// place.
static_assert(std::is_constructible_v<Vector<std::string>, std::uint64_t, bool, char const*>);

// In a vector of bools a text pointer must not become an element through the
// pointer to bool conversion.
template <class V, class A, class = void>
struct PushesBack : std::false_type {};
template <class V, class A>
struct PushesBack<V, A, std::void_t<decltype(std::declval<V&>().push_back(std::declval<A>()))>>
    : std::true_type {};
template <class V, class A, class = void>
struct Inserts : std::false_type {};
// The index is a literal 0, so only the element type decides the result.
template <class V, class A>
struct Inserts<V, A, std::void_t<decltype(std::declval<V&>().insert(0, std::declval<A>()))>>
    : std::true_type {};
template <class V, class A, class = void>
struct Assigns : std::false_type {};
template <class V, class A>
struct Assigns<V, A, std::void_t<decltype(std::declval<V&>().assign(2, std::declval<A>()))>>
    : std::true_type {};
template <class V, class A, class = void>
struct FillsWith : std::false_type {};
// The flag is a real bool here, which leaves the fill value as the only doubtful argument.
template <class V, class A>
struct FillsWith<V, A, std::void_t<decltype(V(std::uint64_t{3}, true, std::declval<A>()))>> : std::true_type {
};
template <class V, class A, class = void>
struct ResizesWith : std::false_type {};
template <class V, class A>
struct ResizesWith<V, A, std::void_t<decltype(std::declval<V&>().resize(3, true, std::declval<A>()))>>
    : std::true_type {};
template <class V, class A, class = void>
struct Searches : std::false_type {};
// True only if find, contains and erase each accept the type; one refusal makes it false.
template <class V, class A>
struct Searches<V, A,
                std::void_t<decltype(std::declval<V const&>().find(std::declval<A>())),
                            decltype(std::declval<V const&>().contains(std::declval<A>())),
                            decltype(std::declval<V&>().erase(std::declval<A>()))>> : std::true_type {};

TEST(VectorFill, PointersNeverBecomeBools) {
    using Bools = Vector<bool>;
    // Pairs each probe's result with the expected one. The rows that expect true guard against a
    // rule so strict that it turns real bools away.
    struct Row {
        char const* what;
        bool compiles;
        bool expected;
    };
    Row const rows[] = {
        {"push_back(\"x\")", PushesBack<Bools, char const*>::value, false},
        {"insert(0, \"x\")", Inserts<Bools, char const*>::value, false},
        {"assign(2, \"x\")", Assigns<Bools, char const*>::value, false},
        {"Vector(3, true, \"x\")", FillsWith<Bools, char const*>::value, false},
        {"resize(3, true, \"x\")", ResizesWith<Bools, char const*>::value, false},
        {"find, contains, erase of \"x\"", Searches<Bools, char const*>::value, false},
        {"push_back(int*)", PushesBack<Bools, int*>::value, false},
        {"push_back(true)", PushesBack<Bools, bool>::value, true},
        {"Vector(3, true, false)", FillsWith<Bools, bool>::value, true},
        {"find, contains, erase of true", Searches<Bools, bool>::value, true},
        {"pointers still go into a vector of pointers", PushesBack<Vector<void const*>, char const*>::value,
         true},
    };
    for (Row const& r : rows) EXPECT_EQ(r.compiles, r.expected) << r.what;
}

TEST(VectorFill, ValueArgumentConverts) {
    Vector<std::string> v(2, true, "ab");
    // Only the new slot gets the new value: the two "ab" elements stay and "cd" lands at index 2.
    // Literals still convert to string here, unlike in a vector of bools.
    v.resize(3, true, "cd");
    EXPECT_EQ(contents(v), (std::vector<std::string>{"ab", "ab", "cd"}));
}

} // namespace
