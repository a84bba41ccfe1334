// Compiler support shared by the qv headers: QV_PRINTF_LIKE(fmtIndex, firstArg)
// marks a printf-style function so that the compiler checks its format and
// arguments (GCC and clang; nothing elsewhere). Indexes count from 1 and
// include the implicit `this` of a member function; firstArg is 0 for a
// va_list form. No code, no state.
#pragma once

#ifndef QV_PRINTF_LIKE
#if defined(__GNUC__) || defined(__clang__)
#define QV_PRINTF_LIKE(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#else
#define QV_PRINTF_LIKE(fmtIndex, firstArg)
#endif
#endif
