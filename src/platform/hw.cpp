// The processor-feature record and its summaries.
#include "platform/hw_impl.h"

#include "qv/string_vector.h"

namespace qv::hw {

namespace impl {

Info::Info() {
    detectProcessor(*this);
    canUseAVX = osAVX && hwAVX;
    canUseAVX512 = osAVX512 && hwAVX512_F;
}

String osInfo(Info const& info) {
    String s(info.osX64 ? "x64" : "x86");
    s << systemName() << (info.osAVX ? " [+] " : " [-] ") << "AVX" << (info.osAVX512 ? " [+] " : " [-] ")
      << "AVX-512";
    return s;
}

String hwInfo(Info const& info) {
    struct Feature {
        char const* name;
        bool Info::*flag;
    };
    static Feature const kFeatures[] = {
        {"SSE4.1", &Info::hwSSE41}, {"SSE4.2", &Info::hwSSE42},  {"SSE4a", &Info::hwSSE4a},
        {"AVX", &Info::hwAVX},      {"AVX2", &Info::hwAVX2},     {"AVX-512", &Info::hwAVX512_F},
        {"FMA3", &Info::hwFMA3},    {"RDRAND", &Info::hwRDRAND},
    };
    StringVector present;
    StringVector missing;
    for (Feature const& f : kFeatures) (info.*f.flag ? present : missing).push_back(String(f.name));
    String s(info.hwIsX64 ? "x64" : "x86");
    s << (info.isAMD ? " AMD" : " Intel") << " [+] " << present.join(" ") << " [-] " << missing.join(" ");
    return s;
}

} // namespace impl

String osInfo() { return impl::osInfo(impl::info()); }

String hwInfo() { return impl::hwInfo(impl::info()); }

} // namespace qv::hw
