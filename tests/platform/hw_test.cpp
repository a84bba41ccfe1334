// Processor-feature queries against /proc/cpuinfo, their invariants, and the
// summaries of made-up records.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/hw_impl.h"
#include "qv/hw.h"

namespace hw = qv::hw;
using hw::impl::Info;

namespace {

std::string str(qv::String const& s) { return std::string(s.buf(), s.len()); }

// Ties one feature's name to its field in the record and to its public query, so loops can compare
// the two and name the feature that fails.
struct Flag {
    char const* name;
    bool Info::*field;
    bool (*query)();
};

// One token yields all three members, so they cannot be mismatched: QV_FLAG(hwAES) becomes {
// "hwAES", &Info::hwAES, &hw::hwAES }.
#define QV_FLAG(f) \
    { #f, &Info::f, &hw::f }
// canUseAVX and canUseAVX512 are not in this table, so code that loops over it has to handle them
// separately.
Flag const kFlags[] = {
    QV_FLAG(isAMD),         QV_FLAG(isIntel),     QV_FLAG(osX64),       QV_FLAG(osAVX),
    QV_FLAG(osAVX512),      QV_FLAG(hwMMX),       QV_FLAG(hwIsX64),     QV_FLAG(hwABM),
    QV_FLAG(hwRDRAND),      QV_FLAG(hwBMI1),      QV_FLAG(hwBMI2),      QV_FLAG(hwADX),
    QV_FLAG(hwPREFETCHWT1), QV_FLAG(hwMPX),       QV_FLAG(hwSSE),       QV_FLAG(hwSSE2),
    QV_FLAG(hwSSE3),        QV_FLAG(hwSSSE3),     QV_FLAG(hwSSE41),     QV_FLAG(hwSSE42),
    QV_FLAG(hwSSE4a),       QV_FLAG(hwAES),       QV_FLAG(hwSHA),       QV_FLAG(hwAVX),
    QV_FLAG(hwXOP),         QV_FLAG(hwFMA3),      QV_FLAG(hwFMA4),      QV_FLAG(hwAVX2),
    QV_FLAG(hwAVX512_F),    QV_FLAG(hwAVX512_PF), QV_FLAG(hwAVX512_ER), QV_FLAG(hwAVX512_CD),
    QV_FLAG(hwAVX512_VL),   QV_FLAG(hwAVX512_BW), QV_FLAG(hwAVX512_DQ), QV_FLAG(hwAVX512_IFMA),
    QV_FLAG(hwAVX512_VBMI),
};
#undef QV_FLAG
// Breaks the build when an entry is added or dropped without updating the count.
static_assert(sizeof(kFlags) / sizeof(kFlags[0]) == 37, "every flag");

struct CpuInfo {
    // Set once a flags line has been read, which tells a missing line from an empty one.
    bool found = false;
    std::string vendor;
    std::set<std::string> flags;
};

// The first processor's vendor_id and flags.
CpuInfo readCpuInfo() {
    // If the file cannot be opened, the loop never runs and this default value is returned, which
    // the tests treat as a reason to skip.
    CpuInfo c;
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        std::size_t const colon = line.find(':');
        if (colon == std::string::npos) continue;
        // Keys are padded before the colon, as in "vendor_id\t: GenuineIntel", so the trailing
        // blanks must go before the comparisons below.
        std::string key = line.substr(0, colon);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
        // Skips the colon and the space after it. A line may end at the colon: "power management:"
        // has size 17 and its colon at 16, so substr(18) would throw without this check.
        std::string const value = colon + 2 <= line.size() ? line.substr(colon + 2) : "";
        if (key == "vendor_id" && c.vendor.empty()) c.vendor = value;
        if (key == "flags" && !c.found) {
            std::istringstream words(value);
            std::string w;
            while (words >> w) c.flags.insert(w);
            c.found = true;
        }
    }
    return c;
}

// A constant rather than a preprocessor block around the tests, so both branches are compiled on
// every architecture.
constexpr bool kX86 =
#if defined(__x86_64__) || defined(__i386__)
    true;
#else
    false;
#endif

TEST(Hw, VendorMatchesCpuInfo) {
    CpuInfo const c = readCpuInfo();
    // Off x86 the vendor must be empty and every query in the table false.
    if (!kX86) {
        EXPECT_EQ(str(hw::vendorString()), "");
        for (Flag const& f : kFlags) EXPECT_FALSE(f.query()) << f.name;
        return;
    }
    if (c.vendor.empty()) GTEST_SKIP() << "no vendor_id in /proc/cpuinfo";
    EXPECT_EQ(str(hw::vendorString()), c.vendor);
    // Any other vendor string makes both comparisons false, so neither query may then return true.
    EXPECT_EQ(hw::isAMD(), c.vendor == "AuthenticAMD");
    EXPECT_EQ(hw::isIntel(), c.vendor == "GenuineIntel");
}

// The kernel may hide flags the processor has, never show ones it lacks, so
// only a listed flag is checked.
TEST(Hw, EveryFlagTheKernelListsIsReported) {
    if (!kX86) GTEST_SKIP() << "not x86";
    CpuInfo const c = readCpuInfo();
    if (!c.found) GTEST_SKIP() << "no flags in /proc/cpuinfo";
    // Pairs the kernel's spelling with a query, since the names can differ: "pni" stands for SSE3.
    // "avx" and "avx512f" appear twice, once for the processor query and once for the usable one.
    struct Row {
        char const* kernel;
        bool (*query)();
    } const rows[] = {
        {"mmx", hw::hwMMX},
        {"sse", hw::hwSSE},
        {"sse2", hw::hwSSE2},
        {"pni", hw::hwSSE3},
        {"ssse3", hw::hwSSSE3},
        {"fma", hw::hwFMA3},
        {"sse4_1", hw::hwSSE41},
        {"sse4_2", hw::hwSSE42},
        {"aes", hw::hwAES},
        {"avx", hw::hwAVX},
        {"rdrand", hw::hwRDRAND},
        {"bmi1", hw::hwBMI1},
        {"avx2", hw::hwAVX2},
        {"bmi2", hw::hwBMI2},
        {"mpx", hw::hwMPX},
        {"avx512f", hw::hwAVX512_F},
        {"avx512dq", hw::hwAVX512_DQ},
        {"adx", hw::hwADX},
        {"avx512ifma", hw::hwAVX512_IFMA},
        {"avx512pf", hw::hwAVX512_PF},
        {"avx512er", hw::hwAVX512_ER},
        {"avx512cd", hw::hwAVX512_CD},
        {"sha_ni", hw::hwSHA},
        {"avx512bw", hw::hwAVX512_BW},
        {"avx512vl", hw::hwAVX512_VL},
        {"avx512vbmi", hw::hwAVX512_VBMI},
        {"abm", hw::hwABM},
        {"sse4a", hw::hwSSE4a},
        {"xop", hw::hwXOP},
        {"fma4", hw::hwFMA4},
        {"lm", hw::hwIsX64},
        // The kernel drops avx and avx512f when it does not save their registers.
        {"avx", hw::canUseAVX},
        {"avx512f", hw::canUseAVX512},
    };
    // Counts the rows actually tested, so the case cannot pass when no listed flag matched a row.
    int checked = 0;
    for (Row const& r : rows) {
        if (!c.flags.count(r.kernel)) continue;
        ++checked;
        EXPECT_TRUE(r.query()) << r.kernel << " is listed";
    }
    EXPECT_GT(checked, 0);
}

TEST(Hw, RecordInvariants) {
    Info const& info = hw::impl::info();
    // Compares addresses, so two equal copies would not pass.
    EXPECT_EQ(&info, &hw::impl::info()) << "one record";
    EXPECT_EQ(hw::canUseAVX(), hw::osAVX() && hw::hwAVX());
    EXPECT_EQ(hw::canUseAVX512(), hw::osAVX512() && hw::hwAVX512_F());
    // An implication written as "not A or B": it fails only when osAVX512 is true and osAVX is
    // false.
    EXPECT_TRUE(!hw::osAVX512() || hw::osAVX()) << "AVX-512 state includes AVX state";
    EXPECT_FALSE(hw::isAMD() && hw::isIntel());
    // Reads the field through its member pointer, so each public query is held to the record it
    // should report.
    for (Flag const& f : kFlags) EXPECT_EQ(f.query(), info.*f.field) << f.name;
#if defined(__x86_64__)
    EXPECT_TRUE(hw::osX64());
    EXPECT_TRUE(hw::hwIsX64());
    EXPECT_TRUE(hw::hwSSE2()) << "every x86-64 processor has SSE2";
#endif
    // Ties the public summaries to the functions that take a record; the next test can then check
    // the wording on made-up records alone.
    EXPECT_EQ(str(hw::osInfo()), str(hw::impl::osInfo(info)));
    EXPECT_EQ(str(hw::hwInfo()), str(hw::impl::hwInfo(info)));
}

// A record with every flag set to `value` and the given vendor.
Info madeUp(bool value, char const* vendor) {
    Info r;
    r.vendor = qv::String(vendor);
    // These two fields are outside kFlags, so the loop below does not reach them.
    r.canUseAVX = r.canUseAVX512 = value;
    for (Flag const& f : kFlags) r.*f.field = value;
    // Must follow the loop, which sets the vendor flags too; otherwise madeUp(true, ...) would
    // claim both vendors. Callers set the one they want afterwards.
    r.isAMD = false;
    r.isIntel = false;
    return r;
}

struct SummaryCase {
    char const* name;
    Info record;
    std::string os;
    std::string hw;
};

TEST(Hw, SummariesOfMadeUpRecords) {
    // Spliced into the expected texts right after "x64" or "x86", so it has to bring its own
    // leading space.
    std::string const sys = hw::impl::systemName();
    Info amd = madeUp(true, "AuthenticAMD");
    amd.isAMD = true;
    Info intel = madeUp(false, "GenuineIntel");
    intel.isIntel = true;
    intel.hwIsX64 = intel.osX64 = intel.osAVX = true;
    intel.hwAVX = intel.hwAVX2 = intel.hwSSE42 = intel.hwRDRAND = true;
    // Leaves both vendor flags false; the expected label is then "Intel", as "AMD" appears only
    // when isAMD is set. canUseAVX512 stays true while osAVX512 is cleared, and "[-] AVX-512"
    // shows that the system summary follows osAVX512.
    Info other = madeUp(true, "CentaurHauls");
    other.hwSSE4a = other.hwAVX512_F = false;
    other.osAVX512 = false;
    Info bit32 = madeUp(false, "GenuineIntel");
    bit32.isIntel = true;
    // Set without hwAVX, so AVX is present in the system summary and absent in the processor one.
    bit32.osAVX = true;
    bit32.hwSSE41 = true;
    // Names keep one fixed order within each list. An empty list still leaves its spaces: "[+]
    // [-]" has two when nothing is present, and "[-] " ends in one when nothing is absent.
    SummaryCase const cases[] = {
        {"no feature", madeUp(false, ""), "x86" + sys + " [-] AVX [-] AVX-512",
         "x86 Intel [+]  [-] SSE4.1 SSE4.2 SSE4a AVX AVX2 AVX-512 FMA3 RDRAND"},
        {"every feature, AMD", amd, "x64" + sys + " [+] AVX [+] AVX-512",
         "x64 AMD [+] SSE4.1 SSE4.2 SSE4a AVX AVX2 AVX-512 FMA3 RDRAND [-] "},
        {"some, Intel", intel, "x64" + sys + " [+] AVX [-] AVX-512",
         "x64 Intel [+] SSE4.2 AVX AVX2 RDRAND [-] SSE4.1 SSE4a AVX-512 FMA3"},
        {"neither AMD nor Intel", other, "x64" + sys + " [+] AVX [-] AVX-512",
         "x64 Intel [+] SSE4.1 SSE4.2 AVX AVX2 FMA3 RDRAND [-] SSE4a AVX-512"},
        {"32-bit", bit32, "x86" + sys + " [+] AVX [-] AVX-512",
         "x86 Intel [+] SSE4.1 [-] SSE4.2 SSE4a AVX AVX2 "
         "AVX-512 FMA3 RDRAND"},
    };
    for (SummaryCase const& c : cases) {
        // Adds the row's name to any failure in this iteration.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(str(hw::impl::osInfo(c.record)), c.os);
        EXPECT_EQ(str(hw::impl::hwInfo(c.record)), c.hw);
    }
#if defined(__linux__)
    EXPECT_EQ(sys, " Linux");
#endif
}

} // namespace
