// Fuzz target: a qv::BufRef of any type code, count, stride and offset over the
// input bytes, rendered as text by StringIO. Views that fit in the input reach
// its memory; every other view must be rejected before anything is read.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "check.h"
#include "qv/bufref.h"
#include "qv/compress.h"
#include "qv/log.h"
#include "qv/string.h"
#include "qv/stringio.h"

namespace {

std::vector<std::string> splitSpaces(std::string const& t) {
    std::vector<std::string> tokens(1);
    for (char c : t) {
        if (c == ' ')
            tokens.emplace_back();
        else
            tokens.back() += c;
    }
    return tokens;
}

template <class T>
T read(unsigned char const* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A floating-point component: fixed notation trimmed, so its text is within
// tol of the value (plus the conversion's own rounding); "inf" and "nan" forms
// for the values without a number.
void checkReal(std::string const& token, double v, double tol) {
    if (std::isnan(v)) {
        FUZZ_CHECK(token == "nan" || token == "-nan");
        return;
    }
    if (std::isinf(v)) {
        FUZZ_CHECK(token == (v > 0 ? "inf" : "-inf"));
        return;
    }
    FUZZ_CHECK(!token.empty() && token.find_first_not_of("-.0123456789") == std::string::npos);
    double back = std::strtod(token.c_str(), nullptr);
    FUZZ_CHECK(std::fabs(back - v) <= tol + std::fabs(v) * 1e-15);
}

// The text form of one component, by component type: exact decimal integers,
// "true"/"false", trimmed fixed-point reals, nothing for pointers.
void checkComponent(std::string const& token, int elemType, unsigned char const* p) {
    switch (elemType) {
    case 1: FUZZ_CHECK(token == (*p ? "true" : "false")); break;
    case 2: FUZZ_CHECK(token == std::to_string(read<signed char>(p))); break;
    case 3: FUZZ_CHECK(token == std::to_string(read<unsigned char>(p))); break;
    case 4: FUZZ_CHECK(token == std::to_string(read<int16_t>(p))); break;
    case 5: FUZZ_CHECK(token == std::to_string(read<int32_t>(p))); break;
    case 6: FUZZ_CHECK(token == std::to_string(read<long long>(p))); break;
    case 7: FUZZ_CHECK(token == std::to_string(read<uint16_t>(p))); break;
    case 8: FUZZ_CHECK(token == std::to_string(read<uint32_t>(p))); break;
    case 9: FUZZ_CHECK(token == std::to_string(read<unsigned long long>(p))); break;
    case 10: checkReal(token, read<float>(p), 1e-5); break;
    case 11: checkReal(token, read<double>(p), 1e-11); break;
    default: FUZZ_CHECK(token.empty()); break;
    }
}

// An accepted view renders as its components separated by single spaces, or,
// for one-byte components with compression, as the compressed byte-array text
// that reads back as the gathered element bytes.
void checkRendering(qv::BufRef const& v, std::string const& text, bool compress, int elemType) {
    uint64_t ts = v.typeSize(), es = v.typeElemSize();
    uint64_t stride = v.stride ? v.stride : ts;
    auto const* base = static_cast<unsigned char const*>(v.ptr) + v.offset;
    if (compress && es == 1) {
        std::vector<unsigned char> gathered;
        for (uint64_t i = 0; i < v.count; ++i)
            gathered.insert(gathered.end(), base + i * stride, base + i * stride + ts);
        std::string head = ".1." + std::to_string(gathered.size()) + ".";
        FUZZ_CHECK(text.compare(0, head.size(), head) == 0);
        qv::String err;
        qv::ds::Vector<unsigned char> back = qv::decompress(qv::String(text.c_str()), err, gathered.size());
        FUZZ_CHECK(err.isEmpty());
        FUZZ_CHECK(back.size() == gathered.size());
        FUZZ_CHECK(std::memcmp(back.data(), gathered.data(), gathered.size()) == 0);
        return;
    }
    uint64_t perElem = ts / es;
    std::vector<std::string> tokens = splitSpaces(text);
    FUZZ_CHECK(tokens.size() == v.count * perElem);
    for (uint64_t i = 0; i < v.count; ++i)
        for (uint64_t j = 0; j < perElem; ++j)
            checkComponent(tokens[i * perElem + j], elemType, base + i * stride + j * es);
}

// The component type of each code, for the table of element types.
int elemTypeOf(int32_t code) {
    static int const table[60] = {0,  1,  2,  3,  4,  5, 6,  7,  8, 9,  10, 11, 12, 10, 11,
                                  5,  8,  10, 11, 5,  8, 10, 11, 5, 8,  10, 11, 5,  10, 11,
                                  5,  10, 11, 10, 11, 3, 10, 11, 3, 10, 11, 5,  10, 11, 5,
                                  10, 11, 5,  10, 11, 5, 10, 11, 5, 10, 11, 10, 11, 3,  3};
    return code >= 0 && code < 60 ? table[code] : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    fuzz::quietLog();

    fuzz::Cursor in(data, size);
    int32_t type = in.take<int8_t>();
    uint64_t count = in.take<uint16_t>();
    uint64_t stride = in.take<uint8_t>();
    uint64_t offset = in.take<uint8_t>();
    uint8_t mode = in.take<uint8_t>();
    bool compress = mode & 1;

    // The element bytes in a block of exactly their size.
    size_t n = in.size();
    unsigned char* block = new unsigned char[n ? n : 1];
    if (n) std::memcpy(block, in.data(), n);

    qv::BufRef v{};
    v.ptr = block;
    v.type = type;
    v.count = count;
    v.stride = stride;
    v.offset = offset;
    v.flag = false;

    uint64_t ts = v.typeSize(), es = v.typeElemSize();
    bool passes = count != 0 && ts != 0 && es != 0 && ts % es == 0;
    bool expectEmpty = !passes;
    if (passes) {
        uint64_t step = stride ? stride : ts;
        if (mode & 2) {
            // Views whose reach does not fit in 64 bits: a count or an offset
            // that wraps. The check must refuse them without reading.
            uint64_t const top = std::numeric_limits<uint64_t>::max();
            uint64_t lo = ts < step ? ts : step;
            if ((mode & 4) && lo > 1)
                v.count = top / lo + 1 + (mode >> 3); // count x size and count x stride both wrap
            else
                v.offset = top - (mode >> 3) % ts; // offset + one element wraps
            expectEmpty = true;
        } else if (offset + ts > n) {
            v.ptr = nullptr; // nothing fits: only a null view is safe to give
            expectEmpty = true;
        } else {
            uint64_t fit = (n - offset - ts) / step + 1;
            if (v.count > fit) v.count = fit;
            if (v.count > 16) v.count = 16; // longer views only repeat the same work, slowly
        }
    }

    qv::StringIO io(v, compress);
    std::string text(io.buf(), io.len());
    if (expectEmpty) {
        FUZZ_CHECK(text.empty());
    } else {
        checkRendering(v, text, compress, elemTypeOf(type));
        FUZZ_CHECK(v.typeElemSize() * (v.typeSize() / v.typeElemSize()) == v.typeSize());
    }

    // operator<< renders with compression and appends.
    qv::StringIO appended("x");
    appended << v;
    qv::StringIO alone = compress ? io : qv::StringIO(v, true);
    FUZZ_CHECK(appended.len() == 1 + alone.len());
    FUZZ_CHECK(std::strcmp(appended.buf() + 1, alone.buf()) == 0);

    delete[] block;
    return 0;
}
