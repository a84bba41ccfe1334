// Interposes zlib's compress2 so a test can make compression fail; every
// other call goes to the real one. Include from one test file per program.
#pragma once

#include <dlfcn.h>
#include <zlib.h>

static bool g_failCompression = false;

extern "C" int compress2(Bytef* dest, uLongf* destLen, Bytef const* source, uLong sourceLen, int level) {
    if (g_failCompression) return Z_MEM_ERROR;
    using Fn = int (*)(Bytef*, uLongf*, Bytef const*, uLong, int);
    static Fn const real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "compress2"));
    return real(dest, destLen, source, sourceLen, level);
}
