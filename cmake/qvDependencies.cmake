# Every library qv links, each with the modules that need it, so a dependency
# can leave with its last module. The installed qvConfig.cmake finds the same
# linked set again (find_dependency for the CMake packages, pkg-config for
# QV_PKG_MODULES), and qv.pc lists them, because a static library's
# dependencies are its consumers'.

# Threads: the log and the current-error record (mutexes, thread_local state).
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
# zlib: the codecs in src/text/compress.cpp and the typed data files'
# compressed blocks (src/files/file_buffers.cpp).
find_package(ZLIB REQUIRED)
# fmt: integer and floating-point texts (string_format.cpp, stringio.cpp) and
# the number texts of the typed data files (file.cpp, file_buffers.cpp).
find_package(fmt REQUIRED)
# fast_float: locale-free number parsing (src/text/dtoa.h). Header-only and
# included by no public header, so it is a build-time need only: consumers of
# the installed package never look for it.
find_package(FastFloat REQUIRED)
find_package(PkgConfig REQUIRED)

# utf8proc, xxHash and libzip ship no CMake package everywhere: each is found
# through pkg-config as the imported target PkgConfig::<prefix>. Entries are
# <prefix>=<module>; the prefixes carry QV_ so that a consumer's own
# pkg_check_modules variables are left alone.
#   libutf8proc  code-point case and normalisation (string.cpp, unicode.cpp)
#   libxxhash    String and StringVector hashes (hash.cpp)
#   libzip       the archives module (src/platform/archive.cpp)
set(QV_PKG_MODULES QV_UTF8PROC=libutf8proc QV_XXHASH=libxxhash QV_LIBZIP=libzip)
set(QV_PKG_MODULE_NAMES "")
foreach(entry IN LISTS QV_PKG_MODULES)
  string(REPLACE "=" ";" entry "${entry}")
  list(GET entry 0 prefix)
  list(GET entry 1 module)
  pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET ${module})
  list(APPEND QV_PKG_MODULE_NAMES ${module})
endforeach()

# ${CMAKE_DL_LIBS}, linked beside these: dlerror in the current-error record
# and the loader module (dynlib.cpp).
