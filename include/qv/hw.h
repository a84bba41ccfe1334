// qv::hw: the processor the program runs on and the operating system's
// support for its vector extensions: the vendor, whether AVX and AVX-512 can be
// used, 37 feature flags and two one-line summaries.
//
// Every answer comes from one record built by the first query of any kind and
// never changed afterwards, so the answers are fixed by that first query.
// Nothing fails or reports: builds that are not x86 report the vendor "" and
// every flag false. The first query may run on several threads at once; later
// queries only read the record.
#pragma once

#include "qv/string.h"

namespace qv::hw {

namespace impl {

// The feature record, built by its constructor from the processor (cpuid on
// x86, nothing elsewhere).
struct Info {
    Info();

    String vendor;             // "GenuineIntel", "AuthenticAMD", ...; "" off x86
    bool canUseAVX = false;    // osAVX and hwAVX
    bool canUseAVX512 = false; // osAVX512 and hwAVX512_F
    // Vendor, then the operating system's support (64-bit build, AVX and
    // AVX-512 register state enabled), then the processor's own flags.
    bool isAMD = false;
    bool isIntel = false;
    bool osX64 = false;
    bool osAVX = false;
    bool osAVX512 = false;
    bool hwMMX = false;
    bool hwIsX64 = false;
    bool hwABM = false;
    bool hwRDRAND = false;
    bool hwBMI1 = false;
    bool hwBMI2 = false;
    bool hwADX = false;
    bool hwPREFETCHWT1 = false;
    bool hwMPX = false;
    bool hwSSE = false;
    bool hwSSE2 = false;
    bool hwSSE3 = false;
    bool hwSSSE3 = false;
    bool hwSSE41 = false;
    bool hwSSE42 = false;
    bool hwSSE4a = false;
    bool hwAES = false;
    bool hwSHA = false;
    bool hwAVX = false;
    bool hwXOP = false;
    bool hwFMA3 = false;
    bool hwFMA4 = false;
    bool hwAVX2 = false;
    bool hwAVX512_F = false;
    bool hwAVX512_PF = false;
    bool hwAVX512_ER = false;
    bool hwAVX512_CD = false;
    bool hwAVX512_VL = false;
    bool hwAVX512_BW = false;
    bool hwAVX512_DQ = false;
    bool hwAVX512_IFMA = false;
    bool hwAVX512_VBMI = false;
};

// The process's one record, built on first use.
inline Info const& info() {
    static Info const s_info;
    return s_info;
}

} // namespace impl

// The vendor text of the processor.
inline String vendorString() { return impl::info().vendor; }

// Whether AVX (AVX-512 foundation) may be used: the processor has it and the
// operating system saves its registers.
inline bool canUseAVX() { return impl::info().canUseAVX; }
inline bool canUseAVX512() { return impl::info().canUseAVX512; }

// The flags of the record, one query each.
inline bool isAMD() { return impl::info().isAMD; }
inline bool isIntel() { return impl::info().isIntel; }
inline bool osX64() { return impl::info().osX64; }
inline bool osAVX() { return impl::info().osAVX; }
inline bool osAVX512() { return impl::info().osAVX512; }
inline bool hwMMX() { return impl::info().hwMMX; }
inline bool hwIsX64() { return impl::info().hwIsX64; }
inline bool hwABM() { return impl::info().hwABM; }
inline bool hwRDRAND() { return impl::info().hwRDRAND; }
inline bool hwBMI1() { return impl::info().hwBMI1; }
inline bool hwBMI2() { return impl::info().hwBMI2; }
inline bool hwADX() { return impl::info().hwADX; }
inline bool hwPREFETCHWT1() { return impl::info().hwPREFETCHWT1; }
inline bool hwMPX() { return impl::info().hwMPX; }
inline bool hwSSE() { return impl::info().hwSSE; }
inline bool hwSSE2() { return impl::info().hwSSE2; }
inline bool hwSSE3() { return impl::info().hwSSE3; }
inline bool hwSSSE3() { return impl::info().hwSSSE3; }
inline bool hwSSE41() { return impl::info().hwSSE41; }
inline bool hwSSE42() { return impl::info().hwSSE42; }
inline bool hwSSE4a() { return impl::info().hwSSE4a; }
inline bool hwAES() { return impl::info().hwAES; }
inline bool hwSHA() { return impl::info().hwSHA; }
inline bool hwAVX() { return impl::info().hwAVX; }
inline bool hwXOP() { return impl::info().hwXOP; }
inline bool hwFMA3() { return impl::info().hwFMA3; }
inline bool hwFMA4() { return impl::info().hwFMA4; }
inline bool hwAVX2() { return impl::info().hwAVX2; }
inline bool hwAVX512_F() { return impl::info().hwAVX512_F; }
inline bool hwAVX512_PF() { return impl::info().hwAVX512_PF; }
inline bool hwAVX512_ER() { return impl::info().hwAVX512_ER; }
inline bool hwAVX512_CD() { return impl::info().hwAVX512_CD; }
inline bool hwAVX512_VL() { return impl::info().hwAVX512_VL; }
inline bool hwAVX512_BW() { return impl::info().hwAVX512_BW; }
inline bool hwAVX512_DQ() { return impl::info().hwAVX512_DQ; }
inline bool hwAVX512_IFMA() { return impl::info().hwAVX512_IFMA; }
inline bool hwAVX512_VBMI() { return impl::info().hwAVX512_VBMI; }

// "x64" or "x86", the system's name, then " [+] " or " [-] " before "AVX" and
// before "AVX-512" by the operating system's support:
// "x64 Linux [+] AVX [-] AVX-512".
String osInfo();

// "x64" or "x86", " AMD" (any vendor other than AMD reads " Intel"), then
// " [+] " with the present and " [-] " with the missing ones of SSE4.1, SSE4.2,
// SSE4a, AVX, AVX2, AVX-512, FMA3 and RDRAND, each list joined by " ". An
// empty list leaves its marker before the next piece, so a processor with all
// eight ends in " [-] ".
String hwInfo();

} // namespace qv::hw
