// Helpers shared by the dialog tests: a private temporary directory and
// whole-file reads and writes.
#pragma once

#include <gtest/gtest.h>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace qvtest {

// A mkdtemp directory, removed with its contents on destruction.
class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/qv-dialogs-XXXXXX";
        char* made = ::mkdtemp(tmpl);
        if (made) m_path = made;
    }
    ~TempDir() {
        if (m_path.empty()) return;
        // Depth first, links not followed: only what lies inside is removed.
        auto const removeOne = [](char const* p, struct stat const*, int, struct FTW*) {
            return std::remove(p);
        };
        if (::nftw(m_path.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS) != 0)
            std::fprintf(stderr, "could not remove %s\n", m_path.c_str());
    }
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;

    std::string const& path() const { return m_path; }
    std::string operator/(std::string const& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline bool exists(std::string const& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

inline std::string readFile(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(std::string const& path, std::string const& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

} // namespace qvtest
