// A fresh mkdtemp directory per test, removed with everything in it.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "qv/current_error.h"
#include "qv/string.h"

namespace path_test {

inline std::string str(qv::String const& s) { return std::string(s.buf(), s.len()); }

class TempDir {
public:
    TempDir() {
        std::string tmpl = std::filesystem::temp_directory_path().string() + "/qv-path-XXXXXX";
        if (::mkdtemp(tmpl.data()) != nullptr) m_path = tmpl;
        char buf[PATH_MAX];
        if (!m_path.empty() && ::realpath(m_path.c_str(), buf) != nullptr) m_real = buf;
    }
    ~TempDir() {
        // remove_all removes symbolic links, never what they point to.
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;

    bool ok() const { return !m_path.empty() && !m_real.empty(); }
    // The directory as made, and as realpath names it.
    std::string const& path() const { return m_path; }
    std::string const& real() const { return m_real; }
    std::string at(std::string const& name) const { return m_path + "/" + name; }
    std::string realAt(std::string const& name) const { return m_real + "/" + name; }

    // A file of the given bytes; false when it cannot be written.
    bool write(std::string const& name, std::string const& bytes) const {
        int fd = ::open(at(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) return false;
        bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        return ::close(fd) == 0 && ok;
    }
    bool mkdir(std::string const& name) const { return ::mkdir(at(name).c_str(), 0700) == 0; }

private:
    std::string m_path;
    std::string m_real;
};

// A record no operation of the module writes.
inline void setSentinel() { qv::os::setCurrentError(-77, "sentinel", "untouched"); }

inline bool isSentinel(qv::os::ErrorInfo const& e) {
    return e.code == -77 && str(e.caller) == "sentinel" && str(e.message) == "untouched";
}

} // namespace path_test
