/*
 * Checks the small fixed-size math types: their packed size, how they are initialised and indexed,
 * the byte order of packed colours, and above all what operator== means for them. Float and double
 * components are equal when identical or closer than a tolerance, while integer and byte
 * components must match exactly. Some types compare only their leading components, which
 * expectComparedPrefix finds by changing one component at a time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "qv/math.h"

namespace {

using namespace qv::math;

template <class To, class From>
To bitsOf(From v) {
    static_assert(sizeof(To) == sizeof(From));
    To out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}

constexpr float kNanF = std::numeric_limits<float>::quiet_NaN();
constexpr double kNanD = std::numeric_limits<double>::quiet_NaN();
constexpr float kInfF = std::numeric_limits<float>::infinity();
constexpr double kInfD = std::numeric_limits<double>::infinity();

// ---- Shape ----

static_assert(sizeof(VecT<2, float>) == 8 && sizeof(VecT<4, unsigned int>) == 16);
static_assert(sizeof(PosT<3, int>) == 12 && sizeof(QuatT<double>) == 32);
static_assert(sizeof(RgbaT<unsigned char>) == 4 && sizeof(RgbT<double>) == 24);
static_assert(sizeof(MatT<3, float>) == 36 && sizeof(MatT<4, double>) == 128);
// Sizes are component count times component size with no padding: 10 * 4 = 40 for XformT<int> and
// 6 * 8 = 48 for AabbT<double>.
static_assert(sizeof(XformT<int>) == 40 && sizeof(AabbT<double>) == 48);
static_assert(sizeof(ObbT<float>) == 76 && sizeof(HsvT<float>) == 12 && sizeof(HslT<double>) == 24);
// Trivial default construction means a plain local declaration leaves the components
// indeterminate; zeros come only from value initialisation.
static_assert(std::is_trivially_copyable_v<MatT<4, double>> &&
              std::is_trivially_default_constructible_v<MatT<4, double>>);
static_assert(std::is_aggregate_v<VecT<3, float>> && std::is_aggregate_v<ColorRef>);

TEST(MathShape, AggregateInitAndIndexing) {
    VecT<3, float> v{1, 2, 3};
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[2], 3.0f);
    v[1] = 7;
    EXPECT_EQ(v.c[1], 7.0f);
    VecT<3, float> const& cv = v;
    EXPECT_EQ(cv[1], 7.0f);
}

// Covers both spellings, empty braces and T(), since either one must clear every component.
TEST(MathShape, ValueInitialisationIsAllZero) {
    QuatT<double> q{};
    for (double x : q.c) EXPECT_EQ(x, 0.0);
    MatT<4, float> m{};
    for (float x : m.c) EXPECT_EQ(x, 0.0f);
    ObbT<int> o = ObbT<int>();
    for (int x : o.c) EXPECT_EQ(x, 0);
    EXPECT_EQ(Argb8{}.word(), 0u);
}

TEST(MathShape, PackedColourWordHasFirstByteLowest) {
    // Component i lands in bits 8 * i and up: 1 + (2 << 8) + (3 << 16) + (4 << 24) is 0x04030201.
    Argb8 a{{0x01, 0x02, 0x03, 0x04}};
    EXPECT_EQ(a.word(), 0x04030201u);
    // The way back: the low byte 0x10 becomes component 0 and the high byte 0xFF component 3, so
    // fromWord and word undo each other.
    ColorRef c = ColorRef::fromWord(0xFF00FF10u);
    EXPECT_EQ(c[0], 0x10);
    EXPECT_EQ(c[3], 0xFF);
    EXPECT_EQ(c.word(), 0xFF00FF10u);
    std::uint32_t raw;
    std::memcpy(&raw, &c, 4);
    EXPECT_EQ(raw, 0xFF00FF10u) << "little-endian host: the word is the four bytes";
}

// ---- Tolerances ----

struct FloatRow {
    float a, b;
    bool equal;
};

TEST(MathTolerance, FloatComponentBoundary) {
    // The tolerance itself counts as different, so the comparison is a strict less-than. The
    // boundary rows keep one side at 0 because the subtraction is then exact and rounding cannot
    // blur the limit.
    float const tol = 1e-5f;
    FloatRow const rows[] = {
        {0.0f, 0.0f, true},      {0.0f, std::nextafter(tol, 0.0f), true}, // just below the tolerance
        {0.0f, tol, false},                                               // exactly the tolerance differs
        {0.0f, -tol, false},     {tol, 0.0f, false},
        {1.0f, 1.000001f, true}, {1.0f, 1.0001f, false},
        {-0.0f, 0.0f, true},     {kInfF, kInfF, true},
        {kInfF, -kInfF, false},  {kNanF, kNanF, false},
        {kNanF, 0.0f, false},    {0.0f, kNanF, false},
    };
    for (auto const& r : rows) {
        // The second component is equal on both sides, so the row's pair alone decides the result.
        VecT<2, float> a{r.a, 0}, b{r.b, 0};
        EXPECT_EQ(a == b, r.equal) << r.a << " vs " << r.b;
    }
}

struct DoubleRow {
    double a, b;
    bool equal;
};

TEST(MathTolerance, DoubleComponentBoundary) {
    double const tol = 1e-12;
    DoubleRow const rows[] = {
        {0.0, 1e-13, true},       {0.0, std::nextafter(tol, 0.0), true},
        {0.0, tol, false},        {0.0, -tol, false},
        {1.0, 1.0 + 1e-13, true}, {1.0, 1.0 + 1e-11, false},
        {kInfD, kInfD, true}, // identical values are equal, though inf - inf is NaN
        {-kInfD, -kInfD, true},   {kInfD, -kInfD, false},
        {kInfD, 1e308, false},    {kNanD, kNanD, false},
        {kNanD, 1.0, false},
    };
    for (auto const& r : rows) {
        VecT<2, double> p{r.a, 0}, q{r.b, 0};
        EXPECT_EQ(p == q, r.equal) << r.a << " vs " << r.b;
        // Repeats the pair in the middle of a longer vector, which a comparison looking only at
        // component 0 would get wrong.
        VecT<3, double> a{0, r.a, 0}, b{0, r.b, 0};
        EXPECT_EQ(a == b, r.equal) << r.a << " vs " << r.b;
    }
}

// A NaN must never make a value equal to an unrelated one: with "differ only
// when d >= tol", {NaN, 0, 0} would equal {7, 0, 0}.
TEST(MathTolerance, NanComponentNeverEqual) {
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // template arguments and braces.
    EXPECT_FALSE((VecT<3, float>{kNanF, 0, 0} == VecT<3, float>{7, 0, 0}));
    EXPECT_FALSE((VecT<3, float>{7, 0, 0} == VecT<3, float>{kNanF, 0, 0}));
    EXPECT_FALSE((MatT<3, double>{{kNanD}} == MatT<3, double>{{5.0}}));
    VecT<2, double> n{kNanD, 1};
    // Comparing an object with itself must still give false, which rules out a shortcut by address
    // or by raw bytes.
    EXPECT_FALSE(n == n);
}

TEST(MathTolerance, IntegerAndByteComponentsAreExact) {
    EXPECT_TRUE((VecT<2, int>{1, -2} == VecT<2, int>{1, -2}));
    EXPECT_FALSE((VecT<2, int>{1, -2} == VecT<2, int>{1, -3}));
    // Only the last component differs, and by just 1, so stopping early or allowing any slack
    // would show.
    EXPECT_FALSE((VecT<4, unsigned int>{0, 0, 0, 1} == VecT<4, unsigned int>{}));
    EXPECT_FALSE((RgbT<unsigned char>{{1, 2, 3}} == RgbT<unsigned char>{{1, 2, 4}}));
    EXPECT_FALSE((RgbaT<unsigned char>{{9, 9, 9, 9}} == RgbaT<unsigned char>{{9, 9, 9, 10}}));
}

// ---- Compared components ----

template <class M>
M filled(typename M::component_type v) {
    M m{};
    for (auto& x : m.c) x = v;
    return m;
}

// Changing component i of one side: does equality notice?
template <class M>
void expectComparedPrefix(std::size_t compared) {
    using C = typename M::component_type;
    // The values 1 and 2 exist in every component type and lie far outside both tolerances, so a
    // compared component is sure to be noticed.
    M const base = filled<M>(C(1));
    for (std::size_t i = 0; i < M::kComponents; ++i) {
        M other = base;
        other[i] = C(2);
        // Components below the limit must break equality and the rest must not. For AabbT<int>
        // with limit 3, changing component 2 gives unequal and changing component 3 still gives
        // equal.
        EXPECT_EQ(base == other, i >= compared) << "component " << i;
    }
}

TEST(MathEquality, ComparedComponentsPerType) {
    expectComparedPrefix<VecT<2, float>>(2);
    expectComparedPrefix<VecT<4, int>>(4);
    expectComparedPrefix<PosT<3, double>>(3);
    expectComparedPrefix<QuatT<float>>(4);
    expectComparedPrefix<RgbT<unsigned char>>(3);
    expectComparedPrefix<RgbaT<double>>(4);
    expectComparedPrefix<MatT<3, int>>(9);
    expectComparedPrefix<MatT<4, double>>(16);
    expectComparedPrefix<XformT<float>>(10);
    // An AabbT has six components, so two values that differ only in the last three are equal
    // under ==.
    expectComparedPrefix<AabbT<double>>(3);
    expectComparedPrefix<AabbT<int>>(3);
    // Sixteen of the nineteen components take part; 16 to 18 are ignored.
    expectComparedPrefix<ObbT<float>>(16);
    expectComparedPrefix<ObbT<double>>(16);
    expectComparedPrefix<HsvT<double>>(3);
    expectComparedPrefix<HslT<float>>(3);
    expectComparedPrefix<Argb8>(4);
    expectComparedPrefix<ColorRef>(4);
}

TEST(MathEquality, ObbIsTheEqualityOfItsMatrix) {
    ObbT<double> a{}, b{};
    for (std::size_t i = 0; i < 16; ++i) a[i] = b[i] = static_cast<double>(i) * 0.5;
    a[16] = 1;
    b[18] = -4;
    EXPECT_TRUE(a == b);
    // Component 15 is the last one compared. Adding 1e-11 to its 7.5 exceeds the double tolerance
    // of 1e-12, whereas the much larger changes to 16 and 18 went unnoticed.
    b[15] += 1e-11;
    EXPECT_FALSE(a == b);
}

// Each neighbouring pair is 6e-6 apart, under the 1e-5 tolerance, but the ends are 1.2e-5 apart.
// Code that groups or removes duplicates with this == can therefore get results that depend on
// order.
TEST(MathEquality, NotTransitive) {
    VecT<2, float> a{0, 0}, b{6e-6f, 0}, c{1.2e-5f, 0};
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(b == c);
    EXPECT_FALSE(a == c);
}

} // namespace
