// The processor-feature detector: cpuid on x86, nothing elsewhere.
#include "platform/hw_impl.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>

#include <cstdint>
#include <cstring>
#endif

namespace qv::hw::impl {

#if defined(__x86_64__) || defined(__i386__)

namespace {

struct Regs {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
};

Regs cpuid(unsigned leaf, unsigned subleaf) {
    Regs r;
    __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
}

bool bit(unsigned reg, int n) { return (reg >> n) & 1u; }

// XCR0: which register states the operating system saves. Only valid once
// cpuid reports OSXSAVE; the instruction faults otherwise. Written out so the
// file needs no -mxsave.
std::uint64_t xcr0() {
    unsigned lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return std::uint64_t(hi) << 32 | lo;
}

} // namespace

void detectProcessor(Info& info) {
#if defined(__x86_64__)
    info.osX64 = true;
#endif
    // The signature is leaf 0's EBX, never 0 when cpuid exists; an old i386
    // without cpuid leaves it 0 and reports nothing.
    unsigned signature = 0;
    unsigned const maxLeaf = static_cast<unsigned>(__get_cpuid_max(0, &signature));
    if (signature == 0) return;

    Regs const l0 = cpuid(0, 0);
    char vendor[13];
    std::memcpy(vendor, &l0.ebx, 4);
    std::memcpy(vendor + 4, &l0.edx, 4);
    std::memcpy(vendor + 8, &l0.ecx, 4);
    vendor[12] = '\0';
    info.vendor = String(vendor, 0);
    info.isAMD = std::strcmp(vendor, "AuthenticAMD") == 0;
    info.isIntel = std::strcmp(vendor, "GenuineIntel") == 0;

    if (maxLeaf >= 1) {
        Regs const l1 = cpuid(1, 0);
        info.hwMMX = bit(l1.edx, 23);
        info.hwSSE = bit(l1.edx, 25);
        info.hwSSE2 = bit(l1.edx, 26);
        info.hwSSE3 = bit(l1.ecx, 0);
        info.hwSSSE3 = bit(l1.ecx, 9);
        info.hwFMA3 = bit(l1.ecx, 12);
        info.hwSSE41 = bit(l1.ecx, 19);
        info.hwSSE42 = bit(l1.ecx, 20);
        info.hwAES = bit(l1.ecx, 25);
        info.hwAVX = bit(l1.ecx, 28);
        info.hwRDRAND = bit(l1.ecx, 30);
        if (bit(l1.ecx, 27)) { // OSXSAVE
            std::uint64_t const xcr = xcr0();
            info.osAVX = (xcr & 0x6) == 0x6;
            info.osAVX512 = info.osAVX && (xcr & 0xE6) == 0xE6;
        }
    }
    if (maxLeaf >= 7) {
        Regs const l7 = cpuid(7, 0);
        info.hwBMI1 = bit(l7.ebx, 3);
        info.hwAVX2 = bit(l7.ebx, 5);
        info.hwBMI2 = bit(l7.ebx, 8);
        info.hwMPX = bit(l7.ebx, 14);
        info.hwAVX512_F = bit(l7.ebx, 16);
        info.hwAVX512_DQ = bit(l7.ebx, 17);
        info.hwADX = bit(l7.ebx, 19);
        info.hwAVX512_IFMA = bit(l7.ebx, 21);
        info.hwAVX512_PF = bit(l7.ebx, 26);
        info.hwAVX512_ER = bit(l7.ebx, 27);
        info.hwAVX512_CD = bit(l7.ebx, 28);
        info.hwSHA = bit(l7.ebx, 29);
        info.hwAVX512_BW = bit(l7.ebx, 30);
        info.hwAVX512_VL = bit(l7.ebx, 31);
        info.hwPREFETCHWT1 = bit(l7.ecx, 0);
        info.hwAVX512_VBMI = bit(l7.ecx, 1);
    }
    if (cpuid(0x80000000u, 0).eax >= 0x80000001u) {
        Regs const e1 = cpuid(0x80000001u, 0);
        info.hwABM = bit(e1.ecx, 5);
        info.hwSSE4a = bit(e1.ecx, 6);
        info.hwXOP = bit(e1.ecx, 11);
        info.hwFMA4 = bit(e1.ecx, 16);
        info.hwIsX64 = bit(e1.edx, 29);
    }
}

#else

// No detector for this architecture: vendor "" and every flag false.
void detectProcessor(Info&) {}

#endif

} // namespace qv::hw::impl
