// qv::String: the library's immutable, reference-counted UTF-8 text.
//
// Positions and lengths count bytes. A String never holds a NUL byte and
// buf() never returns null. Bodies never change after construction, so handles
// may be shared freely; one handle is used by one thread at a time. Members
// report failure only through their results.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qv/refcounted.h"

namespace qv {

namespace math {
struct Argb8;
struct ColorRef;
} // namespace math

struct BufRef;
class StringVector;

namespace impl {
class String;
} // namespace impl

class String : public RefersTo<IRefCounted> {
public:
    class Utf16;
    class Utf32;

    // ---- Value and storage ----

    // ---- end of value and storage ----

    // ---- Search, slicing, trimming, replacing and splitting ----

    // ---- end of search ----

    // ---- Natural order and trailing numbers ----

    // ---- end of natural order ----

    // ---- Text transformations ----

    // ---- end of text transformations ----

    // ---- Unicode and case mapping ----

    // ---- end of unicode ----

    // ---- Formatting ----

    // ---- end of formatting ----

    // ---- Parsing ----

    // ---- end of parsing ----
};

// ---- Free functions: value and storage ----

// ---- Free functions: formatting ----

// ---- Free functions: parsing ----

} // namespace qv

// ---- Unicode views and iterator ----

// ---- end of unicode views ----
