# Every library qv links. The installed qvConfig.cmake finds the same set again
# (find_dependency for the CMake packages, pkg-config for QV_PKG_MODULES), and
# qv.pc lists them, because a static library's dependencies are its consumers'.

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(fmt REQUIRED)
find_package(PkgConfig REQUIRED)

# utf8proc, xxHash and libzip ship no CMake package everywhere: each is found
# through pkg-config as the imported target PkgConfig::<prefix>. Entries are
# <prefix>=<module>; the prefixes carry QV_ so that a consumer's own
# pkg_check_modules variables are left alone.
set(QV_PKG_MODULES QV_UTF8PROC=libutf8proc QV_XXHASH=libxxhash QV_LIBZIP=libzip)
set(QV_PKG_MODULE_NAMES "")
foreach(entry IN LISTS QV_PKG_MODULES)
  string(REPLACE "=" ";" entry "${entry}")
  list(GET entry 0 prefix)
  list(GET entry 1 module)
  pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET ${module})
  list(APPEND QV_PKG_MODULE_NAMES ${module})
endforeach()
