/*
 * Checks the typed vector classes as reference-counted handles that each turn into a BufRef view
 * of pointer, type code, count and stride. A table written by hand gives the expected code and
 * stride per class, and a macro list from the header drives one template check over the classes,
 * so the two sources must agree. The replaced global allocation operators keep a running block
 * count, which the sharing tests compare with a base value to see when a body or its array is
 * freed. Later tests cover construction, growth, tolerant search and the argument types that must
 * not compile.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <type_traits>

#include "qv/typed_vectors.h"

// Live heap blocks of this test program, to watch bodies and arrays come and go.
namespace {
// Atomic because the operators below serve the whole program, the test framework included, on
// whatever thread allocates. The absolute value means little for that reason; tests only use
// differences from a value read at their start.
std::atomic<long> g_liveBlocks{0};
}

// A request for zero bytes is raised to one, since malloc(0) may return null while operator new
// must not. The count goes up only after malloc has succeeded, so a refused request leaves it
// unchanged.
void* operator new(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    ++g_liveBlocks;
    return p;
}
void operator delete(void* p) noexcept {
    // Deleting null is legal and was never counted, so it has to leave before the decrement.
    if (!p) return;
    --g_liveBlocks;
    std::free(p);
}
// The sized and array forms forward to the two operators above. Each block is then counted once on
// the way in and once on the way out, whichever pair of forms the caller uses.
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using namespace qv::ds;
namespace m = qv::math;
using qv::BufRef;

// ---- Classes and element types ----

static_assert(std::is_same_v<NullVector::value_type, decltype(nullptr)>);
static_assert(std::is_same_v<CharVector::value_type, signed char>);
static_assert(std::is_same_v<ByteVector::value_type, unsigned char>);
static_assert(std::is_same_v<Int64Vector::value_type, long long>);
static_assert(std::is_same_v<UInt64Vector::value_type, unsigned long long>);
static_assert(std::is_same_v<PtrVector::value_type, void*>);
static_assert(std::is_same_v<Vec2uVector::value_type, m::VecT<2, unsigned int>>);
static_assert(std::is_same_v<Rgb8Vector::value_type, m::RgbT<unsigned char>>);
static_assert(std::is_same_v<ColorRefVector::value_type, m::ColorRef>);
static_assert(std::is_base_of_v<qv::RefersTo<qv::RefCounted>, Int32Vector>);
// The handle adds no data of its own to its base. Size, capacity and the array pointer therefore
// live in the shared body, which is what lets one handle see a change made through another.
static_assert(sizeof(Vec3fVector) == sizeof(qv::RefersTo<qv::RefCounted>));

// Expected class, code and stride, written out from the class table.
struct ClassRow {
    std::int32_t code;
    std::uint64_t stride;
};

// Keyed by the class name as the macro list spells it. The 60 codes run from 0 to 59, and 13 of
// them appear twice: a name without a suffix shares its row values with the double class, as
// Vec2Vector and Vec2dVector both have code 14 and stride 16. That makes 73 rows.
std::map<std::string, ClassRow> const kClasses = {
    {"NullVector", {0, 8}},      {"BoolVector", {1, 1}},     {"CharVector", {2, 1}},
    {"ByteVector", {3, 1}},      {"Int16Vector", {4, 2}},    {"Int32Vector", {5, 4}},
    {"Int64Vector", {6, 8}},     {"UInt16Vector", {7, 2}},   {"UInt32Vector", {8, 4}},
    {"UInt64Vector", {9, 8}},    {"FloatVector", {10, 4}},   {"DoubleVector", {11, 8}},
    {"PtrVector", {12, 8}},      {"Vec2Vector", {14, 16}},   {"Vec3Vector", {18, 24}},
    {"Vec4Vector", {22, 32}},    {"Pos2Vector", {26, 16}},   {"Pos3Vector", {29, 24}},
    {"QuatVector", {32, 32}},    {"RgbVector", {34, 24}},    {"RgbaVector", {37, 32}},
    {"Mat3Vector", {40, 72}},    {"Mat4Vector", {43, 128}},  {"XformVector", {46, 80}},
    {"AabbVector", {49, 48}},    {"ObbVector", {52, 152}},   {"Vec2fVector", {13, 8}},
    {"Vec2dVector", {14, 16}},   {"Vec2iVector", {15, 8}},   {"Vec2uVector", {16, 8}},
    {"Vec3fVector", {17, 12}},   {"Vec3dVector", {18, 24}},  {"Vec3iVector", {19, 12}},
    {"Vec3uVector", {20, 12}},   {"Vec4fVector", {21, 16}},  {"Vec4dVector", {22, 32}},
    {"Vec4iVector", {23, 16}},   {"Vec4uVector", {24, 16}},  {"Pos2fVector", {25, 8}},
    {"Pos2dVector", {26, 16}},   {"Pos2iVector", {27, 8}},   {"Pos3fVector", {28, 12}},
    {"Pos3dVector", {29, 24}},   {"Pos3iVector", {30, 12}},  {"QuatfVector", {31, 16}},
    {"QuatdVector", {32, 32}},   {"RgbfVector", {33, 12}},   {"RgbdVector", {34, 24}},
    {"Rgb8Vector", {35, 3}},     {"RgbafVector", {36, 16}},  {"RgbadVector", {37, 32}},
    {"Rgba8Vector", {38, 4}},    {"Mat3fVector", {39, 36}},  {"Mat3dVector", {40, 72}},
    {"Mat3iVector", {41, 36}},   {"Mat4fVector", {42, 64}},  {"Mat4dVector", {43, 128}},
    {"Mat4iVector", {44, 64}},   {"XformfVector", {45, 40}}, {"XformdVector", {46, 80}},
    {"XformiVector", {47, 40}},  {"AabbfVector", {48, 24}},  {"AabbdVector", {49, 48}},
    {"AabbiVector", {50, 24}},   {"ObbfVector", {51, 76}},   {"ObbdVector", {52, 152}},
    {"ObbiVector", {53, 76}},    {"HsvfVector", {54, 12}},   {"HsvdVector", {55, 24}},
    {"HslfVector", {56, 12}},    {"HsldVector", {57, 24}},   {"Argb8Vector", {58, 4}},
    {"ColorRefVector", {59, 4}},
};

// Takes a BufRef, so a caller can pass a vector and have it converted on the way in. The EXPECT
// forms let one call report each field that differs, with the label saying which class and state
// it was.
void expectView(BufRef const& v, void const* ptr, std::int32_t code, std::uint64_t count,
                std::uint64_t stride, std::string const& what) {
    EXPECT_EQ(v.ptr, ptr) << what;
    EXPECT_EQ(v.type, code) << what;
    EXPECT_EQ(v.count, count) << what;
    EXPECT_EQ(v.stride, stride) << what;
    EXPECT_EQ(v.offset, 0u) << what;
    EXPECT_FALSE(v.flag) << what;
}

template <class V>
void checkClassViews(std::string const& name, int& seen) {
    // Counted before the lookup, so a class without a row still adds to the total and the failure
    // is reported by the lookup alone.
    ++seen;
    auto const it = kClasses.find(name);
    // The fatal form returns from this function on a miss, so the end iterator is not dereferenced
    // below. The other classes are still checked.
    ASSERT_NE(it, kClasses.end()) << name << " is not in the class table";
    ClassRow const row = it->second;
    using T = typename V::value_type;
    EXPECT_EQ(sizeof(T), row.stride) << name;
    static_assert(std::is_trivially_copyable_v<V> == false, "handles count references");

    V const none;
    // A default vector has no array, yet its view already carries the class's own code and element
    // size. Only the pointer and the count show that it is empty.
    expectView(none, nullptr, row.code, 0, row.stride, name + " default");
    EXPECT_EQ(BufRef(none).typeSize(), row.stride) << name;

    // The list is spelled out because plain empty braces would pick the default constructor. An
    // empty list does allocate, so the pointer is non-null while the count is 0.
    V const emptyList{std::initializer_list<T>{}};
    EXPECT_NE(emptyList.data(), nullptr) << name;
    expectView(emptyList, emptyList.data(), row.code, 0, row.stride, name + " empty list");

    // Parentheses select the constructor taking count, flag and value. With braces, a numeric
    // class could read the three arguments as a list of elements.
    V filled(3, true, T{});
    expectView(filled, filled.data(), row.code, 3, row.stride, name + " three");

    // What a consumer makes of these views.
    BufRef::Layout out{};
    // The three results fix the order of the tests in checkView: pointer first, then count, then
    // element size. NullVector shows it best, giving NullPtr by default, ZeroCount for an empty
    // list and ZeroElemSize only once it holds three elements, although its stride is 8.
    EXPECT_EQ(BufRef(none).checkView(out), BufRef::Check::NullPtr) << name;
    EXPECT_EQ(BufRef(emptyList).checkView(out), BufRef::Check::ZeroCount) << name;
    EXPECT_EQ(BufRef(filled).checkView(out),
              row.code == BufRef::Null ? BufRef::Check::ZeroElemSize : BufRef::Check::Ok)
        << name;
    // Clearing drops the array itself, so the view returns to the null pointer of a default vector
    // and not to the non-null one of an empty list.
    filled.clear();
    expectView(filled, nullptr, row.code, 0, row.stride, name + " cleared");
}

TEST(TypedVectorViews, EveryClass) {
    int seen = 0;
// The list takes two macros, and the same one is passed for both, so each entry ends in the same
// check. The name is used as a type and, turned into text, as the table key; further arguments are
// swallowed by the ellipsis.
#define QV_TEST_CLASS(Name, Code, ...) checkClassViews<Name>(#Name, seen);
    QV_DS_TYPED_VECTOR_LIST(QV_TEST_CLASS, QV_TEST_CLASS)
#undef QV_TEST_CLASS
    EXPECT_EQ(seen, 73);
    // A new class needs a row in the table and a higher expected total above, or this test fails.
    EXPECT_EQ(static_cast<std::size_t>(seen), kClasses.size()); // no row of the table without its class
}

TEST(TypedVectorViews, StridesAreElementSizes) {
    // Strides are tight element sizes: three floats give 12, three bytes give 3 with no padding to
    // 4, and 152 is 19 doubles of 8 bytes.
    EXPECT_EQ(BufRef(Vec3fVector{{1, 2, 3}}).stride, 12u);
    EXPECT_EQ(BufRef(Rgb8Vector{m::RgbT<unsigned char>{}}).stride, 3u);
    EXPECT_EQ(BufRef(ObbVector{m::ObbT<double>{}}).stride, 152u);
    NullVector nulls(2, true, nullptr);
    BufRef const nv = nulls;
    EXPECT_EQ(nv.type, BufRef::Null);
    EXPECT_EQ(nv.stride, 8u);
    EXPECT_EQ(nulls[0], nullptr);
    EXPECT_EQ(nulls[1], nullptr);
}

// ---- The 13 twins ----

bool sameFieldsButPtr(BufRef const& a, BufRef const& b) {
    return a.type == b.type && a.count == b.count && a.stride == b.stride && a.offset == b.offset &&
           a.flag == b.flag;
}

template <class Plain, class D>
void checkTwins(char const* name) {
    // Twins share an element type but stay unrelated classes. The constructible checks are needed
    // beside the convertible ones, since an explicit constructor would slip past the latter.
    static_assert(!std::is_same_v<Plain, D>);
    static_assert(std::is_same_v<typename Plain::value_type, typename D::value_type>);
    static_assert(!std::is_convertible_v<Plain, D> && !std::is_convertible_v<D, Plain>);
    static_assert(!std::is_constructible_v<D, Plain> && !std::is_constructible_v<Plain, D>);
    static_assert(!std::is_assignable_v<D&, Plain> && !std::is_assignable_v<Plain&, D>);
    using T = typename D::value_type;
    T a{}, b{};
    // The factors give values that a double holds exactly, and a and b differ from component 1 on.
    // At i = 2 they are 1.0 and -2.5.
    for (std::size_t i = 0; i < T::kComponents; ++i) {
        a[i] = 0.5 * double(i);
        b[i] = -1.25 * double(i);
    }
    Plain p{a, b};
    D d{a, b};
    BufRef const vp = p, vd = d;
    EXPECT_TRUE(sameFieldsButPtr(vp, vd)) << name;
    // Compares the raw bytes of both arrays, two elements each; for Vec2 that is 2 * 16 = 32
    // bytes.
    EXPECT_EQ(std::memcmp(vp.ptr, vd.ptr, vp.count * vp.stride), 0) << name;
    EXPECT_EQ(p.find(b), d.find(b)) << name;
    // Default-constructed twins give views equal field by field.
    BufRef const ep = Plain(), ed = D();
    EXPECT_TRUE(sameFieldsButPtr(ep, ed) && ep.ptr == ed.ptr) << name;
}

TEST(TypedVectorTwins, SameElementsSameViewsDistinctClasses) {
    checkTwins<Vec2Vector, Vec2dVector>("Vec2");
    checkTwins<Vec3Vector, Vec3dVector>("Vec3");
    checkTwins<Vec4Vector, Vec4dVector>("Vec4");
    checkTwins<Pos2Vector, Pos2dVector>("Pos2");
    checkTwins<Pos3Vector, Pos3dVector>("Pos3");
    checkTwins<QuatVector, QuatdVector>("Quat");
    checkTwins<RgbVector, RgbdVector>("Rgb");
    checkTwins<RgbaVector, RgbadVector>("Rgba");
    checkTwins<Mat3Vector, Mat3dVector>("Mat3");
    checkTwins<Mat4Vector, Mat4dVector>("Mat4");
    checkTwins<XformVector, XformdVector>("Xform");
    checkTwins<AabbVector, AabbdVector>("Aabb");
    checkTwins<ObbVector, ObbdVector>("Obb");
    // Being no twins, these two show that equal strides do not make classes convertible either.
    // The next line shows that a bare number is no constructor argument, so a count cannot be
    // given without its fill flag.
    static_assert(!std::is_convertible_v<Int32Vector, UInt32Vector>);
    static_assert(!std::is_constructible_v<Int32Vector, int>);
    static_assert(!std::is_convertible_v<Int32Vector, BufRef*>);
}

// ---- Construction and access ----

TEST(TypedVectorConstruction, DefaultEmptyListAndCount) {
    Int32Vector const none;
    EXPECT_EQ(none.size(), 0u);
    EXPECT_EQ(none.capacity(), 0u);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.data(), nullptr);
    EXPECT_EQ(none.begin(), none.end());

    Int32Vector const fromEmpty{std::initializer_list<int>{}};
    // Size and capacity cannot tell a zero count or an empty list from a default vector, as they
    // are 0 in each case. Only the data pointer differs: null by default, non-null here.
    Int32Vector const zeroCount(0, true, 7);
    for (Int32Vector const* v : {&fromEmpty, &zeroCount}) {
        EXPECT_EQ(v->size(), 0u);
        EXPECT_EQ(v->capacity(), 0u);
        EXPECT_TRUE(v->empty());
        EXPECT_NE(v->data(), nullptr);
        EXPECT_EQ(v->begin(), v->end());
    }

    // Construction by count reserves exactly that many slots; doubling starts with the first
    // append that finds the array full.
    Int32Vector const sevens(3, true, 7);
    EXPECT_EQ(sevens.size(), 3u);
    EXPECT_EQ(sevens.capacity(), 3u);
    for (int x : sevens) EXPECT_EQ(x, 7);
    // The flag is false, so no fill is asked for and the test looks only at size and capacity, not
    // at element values.
    Int32Vector const unset(3, false, 7);
    EXPECT_EQ(unset.size(), 3u);
    EXPECT_EQ(unset.capacity(), 3u);
}

TEST(TypedVectorConstruction, ListAccessors) {
    Int32Vector v{4, 5, 6};
    EXPECT_EQ(v[1], 5);
    EXPECT_EQ(v.front(), 4);
    EXPECT_EQ(v.back(), 6);
    EXPECT_EQ(v.end() - v.begin(), 3);
    EXPECT_EQ(v.cdata(), v.data());
    Int32Vector const& cv = v;
    EXPECT_EQ(cv.cdata(), cv.data());
    EXPECT_EQ(&cv[2], &cv.back());
}

TEST(TypedVectorConstruction, CountWhoseBytesOverflowThrows) {
    // 2^62 elements of 4 bytes make 2^64 bytes, which wraps to 0 in 64 bits. The second count
    // times 152 is about 1.52 times 2^64 and wraps too. Both must be refused instead of giving a
    // tiny array with a huge size.
    EXPECT_THROW(Int32Vector(std::uint64_t(1) << 62, false, 0), std::bad_alloc);
    EXPECT_THROW(ObbVector(std::numeric_limits<std::uint64_t>::max() / 100, true, m::ObbT<double>{}),
                 std::bad_alloc);
}

// ---- Sharing through copies ----

TEST(TypedVectorSharing, CopiesShareOneBody) {
    Int32Vector a{1, 2, 3};
    Int32Vector b = a;
    Int32Vector c;
    // The default handle c had a body of its own; assignment lets go of it and joins the body of a
    // and b.
    c = b;
    b.push_back(4);
    EXPECT_EQ(a.size(), 4u);
    EXPECT_EQ(c.back(), 4);
    // Writes go in through one handle and are read through another. Element 0 becomes 10 through a
    // and 11 through c, element 1 becomes 20 through c's pointer, and element 3 becomes 40.
    a[0] = 10;
    c.data()[1] = 20;
    c.front() += 1;
    c.back() = 40;
    EXPECT_EQ(b[0], 11);
    EXPECT_EQ(b[1], 20);
    EXPECT_EQ(a[3], 40);
    EXPECT_EQ(a.data(), c.data());
    a.clear();
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(BufRef(c).ptr, nullptr);
}

TEST(TypedVectorSharing, LastHandleReleasesBodyAndArray) {
    // The base is read before the handles are made, so blocks owned by the framework cancel out.
    long const base = g_liveBlocks;
    // An optional keeps its handle inline and adds no block of its own, and reset ends each
    // handle's life at a chosen point.
    std::optional<Int32Vector> a, b, c;
    a.emplace(std::initializer_list<int>{1, 2, 3});
    // Each count is stored before the first assertion runs, because a failing assertion may
    // allocate for its message and disturb later readings.
    long const made = g_liveBlocks - base;
    b.emplace(*a);
    c.emplace(*b);
    long const copied = g_liveBlocks - base;
    a.reset();
    b.reset();
    long const twoGone = g_liveBlocks - base;
    c.reset();
    long const allGone = g_liveBlocks - base;
    EXPECT_EQ(made, 2) << "one body, one array";
    EXPECT_EQ(copied, 2) << "copies share the body";
    EXPECT_EQ(twoGone, 2);
    EXPECT_EQ(allGone, 0);

    long emptyMade = 0;
    {
        Vec3fVector none;
        // Has to be read while the vector is alive; after the closing brace its body is gone.
        emptyMade = g_liveBlocks - base;
    }
    EXPECT_EQ(emptyMade, 1) << "a default vector has a body but no array";
    EXPECT_EQ(g_liveBlocks - base, 0);

    try {
        // The wrapped size makes the array allocation fail after the body already exists, which is
        // the case where a body could be left behind.
        Int32Vector huge(std::uint64_t(1) << 62, true, 1);
        ADD_FAILURE() << "the allocation cannot succeed";
    } catch (std::bad_alloc const&) {
    }
    EXPECT_EQ(g_liveBlocks - base, 0) << "a failed construction frees its body";
}

TEST(TypedVectorSharing, SelfAssignmentKeepsTheBody) {
    Vec3fVector a{{1, 2, 3}};
    Vec3fVector b = a;
    Vec3fVector& alias = a;
    // The first assignment is from the handle itself, through an alias, and the second from
    // another handle of the same body. Neither may change which array is in use or lose its
    // element.
    a = alias;
    a = b;
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(a.data(), b.data());
    EXPECT_EQ(a[0][2], 3.0f);
}

TEST(TypedVectorSharing, CopyOutlivesTheOriginal) {
    ByteVector* original = new ByteVector{1, 2};
    // From here two handles hold the body, so deleting the first only takes one reference away.
    // The appends then have to grow an array that the copy alone owns.
    ByteVector copy = *original;
    delete original;
    copy << 3 << 4;
    EXPECT_EQ(copy.size(), 4u);
    EXPECT_EQ(copy[1], 2);
}

TEST(TypedVectorSharing, SwapExchangesBodiesContents) {
    Int32Vector a{1, 2, 3};
    a.reserve(8);
    Int32Vector a2 = a;
    Int32Vector b{9};
    // Contents move between the two bodies while each handle stays with its body. Body a now holds
    // {9} with capacity 1, which a2 sees as well, and b's body holds {1, 2, 3} with the reserved
    // capacity of 8.
    b.swap(a);
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(a2.size(), 1u) << "every handle of a's body sees the exchange";
    EXPECT_EQ(a2[0], 9);
    EXPECT_EQ(b.capacity(), 8u);
    EXPECT_EQ(a.capacity(), 1u);
    a.swap(a2); // the same body
    EXPECT_EQ(a[0], 9);
}

// ---- Members of the generic vector through a handle ----

TEST(TypedVectorMembers, GrowthAndRemovals) {
    CharVector v;
    v.push_back('a');
    EXPECT_EQ(v.capacity(), 2u);
    v << 'b' << 'c';
    EXPECT_EQ(v.capacity(), 4u);
    // The insert fills the four slots as z a b c. Extracting index 1 leaves z b c, so index 3 is
    // out of range and erase_at refuses it. Removing index 0 and then the last element leaves only
    // b.
    v.insert(0, 'z');
    EXPECT_EQ(v.extract(1), 'a');
    EXPECT_FALSE(v.erase_at(3));
    EXPECT_TRUE(v.erase_at(0));
    v.pop_back();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0], 'b');
    // Reads past the size but inside the capacity of 4, which is why it goes through data().
    EXPECT_EQ(v.data()[1], 0) << "a vacated slot holds the default element";
    v.assign(3, 'x');
    EXPECT_EQ(v.capacity(), 3u);
    v.resize(5, true, 'y');
    EXPECT_EQ(v[4], 'y');
    // Unlike the removals above, shrinking through resize reallocates to exactly the new size.
    v.resize(2);
    EXPECT_EQ(v.capacity(), 2u);
    v.reserve(0);
    EXPECT_EQ(v.data(), nullptr);
}

// ---- Search with the element equality ----

TEST(TypedVectorSearch, ToleranceBoundaries) {
    Vec3dVector d{{0, 0, 0}};
    EXPECT_EQ(d.find({1e-13, 0, 0}), 0);
    // The limit is strict: a double component that is off by exactly 1e-12 no longer matches.
    EXPECT_EQ(d.find({1e-12, 0, 0}), -1);

    Vec3fVector f{{1, 1, 1}};
    EXPECT_TRUE(f.contains({1.000001f, 1, 1}));
    EXPECT_FALSE(f.contains({1.0001f, 1, 1}));
    // Floats have a wider limit than doubles. An offset of about 1e-6 matches above, while one of
    // 1e-5 does not.
    EXPECT_EQ(f.find({1, 1, 1 + 1e-5f}), -1);

    FloatVector scalar{1.0f};
    EXPECT_EQ(scalar.find(std::nextafter(1.0f, 2.0f)), -1) << "scalars compare exactly";
    DoubleVector dscalar{0.0};
    EXPECT_EQ(dscalar.find(1e-15), -1);

    Mat4dVector mats{m::MatT<4, double>{}};
    m::MatT<4, double> probe{};
    // Only the last of the 16 components differs, so the search has to look at the whole matrix to
    // return -1.
    probe[15] = 1e-11;
    EXPECT_EQ(mats.find(probe), -1);

    Rgba8Vector rgba{{{1, 2, 3, 4}}};
    EXPECT_EQ(rgba.find({{1, 2, 3, 5}}), -1);
    Argb8Vector argb{m::Argb8::fromWord(0x11223344u)};
    // The two words differ in their lowest bit alone; packed colours get no tolerance.
    EXPECT_EQ(argb.find(m::Argb8::fromWord(0x11223345u)), -1);
    EXPECT_EQ(argb.find(m::Argb8::fromWord(0x11223344u)), 0);
}

TEST(TypedVectorSearch, BoxesComparePrefixes) {
    m::AabbT<double> box1{{1, 2, 3, 4, 5, 6}}, box2{{1, 2, 3, -4, -5, -6}};
    AabbdVector boxes{{{9, 9, 9, 9, 9, 9}}, box1, box2};
    // The two boxes agree in their first three numbers and differ in the rest, yet they count as
    // equal. Searching for box2 thus finds box1 at index 1, and erasing box2 removes both.
    EXPECT_EQ(boxes.find(box2), 1);
    EXPECT_EQ(boxes.erase(box2), 2u);
    EXPECT_EQ(boxes.size(), 1u);

    m::ObbT<double> o1{}, o2{};
    o2[16] = 1;
    o2[17] = 2;
    o2[18] = 3;
    ObbdVector obbs{o1};
    // Components 16 to 18 differ between the two and do not take part in the comparison.
    EXPECT_TRUE(obbs.contains(o2));
}

TEST(TypedVectorSearch, EraseKeepsOrderAndCapacity) {
    Int32Vector empty;
    EXPECT_EQ(empty.erase(1), 0u);
    EXPECT_FALSE(empty.contains(1));
    EXPECT_FALSE(Vec2fVector().contains({0, 0}));

    Int32Vector v{7, 1, 7, 2, 7};
    std::uint64_t const capacity = v.capacity();
    // The sevens at indices 0, 2 and 4 go, and 1 and 2 close up in their old order without a new
    // array.
    EXPECT_EQ(v.erase(7), 3u);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 2);
    EXPECT_EQ(v.capacity(), capacity);
    EXPECT_EQ(v.erase(9), 0u);

    // Every element within the tolerance of the value goes, even when two of
    // them lie further apart than the tolerance.
    Vec2fVector near{{-6e-6f, 0}, {6e-6f, 0}, {1, 0}};
    EXPECT_EQ(near.erase({0, 0}), 2u);
}

TEST(TypedVectorSearch, NullVectorEveryElementEqual) {
    NullVector v(4, true, nullptr);
    EXPECT_EQ(v.find(nullptr), 0);
    EXPECT_TRUE(v.contains(nullptr));
    EXPECT_EQ(v.erase(nullptr), 4u);
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(v.find(nullptr), -1);
    EXPECT_EQ(v.erase(nullptr), 0u);
}

// A NaN component must not make an element equal to every value: erasing an
// unrelated value would otherwise delete it.
TEST(TypedVectorSearch, NanElementsAreNeverMatched) {
    float const nan = std::numeric_limits<float>::quiet_NaN();
    Vec3fVector v{{nan, 0, 0}, {1, 1, 1}};
    // Comparisons with NaN are false, so a test of the form "not further apart than the limit"
    // would accept NaN against 7. The next checks show that NaN does not match even a NaN probe.
    EXPECT_EQ(v.find({7, 0, 0}), -1);
    EXPECT_EQ(v.erase({7, 0, 0}), 0u);
    EXPECT_EQ(v.size(), 2u);
    EXPECT_EQ(v.find({nan, 0, 0}), -1);
    // A removal next to the NaN element must leave that element in place, which the last line
    // confirms.
    EXPECT_EQ(v.erase({1, 1, 1}), 1u);
    EXPECT_TRUE(std::isnan(v[0][0]));
}

} // namespace

// A text pointer must not turn into a BoolVector element through the pointer
// to bool conversion; real bools and PtrVector's pointers still go in.
template <class V, class A, class = void>
struct AcceptsPushBack : std::false_type {};
// Chosen only when the push_back call is well formed for these types; otherwise the false primary
// template stands. The class must therefore reject the argument in its overload signature, because
// an error inside the function body would break the build instead of giving false.
template <class V, class A>
struct AcceptsPushBack<V, A, std::void_t<decltype(std::declval<V&>().push_back(std::declval<A>()))>>
    : std::true_type {};

// The fill flag of the count constructor and of resize is a bool too: a
// pointer must not reach it, nor a BoolVector's fill value.
template <class V, class Flag, class Value, class = void>
struct ConstructsFrom : std::false_type {};
// The count is given as a uint64_t, so the flag and value types alone decide whether the call
// compiles.
template <class V, class Flag, class Value>
struct ConstructsFrom<V, Flag, Value,
                      std::void_t<decltype(V(std::uint64_t{3}, std::declval<Flag>(), std::declval<Value>()))>>
    : std::true_type {};
template <class V, class Flag, class = void>
struct ResizesWithFlag : std::false_type {};
template <class V, class Flag>
struct ResizesWithFlag<
    V, Flag, std::void_t<decltype(std::declval<V&>().resize(std::uint64_t{3}, std::declval<Flag>()))>>
    : std::true_type {};
template <class V, class Flag, class Value, class = void>
struct ResizesWith : std::false_type {};
template <class V, class Flag, class Value>
struct ResizesWith<V, Flag, Value,
                   std::void_t<decltype(std::declval<V&>().resize(std::uint64_t{3}, std::declval<Flag>(),
                                                                  std::declval<Value>()))>> : std::true_type {
};

TEST(TypedVectorMembers, PointersNeverReachTheFillFlag) {
    using qv::ds::BoolVector;
    using qv::ds::Int32Vector;
    using qv::ds::PtrVector;
    // The results are known at compile time but checked as table rows, so a wrong one is reported
    // by its text and the others still run.
    struct Row {
        char const* what;
        bool compiles;
        bool expected;
    };
    Row const rows[] = {
        {"Int32Vector(3, \"x\", 7)", ConstructsFrom<Int32Vector, char const*, int>::value, false},
        {"Int32Vector(3, int*, 7)", ConstructsFrom<Int32Vector, int*, int>::value, false},
        {"PtrVector(3, \"x\", p)", ConstructsFrom<PtrVector, char const*, void*>::value, false},
        {"BoolVector(3, true, \"x\")", ConstructsFrom<BoolVector, bool, char const*>::value, false},
        {"Int32Vector.resize(3, \"x\")", ResizesWithFlag<Int32Vector, char const*>::value, false},
        {"Int32Vector.resize(3, \"x\", 7)", ResizesWith<Int32Vector, char const*, int>::value, false},
        {"BoolVector.resize(3, true, \"x\")", ResizesWith<BoolVector, bool, char const*>::value, false},
        {"Int32Vector(3, true, 7)", ConstructsFrom<Int32Vector, bool, int>::value, true},
        {"BoolVector(3, true, false)", ConstructsFrom<BoolVector, bool, bool>::value, true},
        {"PtrVector(3, true, char*)", ConstructsFrom<PtrVector, bool, char*>::value, true},
        {"Int32Vector.resize(3, true)", ResizesWithFlag<Int32Vector, bool>::value, true},
        {"BoolVector.resize(3, true, true)", ResizesWith<BoolVector, bool, bool>::value, true},
        {"PtrVector.resize(3, true, char*)", ResizesWith<PtrVector, bool, char*>::value, true},
    };
    for (Row const& r : rows) EXPECT_EQ(r.compiles, r.expected) << r.what;
    BoolVector b(2, true, true);
    // The resize adds one false behind two true elements, so the first match is at index 2 and
    // shows that the fill value was used.
    b.resize(3, true, false);
    EXPECT_EQ(b.find(false), 2);
}

TEST(TypedVectorMembers, PointersNeverBecomeBools) {
    static_assert(!AcceptsPushBack<qv::ds::BoolVector, char const*>::value);
    static_assert(!AcceptsPushBack<qv::ds::BoolVector, int*>::value);
    static_assert(AcceptsPushBack<qv::ds::BoolVector, bool>::value);
    static_assert(AcceptsPushBack<qv::ds::PtrVector, char*>::value);
    qv::ds::BoolVector b;
    b << true << false;
    EXPECT_EQ(b.size(), 2u);
    EXPECT_EQ(b.find(false), 1);
}
