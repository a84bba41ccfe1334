// A private temporary directory for a test and whole-file reads and writes
// that go around the library. The directory is made under $TMPDIR (else /tmp)
// and removed, depth first and without following links, with everything in
// it; path() is empty when mkdtemp failed. One thread.
#pragma once

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qvtest {

class TempDir {
public:
    TempDir() {
        char const* base = std::getenv("TMPDIR");
        std::string t = std::string(base && *base ? base : "/tmp") + "/qv-test-XXXXXX";
        std::vector<char> buf(t.begin(), t.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data()) != nullptr) m_path = buf.data();
    }
    ~TempDir() {
        if (m_path.empty()) return;
        if (::nftw(m_path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS) != 0)
            std::fprintf(stderr, "could not remove %s\n", m_path.c_str());
    }
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;

    std::string const& path() const { return m_path; }
    std::string file(std::string const& name) const { return m_path + "/" + name; }
    std::string operator/(std::string const& name) const { return file(name); }

private:
    static int removeEntry(char const* p, struct stat const*, int, struct FTW*) { return std::remove(p); }
    std::string m_path;
};

// Whether the bytes were written.
inline bool writeFile(std::string const& path, std::string const& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

inline std::string readFile(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace qvtest
