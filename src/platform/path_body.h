// The body behind qv::Path, the module's constant prefixes and the system
// calls of an examination, for the path module only (never installed).
#pragma once

#include <cstdint>

#include "qv/current_error.h"
#include "qv/path.h"
#include "qv/refcounted.h"
#include "qv/string.h"
#include "qv/string_vector.h"

namespace qv::impl {

// Every field is filled by the constructor and never changed afterwards, so
// a body may be read from any thread.
class Path : public RefCounted {
public:
    // Parses s and, when doStat, examines it on disk.
    Path(qv::String const& s, bool doStat);
    ~Path() override;

    PathType type = PathType::Unknown;
    bool doStat = false;
    qv::String input;
    qv::String normalized;
    qv::String canonical;
    qv::StringVector components;
    qv::String root;
    qv::String dirPart;
    qv::String stem;
    qv::String extPart;
    bool isUnc = false;
    bool isRoot = false;
    bool hasRoot = false;
    qv::String server;
    qv::String share;
    bool statOK = false;
    std::int64_t size = 0;
    std::int64_t mtime = 0;
    std::int64_t ctime = 0;
    std::int64_t atime = 0;
    os::ErrorInfo info;

private:
    // Every field that stays empty shares the one empty string of its body.
    Path(qv::String const& s, bool doStat, qv::String const& empty);
};

// The prefixes of UNC paths and of Windows local, remote and device paths.
// Nothing in the module's results depends on them.
extern qv::String const s_uncPrefix;        // two backslashes
extern qv::String const s_fakeUncPrefix;    // "//"
extern qv::String const s_uncwLocalPrefix;  // backslash, backslash, "?", backslash
extern qv::String const s_uncwRemotePrefix; // as the local prefix, then "UNC" and a backslash
extern qv::String const s_uncwDevicePrefix; // backslash, backslash, ".", backslash

// realpath(path) bracketed with the current-error record under "canonical";
// "" when it does not resolve.
qv::String realPath(qv::String const& path);

// stat(body.normalized) bracketed with the record under "Path"; fills
// statOK, the times, type and size of body.
void statInto(Path& body);

} // namespace qv::impl
