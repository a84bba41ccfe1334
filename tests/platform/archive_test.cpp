// Zip and zsa archives: layout, progress, extraction rules and every refusal,
// checked with libzip, Python's zipfile and the Info-ZIP tools. Archives are
// built here; no binary fixture is checked in.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/log_test_support.h"
#include "qv/fs.h"
#include "qv/log.h"
#include "qv/path.h"

namespace fsys = std::filesystem;
using qv::String;
using qv::StringVector;
using qv::fs::ZipProgress;

namespace {

// One captured log message. Equality covers both level and text, so a test can compare the whole
// log of a step with an expected vector, which also pins the order and number of messages.
struct Line {
    qv::LogType level;
    std::string text;
    bool operator==(Line const& o) const { return level == o.level && text == o.text; }
};
// gtest uses this operator to print a Line when a comparison fails. The level appears as its
// number, followed by the text.
std::ostream& operator<<(std::ostream& os, Line const& l) { return os << int(l.level) << ":" << l.text; }

// Filled by capture() and emptied by lines() and SetUp(). Its address is also the key that
// subscribeLog and unsubscribeLog are given, so both calls must pass the same object.
std::vector<Line> g_lines;
// The first argument is the subscription key and is not needed here. The text is copied into a
// std::string, so the entry does not depend on how long the logger keeps its buffer.
void capture(void*, qv::LogType level, char const* text) { g_lines.push_back({level, text}); }

Line error(std::string t) { return {qv::LogType::Error, std::move(t)}; }
Line warning(std::string t) { return {qv::LogType::Warning, std::move(t)}; }

// A file that cannot be opened yields an empty string rather than an error, so a comparison with
// non-empty content also proves that the file exists.
std::string readBytes(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeBytes(std::string const& path, std::string const& bytes) {
    // Tests can name a path several levels deep without preparing the directories first;
    // directories that already exist are no error.
    fsys::create_directories(fsys::path(path).parent_path());
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file. The bytes are therefore visible to a reader as soon as the function returns, and older
    // content has been truncated.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> strings(StringVector const& v) {
    std::vector<std::string> out;
    for (String const& s : v) out.emplace_back(s.buf());
    return out;
}

// Text that deflate compresses well, differently at levels 1 and 9.
std::string compressibleText(std::size_t n) {
    static char const* const words[] = {"alpha", "beta",  "gamma", "delta", "epsilon", "zeta",
                                        "eta",   "theta", "iota",  "kappa", "lambda",  "mu"};
    // The seed is fixed, so the same n gives the same text in every run. Whole words are appended
    // until the size reaches n, so the result can be up to 7 bytes longer: from n - 1 bytes,
    // "epsilon" and its separator add 8.
    std::string s;
    unsigned x = 12345;
    while (s.size() < n) {
        x = x * 1103515245u + 12345u;
        // The low bits of such a generator repeat with a short period, so the word comes from the
        // upper half of x and the separator from bits above the lowest eight. Unsigned overflow in
        // the step wraps by definition.
        s += words[(x >> 16) % 12];
        s += (x >> 8) % 7 == 0 ? '\n' : ' ';
    }
    return s;
}

// Repeatable bytes that deflate cannot shrink to any useful degree. The test with a file size
// limit depends on this, because its archive must stay far larger than the limit.
std::string noise(std::size_t n) {
    std::string s(n, '\0');
    unsigned x = 99;
    for (char& c : s) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

// Builds a test archive with libzip.
class Builder {
public:
    // Starts an empty archive even if the path already holds a file. libzip writes nothing there
    // until close(). A failed open is recorded with EXPECT, since gtest's fatal assertions cannot
    // be used in a constructor.
    explicit Builder(std::string const& path) {
        fsys::create_directories(fsys::path(path).parent_path());
        int err = 0;
        m_za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        EXPECT_NE(m_za, nullptr);
    }
    ~Builder() {
        // Reached with an open handle if close() was not called or failed. Discarding drops the
        // pending entries without writing the archive, and m_data is still alive at this point.
        if (m_za) zip_discard(m_za);
    }
    zip_uint64_t file(std::string const& name, std::string const& data, zip_int32_t method = ZIP_CM_DEFLATE) {
        m_data.push_back(data);
        // The last argument 0 tells libzip that it does not own the buffer. It keeps the pointer
        // and reads the bytes only in zip_close, so the data must come from m_data and not from
        // the caller's argument.
        zip_source_t* src = zip_source_buffer(m_za, m_data.back().data(), m_data.back().size(), 0);
        zip_int64_t const idx = zip_file_add(m_za, name.c_str(), src, ZIP_FL_ENC_RAW);
        EXPECT_GE(idx, 0) << name;
        EXPECT_EQ(zip_set_file_compression(m_za, zip_uint64_t(idx), method, 0), 0) << name;
        // The index is what attributes(), encrypt() and mtime() take, so a test can wrap the call,
        // as in z.mtime(z.file("x.png", "new"), t).
        return zip_uint64_t(idx);
    }
    void dir(std::string const& name) { EXPECT_GE(zip_dir_add(m_za, name.c_str(), ZIP_FL_ENC_RAW), 0); }
    void attributes(zip_uint64_t idx, zip_uint8_t opsys, zip_uint32_t attr) {
        EXPECT_EQ(zip_file_set_external_attributes(m_za, idx, 0, opsys, attr), 0);
    }
    void encrypt(zip_uint64_t idx, zip_uint16_t method) {
        EXPECT_EQ(zip_file_set_encryption(m_za, idx, method, "secret"), 0);
    }
    void mtime(zip_uint64_t idx, time_t t) { EXPECT_EQ(zip_file_set_mtime(m_za, idx, t, 0), 0); }
    void close() {
        // This is where the archive is really written, so corrupting or reading the file must wait
        // until after it. If it fails, the assertion returns before m_za is cleared and the
        // destructor discards the handle.
        ASSERT_EQ(zip_close(m_za), 0) << zip_strerror(m_za);
        m_za = nullptr;
    }

private:
    zip_t* m_za = nullptr;
    // A list, because libzip holds pointers into these strings until close(). A growing vector
    // would move its elements, and a short string stored inside its object would change address
    // with it.
    std::list<std::string> m_data;
};

// The facts libzip reports for one entry. compSize is the size after compression, which the level
// test uses to tell deflate levels apart.
struct Stored {
    std::string name;
    zip_uint16_t method;
    zip_uint64_t compSize;
};

std::vector<Stored> inspect(std::string const& path) {
    std::vector<Stored> out;
    int err = 0;
    // ZIP_CHECKCONS makes libzip compare the archive's headers with each other, so a successful
    // open already says something about the layout. A failure is recorded and gives an empty list.
    zip_t* za = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    EXPECT_NE(za, nullptr) << "libzip cannot open " << path << " (" << err << ")";
    if (!za) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        EXPECT_EQ(zip_stat_index(za, zip_uint64_t(i), 0, &st), 0);
        // st.name points into memory of the open archive. Storing it as a std::string copies it
        // before the handle is discarded below.
        out.push_back({st.name, st.comp_method, st.comp_size});
    }
    zip_discard(za);
    return out;
}

std::vector<std::string> names(std::vector<Stored> const& v) {
    std::vector<std::string> out;
    for (Stored const& s : v) out.push_back(s.name);
    return out;
}

// Runs a shell command of the test's own helpers; its exit status.
int run(std::string const& cmd) {
    // The child shares the same standard output. Flushing first keeps text buffered in this
    // process from appearing after the output of the command.
    std::fflush(stdout);
    int const status = std::system(cmd.c_str());
    // A command killed by a signal has no exit status and gives -1, which no normal exit can
    // produce, so a check against 0 fails as it should.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The shell's own "command -v" exits with 0 if it finds the name. Tests use this to make a tool
// optional instead of failing where it is not installed.
bool hasTool(char const* name) { return run(std::string("command -v ") + name + " >/dev/null 2>&1") == 0; }

// Enough for the paths of these tests, which contain no single quote. A path with one would end
// the quoting early.
std::string quoted(std::string const& s) { return "'" + s + "'"; }

// A test path that also passes where the library takes a String.
struct TestPath : std::string {
    using std::string::string;
    // The inherited constructors do not include one from std::string itself, and at() needs that
    // one to turn its concatenated result into a TestPath.
    TestPath(std::string s) : std::string(std::move(s)) {}
    operator String() const { return String(c_str()); }
};

// Gives each test its own empty directory and a clean log. The log subscription lasts for the
// whole suite, while the directory and the captured lines are renewed per test.
class ArchiveTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qv::subscribeLog(&g_lines, capture);
        // Runs after subscribing and before the first SetUp(), which clears g_lines, so anything
        // delivered here does not end up in the expectations of a test.
        qv::flushStartupMessages();
    }
    static void TearDownTestSuite() { qv::unsubscribeLog(&g_lines); }

    void SetUp() override {
        char tmpl[] = "/tmp/qv-archive-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        // Resolves links in the path, for example where /tmp is itself a link. Expected paths are
        // built from m_dir and compared as text, so they must be spelled like resolved ones.
        // realpath allocates the result, hence the free.
        char* real = ::realpath(tmpl, nullptr);
        m_dir = real;
        std::free(real);
        qv::logNewLine();
        g_lines.clear();
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports a failure through ec instead of throwing, so a leftover
        // that cannot be removed does not fail the test.
        fsys::remove_all(m_dir, ec);
    }

    TestPath at(std::string const& rel) const { return m_dir + "/" + rel; }
    std::string put(std::string const& rel, std::string const& bytes) {
        writeBytes(at(rel), bytes);
        // Returns the full path so that a test can create an input and keep its name in one step.
        // Calling it again for the same path replaces the content.
        return at(rel);
    }
    // What logged since the last call, and a fresh repeat filter.
    std::vector<Line> lines() {
        std::vector<Line> out;
        // The swap empties g_lines, so a second call right after the first returns nothing. Tests
        // therefore call this once per step, and an expectation of no lines covers just the time
        // since the previous call.
        out.swap(g_lines);
        qv::logNewLine();
        return out;
    }
    std::vector<std::string> listing() const {
        std::vector<std::string> out;
        // Links to directories are listed but not followed. Comparing the full listing shows both
        // missing files and leftovers such as temporary files. The order of iteration is
        // unspecified, hence the sort below.
        for (auto const& e : fsys::recursive_directory_iterator(m_dir))
            out.push_back(fsys::relative(e.path(), m_dir).string());
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string m_dir;
};

std::vector<double> progressOf(std::vector<ZipProgress> const& reports) {
    std::vector<double> out;
    for (ZipProgress const& r : reports) out.push_back(r.progress);
    return out;
}

std::vector<std::string> filesOf(std::vector<ZipProgress> const& reports) {
    std::vector<std::string> out;
    for (ZipProgress const& r : reports) out.emplace_back(r.file.buf());
    return out;
}

// ---- writing

TEST_F(ArchiveTest, WritesTheLayoutInInputOrderWithProgress) {
    std::string const a = put("p/scene.zsa", "doc");
    std::string const b = put("p/tex/wood.png", "wood");
    std::string const c = put("p/scene.zsx", "xml");
    std::string const d = put("p/Scene.ZSX", "upper");
    std::vector<ZipProgress> reports;
    ASSERT_TRUE(qv::fs::writeZip(at("out.zsa"), {a.c_str(), b.c_str(), c.c_str(), d.c_str()},
                                 [&](ZipProgress const& p) { reports.push_back(p); }));
    EXPECT_EQ(lines(), std::vector<Line>{});
    std::vector<Stored> const stored = inspect(at("out.zsa"));
    // The directory of an input is dropped: p/tex/wood.png becomes res/wood.png. Names ending in
    // .zsa or .zsx in lower case stay at the top level, and Scene.ZSX goes under res because of
    // its upper case.
    EXPECT_EQ(names(stored),
              (std::vector<std::string>{"scene.zsa", "res/wood.png", "scene.zsx", "res/Scene.ZSX"}));
    for (Stored const& s : stored) EXPECT_EQ(s.method, ZIP_CM_DEFLATE) << s.name;
    EXPECT_EQ(filesOf(reports), names(stored));
    // The value is the input's index divided by the number of inputs, here 0/4 to 3/4. The last
    // report is 0.75, so a caller must not wait for a report of 1.0.
    EXPECT_EQ(progressOf(reports), (std::vector<double>{0.0, 0.25, 0.5, 0.75}));
}

TEST_F(ArchiveTest, EntryNameFollowsTheCaseSensitiveDocumentTest) {
    struct Row {
        char const* file;
        char const* entry;
    } const rows[] = {
        {"a.zsa", "a.zsa"},
        {"a.zsx", "a.zsx"},
        {"A.ZSA", "res/A.ZSA"},
        {"b.Zsx", "res/b.Zsx"},
        {"c.zsa.png", "res/c.zsa.png"},
        {"noext", "res/noext"},
        {".hidden", "res/.hidden"},
        {"d.zsab", "res/d.zsab"},
    };
    for (Row const& r : rows) {
        std::string const in = put(std::string("in/") + r.file, r.file);
        // The same archive path is used in each round. Finding exactly one entry afterwards also
        // shows that writing replaces an existing archive instead of adding to it.
        ASSERT_TRUE(qv::fs::writeZip(at("t.zip"), {in.c_str()})) << r.file;
        EXPECT_EQ(names(inspect(at("t.zip"))), std::vector<std::string>{r.entry}) << r.file;
    }
    EXPECT_EQ(lines(), std::vector<Line>{});
}

TEST_F(ArchiveTest, DeflatesAtLevelOne) {
    std::string const text = compressibleText(1 << 20);
    std::string const in = put("in/text.txt", text);
    ASSERT_TRUE(qv::fs::writeZip(at("ours.zip"), {in.c_str()}));
    zip_uint64_t level[2] = {};
    int const levels[2] = {1, 9};
    for (int k = 0; k < 2; ++k) {
        std::string const path = at("level" + std::to_string(levels[k]) + ".zip");
        int err = 0;
        zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(za, nullptr);
        // Start 0 and length -1 make libzip read the whole file. The same input under the same
        // entry name leaves the level as the intended difference between the reference archives.
        zip_int64_t const idx = zip_file_add(za, "res/text.txt", zip_source_file(za, in.c_str(), 0, -1), 0);
        ASSERT_GE(idx, 0);
        zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_DEFLATE, zip_uint32_t(levels[k]));
        ASSERT_EQ(zip_close(za), 0);
        level[k] = inspect(path).at(0).compSize;
    }
    // Guards the test itself: level 9 must be about 5% smaller than level 1, or the 1% window
    // below could not separate them. With 210000 bytes at level 1, level 9 must stay below 200000.
    ASSERT_LT(level[1] * 21, level[0] * 20) << "the text must tell the levels apart";
    zip_uint64_t const ours = inspect(at("ours.zip")).at(0).compSize;
    // The size must lie within 1% of libzip's own level 1 result: for 200000 bytes that is 198001
    // to 201999. Multiplying both sides keeps the comparison in integers.
    EXPECT_LT(ours * 100, level[0] * 101);
    EXPECT_GT(ours * 100, level[0] * 99);
}

TEST_F(ArchiveTest, MissingInputsAreSkippedAndStillCount) {
    std::string const a = put("a.png", "a");
    std::vector<ZipProgress> reports;
    ASSERT_TRUE(qv::fs::writeZip(at("out.zip"), {(m_dir + "//nothere.png").c_str(), a.c_str()},
                                 [&](ZipProgress p) { reports.push_back(p); }));
    // The input was given with a double slash, but the message shows the path with a single one.
    EXPECT_EQ(lines(),
              std::vector<Line>{error("Cannot add non-existent file to archive: " + at("nothere.png"))});
    EXPECT_EQ(names(inspect(at("out.zip"))), std::vector<std::string>{"res/a.png"});
    // The missing file gets no report, yet it keeps its place in the count: a.png is the second of
    // two inputs and reports 1/2.
    EXPECT_EQ(progressOf(reports), std::vector<double>{0.5});
}

TEST_F(ArchiveTest, NoEntryWritesTheEmptyArchive) {
    // An archive without entries consists of the end of central directory record alone: a 4-byte
    // signature and 18 bytes that are all zero, as there are no entries, no directory and no
    // comment. That makes 22 bytes.
    std::string const expected = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    struct Row {
        char const* name;
        std::vector<std::string> inputs;
        std::vector<Line> lines;
    } const rows[] = {
        {"empty list", {}, {}},
        {"only missing inputs",
         {at("x.png"), at("y.zsa")},
         {error("Cannot add non-existent file to archive: " + at("x.png")),
          error("Cannot add non-existent file to archive: " + at("y.zsa"))}},
    };
    for (Row const& r : rows) {
        StringVector files;
        for (std::string const& f : r.inputs) files.push_back(f.c_str());
        // The old content is 33 bytes, longer than the 22 of the empty archive. If it were
        // overwritten without being truncated, the exact comparison below would find the remaining
        // tail.
        put("e.zip", "older, longer content of the path");
        std::vector<ZipProgress> reports;
        ASSERT_TRUE(qv::fs::writeZip(at("e.zip"), files, [&](ZipProgress p) { reports.push_back(p); }))
            << r.name;
        EXPECT_EQ(lines(), r.lines) << r.name;
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(readBytes(at("e.zip")), expected) << r.name;
        EXPECT_TRUE(inspect(at("e.zip")).empty());
        EXPECT_TRUE(qv::fs::readZip(at("e.zip"), at("eo"), {}).empty());
        // readZip returns an empty list both for an empty archive and for one it cannot open. The
        // log is what tells the two apart.
        EXPECT_EQ(lines(), std::vector<Line>{}) << "reading the empty archive is no failure";
    }
}

TEST_F(ArchiveTest, ArchiveThatCannotBeCreated) {
    std::string const in = put("a.png", "a");
    put("file", "in the way");
    fsys::create_directory(at("adir"));
    struct Row {
        std::string archive;
    } const rows[] = {{at("nodir/a.zip")}, {at("file/a.zip")}, {at("adir")}};
    for (Row const& r : rows) {
        int calls = 0;
        EXPECT_FALSE(qv::fs::writeZip(r.archive.c_str(), {in.c_str()}, [&](ZipProgress) { ++calls; }));
        EXPECT_EQ(lines(), std::vector<Line>{error("Failed to initialize archive: " + r.archive)});
        EXPECT_EQ(calls, 0);
    }
    EXPECT_EQ(listing(), (std::vector<std::string>{"a.png", "adir", "file"}));
}

TEST_F(ArchiveTest, NonRegularArchivePathIsRefused) {
    std::string const in = put("a.png", "a");
    // Opening a pipe for writing normally blocks until a reader appears, and there is none here.
    // The test can only finish if writeZip refuses the path without such an open.
    ASSERT_EQ(::mkfifo(at("fifo.zip").c_str(), 0600), 0);
    EXPECT_FALSE(qv::fs::writeZip(at("fifo.zip"), {in.c_str()}));
    EXPECT_EQ(lines(), std::vector<Line>{error("Failed to initialize archive: " + at("fifo.zip"))});
    struct stat st {};
    ASSERT_EQ(::lstat(at("fifo.zip").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe stays as it was";
}

TEST_F(ArchiveTest, InputThatCannotBeReadRemovesTheArchive) {
    ASSERT_EQ(::mkfifo(at("pipe.png").c_str(), 0600), 0);
    std::string const a = put("a.png", "a");
    struct Row {
        std::string input;
        std::string canonical;
    } const rows[] = {{at("pipe.png"), at("pipe.png")}, {"/dev/null", "/dev/null"}};
    for (Row const& r : rows) {
        // Restored for each row, because a failed write removes the file at the archive path even
        // if it was there before the call.
        put("out.zip", "an older archive");
        std::vector<ZipProgress> reports;
        EXPECT_FALSE(qv::fs::writeZip(at("out.zip"), {a.c_str(), r.input.c_str()},
                                      [&](ZipProgress p) { reports.push_back(p); }));
        EXPECT_EQ(lines(), std::vector<Line>{error("Failed to add file to archive: " + r.canonical)});
        // a.png comes first and is reported before the second input fails. Unlike a missing input,
        // which is skipped, an existing one that cannot be read fails the whole call.
        EXPECT_EQ(reports.size(), 1u);
        EXPECT_FALSE(fsys::exists(at("out.zip"))) << r.input;
    }
    EXPECT_EQ(listing(), (std::vector<std::string>{"a.png", "pipe.png"}));
}

TEST_F(ArchiveTest, FinalizeFailureLeavesNoArchiveNorTemporaryFile) {
    std::string const in = put("big.bin", noise(1 << 20));
    std::string const archive = at("out.zip");
    // The signal setting and the file size limit apply to the whole process, and an unprivileged
    // process cannot raise a hard limit again. A child keeps both away from the other tests.
    qvtest::inChildProcess([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // Files may grow to 64 KiB, while the archive of 1 MiB of noise needs far more. With
        // SIGXFSZ ignored, the write that crosses the limit returns an error instead of killing
        // the process.
        struct rlimit const limit = {64 * 1024, 64 * 1024};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        EXPECT_FALSE(qv::fs::writeZip(archive.c_str(), {in.c_str()}));
        EXPECT_EQ(lines(), std::vector<Line>{error("Failed to finalize archive: " + archive)});
        // The listing would show a partial archive as well as a temporary file under any other
        // name.
        EXPECT_EQ(listing(), std::vector<std::string>{"big.bin"});
    });
}

TEST_F(ArchiveTest, DuplicateEntryNamesAreSkipped) {
    std::string const a = put("a/x.png", "first");
    std::string const b = put("b/x.png", "second");
    std::string const c = put("c/X.png", "case differs");
    std::string const d = put("d/x.png", "third");
    std::vector<ZipProgress> reports;
    ASSERT_TRUE(qv::fs::writeZip(at("out.zip"),
                                 {a.c_str(), b.c_str(), c.c_str(), (m_dir + "/./d//x.png").c_str()},
                                 [&](ZipProgress p) { reports.push_back(p); }));
    // Duplicates are judged by entry name, so files from different directories collide once their
    // directories are dropped. The first one wins. The message reduces the double slash but keeps
    // the "/./" part of the path as given.
    EXPECT_EQ(lines(),
              (std::vector<Line>{error("Cannot add duplicate file to archive: " + b),
                                 error("Cannot add duplicate file to archive: " + m_dir + "/./d/x.png")}));
    EXPECT_EQ(names(inspect(at("out.zip"))), (std::vector<std::string>{"res/x.png", "res/X.png"}));
    // The duplicates get no report but still count: X.png is the third of four inputs and reports
    // 2/4.
    EXPECT_EQ(progressOf(reports), (std::vector<double>{0.0, 0.5}));
    EXPECT_EQ(strings(qv::fs::readZip(at("out.zip"), at("o"), {})),
              (std::vector<std::string>{at("o/res/x.png"), at("o/res/X.png")}));
    EXPECT_EQ(readBytes(at("o/res/x.png")), "first");
}

TEST_F(ArchiveTest, ArchiveAmongItsInputsIsSkipped) {
    std::string const a = put("a.png", "a");
    std::string const archive = put("self.zsa", "old bytes");
    // A hard link gives the archive file a second name with no link to resolve. Comparing path
    // text would miss it; the match has to be made on the identity of the file.
    ASSERT_EQ(::link(archive.c_str(), at("alias.zsa").c_str()), 0);
    std::vector<ZipProgress> reports;
    ASSERT_TRUE(qv::fs::writeZip(archive.c_str(), {archive.c_str(), a.c_str(), at("alias.zsa").c_str()},
                                 [&](ZipProgress p) { reports.push_back(p); }));
    EXPECT_EQ(lines(), (std::vector<Line>{error("Cannot add archive to itself: " + archive),
                                          error("Cannot add archive to itself: " + at("alias.zsa"))}));
    EXPECT_EQ(names(inspect(archive)), std::vector<std::string>{"res/a.png"});
    // a.png has index 1 of three inputs. Both skipped inputs count in the total.
    EXPECT_EQ(progressOf(reports), std::vector<double>{1.0 / 3});
}

TEST_F(ArchiveTest, ThrowingCallbackOnWriteLeavesNothing) {
    std::string const a = put("a.png", "a");
    std::string const b = put("b.png", "b");
    // The exception passes through writeZip to the caller unchanged, and the listing afterwards
    // shows neither an archive nor a temporary file.
    EXPECT_THROW(qv::fs::writeZip(at("out.zip"), {a.c_str(), b.c_str()},
                                  [](ZipProgress) { throw std::runtime_error("stop"); }),
                 std::runtime_error);
    EXPECT_EQ(listing(), (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(lines(), std::vector<Line>{});
}

// ---- reading

TEST_F(ArchiveTest, ReadsIntoTheArchiveDirectoryWithTheDocumentBesideIt) {
    {
        Builder z(at("d/a.zsa"));
        z.file("scene.zsa", "doc");
        z.file("res/wood.png", "wood");
        z.file("res/Scene.ZSX", "xml");
        z.close();
    }
    std::vector<ZipProgress> reports;
    EXPECT_EQ(strings(qv::fs::readZip(at("d/a.zsa"), "", [&](ZipProgress p) { reports.push_back(p); })),
              (std::vector<std::string>{at("d/scene.zsa"), at("d/res/wood.png"), at("d/a.zsx")}));
    EXPECT_EQ(lines(), std::vector<Line>{});
    // Progress carries the entry name as stored in the archive, not the path it was written to, so
    // the document is reported as res/Scene.ZSX.
    EXPECT_EQ(filesOf(reports), (std::vector<std::string>{"scene.zsa", "res/wood.png", "res/Scene.ZSX"}));
    EXPECT_EQ(progressOf(reports), (std::vector<double>{0.0, 1.0 / 3, 2.0 / 3}));
    EXPECT_EQ(readBytes(at("d/res/wood.png")), "wood");
    EXPECT_EQ(readBytes(at("d/a.zsx")), "xml");

    // Another output directory: the document still goes beside the archive.
    EXPECT_EQ(strings(qv::fs::readZip(at("d/a.zsa"), at("o/p"), {})),
              (std::vector<std::string>{at("o/p/scene.zsa"), at("o/p/res/wood.png"), at("d/a.zsx")}));
}

TEST_F(ArchiveTest, BareArchiveNameExtractsBesideTheArchive) {
    {
        Builder z(at("a.zsa"));
        z.file("res/wood.png", "wood");
        z.file("a.zsx", "xml");
        z.close();
    }
    std::string const dir = m_dir;
    // The working directory belongs to the whole process, so the change is made in a child and
    // later tests keep theirs.
    qvtest::inChildProcess([&] {
        ASSERT_EQ(::chdir(dir.c_str()), 0);
        // The archive is given without any directory, yet the results are full paths in the
        // directory that holds it.
        EXPECT_EQ(strings(qv::fs::readZip("a.zsa", "", {})),
                  (std::vector<std::string>{dir + "/res/wood.png", dir + "/a.zsx"}));
        std::vector<qv::fs::ZszProgress> reports;
        EXPECT_TRUE(qv::fs::readZsz("a.zsa", [&](qv::fs::ZszProgress p) { reports.push_back(p); }));
        // Must be an ASSERT: the lines below index the second report, which would be out of range
        // if fewer had arrived.
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_STREQ(reports[1].file.buf(), "a.zsx");
        EXPECT_EQ(reports[1].progress, 0.5);
        EXPECT_EQ(lines(), std::vector<Line>{});
    });
}

TEST_F(ArchiveTest, EntryKinds) {
    // Which methods libzip supports depends on how it was built. The second argument 1 asks about
    // compressing or encrypting, which is what the Builder needs; entries it cannot make are left
    // out here and in the expected lines.
    bool const aes = zip_encryption_method_supported(ZIP_EM_AES_256, 1);
    bool const pkware = zip_encryption_method_supported(ZIP_EM_TRAD_PKWARE, 1);
    bool const bzip2 = zip_compression_method_supported(ZIP_CM_BZIP2, 1);
    bool const xz = zip_compression_method_supported(ZIP_CM_XZ, 1);
    {
        Builder z(at("k.zip"));
        z.file("stored.txt", "stored", ZIP_CM_STORE);
        z.file("deflated.txt", "deflated");
        if (bzip2) z.file("bzip2.txt", "bzip2", ZIP_CM_BZIP2);
        if (xz) z.file("xz.txt", "xz", ZIP_CM_XZ);
        if (aes) z.encrypt(z.file("aes.txt", "aes"), ZIP_EM_AES_256);
        if (pkware) z.encrypt(z.file("pkware.txt", "pkware", ZIP_CM_STORE), ZIP_EM_TRAD_PKWARE);
        z.dir("slash");
        // The name has no trailing slash, so the DOS directory attribute 0x10 is the only sign
        // that this entry is a directory.
        z.attributes(z.file("dosdir", ""), ZIP_OPSYS_DOS, 0x10);
        // For Unix entries the file mode sits in the upper 16 bits of the attributes. 0120777
        // marks a symbolic link whose data is its target; 0104777 on the next line is a regular
        // file with the setuid bit.
        z.attributes(z.file("link", "target/path"), ZIP_OPSYS_UNIX, (0120777u << 16));
        z.attributes(z.file("setuid.sh", "#!/bin/sh\n"), ZIP_OPSYS_UNIX, (0104777u << 16));
        // Zip's basic time field counts in steps of two seconds. This time has an even number of
        // seconds, so it survives the round trip exactly.
        z.mtime(z.file("old.txt", "old"), 1000000000);
        z.close();
    }
    // The returned list holds the extracted files in archive order. Directories are created but
    // not listed, and skipped entries are missing from it.
    EXPECT_EQ(strings(qv::fs::readZip(at("k.zip"), at("o"), {})),
              (std::vector<std::string>{at("o/stored.txt"), at("o/deflated.txt"), at("o/link"),
                                        at("o/setuid.sh"), at("o/old.txt")}));
    std::vector<Line> expected;
    if (bzip2) expected.push_back(warning("Unaupported file in archive: bzip2.txt"));
    if (xz) expected.push_back(warning("Unaupported file in archive: xz.txt"));
    if (aes) expected.push_back(warning("Unaupported file in archive: aes.txt"));
    if (pkware) expected.push_back(warning("Unaupported file in archive: pkware.txt"));
    EXPECT_EQ(lines(), expected);
    EXPECT_EQ(readBytes(at("o/stored.txt")), "stored");
    EXPECT_EQ(readBytes(at("o/deflated.txt")), "deflated");
    EXPECT_TRUE(fsys::is_directory(at("o/slash")));
    EXPECT_TRUE(fsys::is_directory(at("o/dosdir")));
    // symlink_status looks at the path itself without following it. The link entry must arrive as
    // a plain file that contains the target text.
    EXPECT_TRUE(fsys::is_regular_file(fsys::symlink_status(at("o/link"))));
    EXPECT_EQ(readBytes(at("o/link")), "target/path");
    struct stat st {};
    ASSERT_EQ(::stat(at("o/setuid.sh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & (S_ISUID | S_IXUSR), 0u) << "no permission bits from the archive";
    ASSERT_EQ(::stat(at("o/old.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1000000000);
}

TEST_F(ArchiveTest, OnlyDirectoriesExtractNothing) {
    {
        Builder z(at("d/dirs.zsa"));
        z.dir("res");
        z.dir("res/sub");
        z.close();
    }
    // The directories are created and nothing is logged, but the result is still false: success
    // means that at least one file was extracted.
    EXPECT_FALSE(qv::fs::readZsz(at("d/dirs.zsa")));
    EXPECT_EQ(lines(), std::vector<Line>{});
    EXPECT_TRUE(fsys::is_directory(at("d/res/sub")));
}

TEST_F(ArchiveTest, ArchiveThatCannotBeOpened) {
    put("empty.zip", "");
    // One byte short of the 22-byte end record, so no complete record can be found in it.
    put("short.zip", std::string("PK\x05\x06", 4) + std::string(17, '\0'));
    put("junk.zip", std::string(100, 'j'));
    fsys::create_directory(at("dir.zip"));
    struct Row {
        std::string archive;
        Line line;
    } const rows[] = {
        {at("missing.zip"), error("Cannot expand non-existent archive: " + at("missing.zip"))},
        {at("dir.zip"), error("Cannot expand non-existent archive: " + at("dir.zip"))},
        {at("empty.zip"), error("Failed to initialize archive: " + at("empty.zip"))},
        {at("short.zip"), error("Failed to initialize archive: " + at("short.zip"))},
        {at("junk.zip"), error("Failed to initialize archive: " + at("junk.zip"))},
    };
    for (Row const& r : rows) {
        // readZip and readZsz are run on the same archive and must log the same single line. A
        // directory counts as non-existent, while a file that is no archive fails at opening.
        EXPECT_TRUE(qv::fs::readZip(r.archive.c_str(), at("o"), {}).empty()) << r.archive;
        EXPECT_EQ(lines(), std::vector<Line>{r.line});
        EXPECT_FALSE(qv::fs::readZsz(r.archive.c_str(), {})) << r.archive;
        EXPECT_EQ(lines(), std::vector<Line>{r.line});
    }
}

TEST_F(ArchiveTest, OutputDirectoryThatCannotBeCreated) {
    {
        Builder z(at("a.zip"));
        z.file("x.png", "x");
        z.close();
    }
    put("file", "in the way");
    EXPECT_TRUE(qv::fs::readZip(at("a.zip"), at("file/sub"), {}).empty());
    std::vector<Line> const got = lines();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].level, qv::LogType::Error);
    // rfind with start 0 tests whether the text begins with the prefix. The rest of this message
    // is left open, and the second message is compared in full.
    EXPECT_EQ(got[0].text.rfind("Failed to create dir: ", 0), 0u) << got[0].text;
    EXPECT_EQ(got[1], error("Failed to create archive output dir: " + at("file/sub")));
}

TEST_F(ArchiveTest, EntriesThatClimbOutAreSkippedSilently) {
    {
        Builder z(at("a.zip"));
        // The first four names have ".." as a whole path component, with a slash or a backslash as
        // separator. In "a..b.png" and "..hidden" the dots are part of a longer name, so those are
        // extracted, and "/abs.png" lands below the output directory.
        z.file("../up.png", "1");
        z.file("res/../../up2.png", "2");
        z.file("..\\up3.png", "3");
        z.file("res/..", "4");
        z.file("a..b.png", "5");
        z.file("..hidden", "6");
        z.file("/abs.png", "7");
        z.close();
    }
    std::vector<ZipProgress> reports;
    EXPECT_EQ(strings(qv::fs::readZip(at("a.zip"), at("o/p"), [&](ZipProgress p) { reports.push_back(p); })),
              (std::vector<std::string>{at("o/p/a..b.png"), at("o/p/..hidden"), at("o/p/abs.png")}));
    EXPECT_EQ(lines(), std::vector<Line>{});
    // The four skipped entries give no report but keep their places, so the first extracted entry
    // of seven reports 4/7.
    EXPECT_EQ(progressOf(reports), (std::vector<double>{4.0 / 7, 5.0 / 7, 6.0 / 7}));
    EXPECT_EQ(listing(),
              (std::vector<std::string>{"a.zip", "o", "o/p", "o/p/..hidden", "o/p/a..b.png", "o/p/abs.png"}));
}

TEST_F(ArchiveTest, PlantedLinksCarryNothingOutside) {
    fsys::create_directories(at("outside"));
    put("outside/target.png", "untouched");
    fsys::create_directories(at("o"));
    // Three links lead out: a directory inside the output path, a file at an output path, and
    // d.zsx beside the archive, where the document entry would go. Writing through any of them
    // would change the outside directory.
    fsys::create_directory_symlink(at("outside"), at("o/sub"));
    fsys::create_symlink(at("outside/target.png"), at("o/x.png"));
    fsys::create_symlink(at("outside/target.png"), at("d.zsx"));
    {
        Builder z(at("d.zsa"));
        z.file("sub/y.png", "y");
        z.dir("sub/inner");
        z.file("sub/deep/z.png", "z");
        z.file("x.png", "x");
        z.file("d.zsx", "doc");
        z.file("ok.png", "ok");
        z.close();
    }
    EXPECT_EQ(strings(qv::fs::readZip(at("d.zsa"), at("o"), {})), std::vector<std::string>{at("o/ok.png")});
    EXPECT_EQ(lines(), (std::vector<Line>{
                           error("Failed to extract file " + at("o/sub/y.png") + " from archive."),
                           error("Failed to create archive subdir: " +
                                 std::string(qv::Path::join(at("o"), "sub/inner/").buf())),
                           error("Failed to extract file " + at("o/sub/deep/z.png") + " from archive."),
                           error("Failed to extract file " + at("o/x.png") + " from archive."),
                           error("Failed to extract file " + at("d.zsx") + " from archive."),
                       }));
    EXPECT_EQ(readBytes(at("outside/target.png")), "untouched");
    // target.png must be the only item in the outside directory, so neither a file nor the "inner"
    // or "deep" directories were created through the link.
    EXPECT_EQ(std::distance(fsys::directory_iterator(at("outside")), fsys::directory_iterator()), 1);
    EXPECT_TRUE(fsys::is_symlink(at("o/x.png")));
    EXPECT_TRUE(fsys::is_symlink(at("d.zsx")));
}

TEST_F(ArchiveTest, NonRegularOutputIsRefusedWithoutBlocking) {
    fsys::create_directories(at("o"));
    ASSERT_EQ(::mkfifo(at("o/fifo.png").c_str(), 0600), 0);
    fsys::create_directories(at("o/dir.png"));
    // Creating a device node needs privileges. Where it fails, the entry and its expected error
    // are left out, and the pipe and directory cases still run.
    bool const node = ::mknod(at("o/null.png").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    {
        Builder z(at("a.zip"));
        z.file("fifo.png", "f");
        z.file("dir.png", "d");
        if (node) z.file("null.png", "n");
        z.close();
    }
    EXPECT_TRUE(qv::fs::readZip(at("a.zip"), at("o"), {}).empty());
    std::vector<Line> expected = {error("Failed to extract file " + at("o/fifo.png") + " from archive."),
                                  error("Failed to extract file " + at("o/dir.png") + " from archive.")};
    if (node) expected.push_back(error("Failed to extract file " + at("o/null.png") + " from archive."));
    EXPECT_EQ(lines(), expected);
    EXPECT_TRUE(fsys::is_fifo(at("o/fifo.png")));
}

TEST_F(ArchiveTest, NeverExtractsOntoTheArchive) {
    {
        Builder z(at("x.zsx"));
        z.file("scene.zsx", "doc");
        z.file("res/a.png", "a");
        z.close();
    }
    std::string const before = readBytes(at("x.zsx"));
    // The document entry maps to the archive's base name plus .zsx, which here is the archive
    // x.zsx itself. That entry is refused, but the call still returns true because res/a.png is
    // extracted.
    EXPECT_TRUE(qv::fs::readZsz(at("x.zsx")));
    EXPECT_EQ(lines(), std::vector<Line>{error("Failed to extract file " + at("x.zsx") + " from archive.")});
    EXPECT_EQ(readBytes(at("x.zsx")), before);
    EXPECT_EQ(readBytes(at("res/a.png")), "a") << "later entries still extract";

    {
        Builder z(at("d/same.zip"));
        // Here the collision comes from the output directory: extracting into d would put same.zip
        // exactly where the archive being read lies.
        z.file("same.zip", "would truncate the archive");
        z.file("b.png", "b");
        z.close();
    }
    std::string const before2 = readBytes(at("d/same.zip"));
    EXPECT_EQ(strings(qv::fs::readZip(at("d/same.zip"), at("d"), {})),
              std::vector<std::string>{at("d/b.png")});
    EXPECT_EQ(lines(),
              std::vector<Line>{error("Failed to extract file " + at("d/same.zip") + " from archive.")});
    EXPECT_EQ(readBytes(at("d/same.zip")), before2);
}

TEST_F(ArchiveTest, OverwritesExistingFiles) {
    {
        Builder z(at("a.zip"));
        z.mtime(z.file("x.png", "new"), 1000000000);
        z.close();
    }
    put("o/x.png", "an older and much longer content");
    // An unusual mode, so that finding it again after the extraction cannot be a result of the
    // default permissions of a new file.
    ASSERT_EQ(::chmod(at("o/x.png").c_str(), 0751), 0);
    EXPECT_EQ(strings(qv::fs::readZip(at("a.zip"), at("o"), {})), std::vector<std::string>{at("o/x.png")});
    EXPECT_EQ(readBytes(at("o/x.png")), "new");
    struct stat st {};
    ASSERT_EQ(::stat(at("o/x.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0751u) << "the overwritten file keeps its access bits";
    EXPECT_EQ(st.st_mtime, 1000000000);
    // No temporary or backup file may remain next to the replaced one.
    EXPECT_EQ(listing(), (std::vector<std::string>{"a.zip", "o", "o/x.png"}));
}

// A stored entry whose data no longer matches its checksum.
std::string const kMarker = "MARKER-" + std::string(64, 'q');
void corrupt(std::string const& archive) {
    std::string bytes = readBytes(archive);
    // Works only for an entry stored without compression, where the marker appears in the archive
    // byte for byte.
    std::size_t const pos = bytes.find(kMarker);
    ASSERT_NE(pos, std::string::npos);
    // "MARKER-" takes 7 bytes, so offset 10 hits the fourth q. One byte changes and no length
    // does: the archive still opens, and the damage shows only when the checksum of the data is
    // compared.
    bytes[pos + 10] = 'Q';
    writeBytes(archive, bytes);
}

TEST_F(ArchiveTest, CorruptEntryLeavesWhatWasAtItsPath) {
    struct Row {
        char const* name;
        bool existing;
    } const rows[] = {{"nothing there", false}, {"a user's file there", true}};
    for (Row const& r : rows) {
        // Clears the output of the previous round, so that good.txt and bad.txt in the checks
        // below come from this round.
        fsys::remove_all(at("o"));
        {
            Builder z(at("a.zip"));
            z.file("bad.txt", kMarker, ZIP_CM_STORE);
            z.file("good.txt", "good", ZIP_CM_STORE);
            z.close();
        }
        corrupt(at("a.zip"));
        if (r.existing) put("o/bad.txt", "precious");
        EXPECT_EQ(strings(qv::fs::readZip(at("a.zip"), at("o"), {})),
                  std::vector<std::string>{at("o/good.txt")})
            << r.name;
        EXPECT_EQ(lines(),
                  std::vector<Line>{error("Failed to extract file " + at("o/bad.txt") + " from archive.")});
        if (r.existing) {
            EXPECT_EQ(readBytes(at("o/bad.txt")), "precious");
            // The complete listing also proves that the data read before the checksum failed is
            // not left behind under another name.
            EXPECT_EQ(listing(), (std::vector<std::string>{"a.zip", "o", "o/bad.txt", "o/good.txt"}));
        } else {
            EXPECT_EQ(listing(), (std::vector<std::string>{"a.zip", "o", "o/good.txt"}));
        }
    }
}

TEST_F(ArchiveTest, BrokenLaterDuplicateKeepsTheEarlierFile) {
    {
        // libzip stores no two entries of one name: rename the second in place.
        Builder z(at("a.zip"));
        z.file("d.txt", "first", ZIP_CM_STORE);
        z.file("e.txt", kMarker, ZIP_CM_STORE);
        z.close();
    }
    std::string bytes = readBytes(at("a.zip"));
    // The name is stored in the entry's local header and again in the central directory, and both
    // must change. The new name has the same length, so offsets stay valid, and the checksum
    // covers only the data. Each replacement removes one match, which ends the loop.
    for (std::size_t pos; (pos = bytes.find("e.txt")) != std::string::npos;) bytes[pos] = 'd';
    writeBytes(at("a.zip"), bytes);
    corrupt(at("a.zip"));
    EXPECT_EQ(strings(qv::fs::readZip(at("a.zip"), at("o"), {})), std::vector<std::string>{at("o/d.txt")});
    EXPECT_EQ(lines(),
              std::vector<Line>{error("Failed to extract file " + at("o/d.txt") + " from archive.")});
    // The broken second entry targets the same path, but the file extracted from the first one
    // must survive it.
    EXPECT_EQ(readBytes(at("o/d.txt")), "first");
    EXPECT_EQ(listing(), (std::vector<std::string>{"a.zip", "o", "o/d.txt"}));
}

TEST_F(ArchiveTest, ThrowingCallbackOnReadKeepsWhatWasExtracted) {
    {
        Builder z(at("a.zip"));
        z.file("one.png", "1");
        z.file("two.png", "2");
        z.close();
    }
    EXPECT_THROW(qv::fs::readZip(at("a.zip"), at("o"), [](ZipProgress) { throw std::runtime_error("stop"); }),
                 std::runtime_error);
    // The callback throws at its first call, yet one.png is complete: when reading, an entry is
    // reported after it has been extracted. Files already written stay, in contrast to a write,
    // which leaves nothing.
    EXPECT_EQ(readBytes(at("o/one.png")), "1");
    EXPECT_FALSE(fsys::exists(at("o/two.png")));
}

TEST_F(ArchiveTest, ZszForwardsProgress) {
    std::string const a = put("p/scene.zsa", "doc");
    std::string const b = put("p/w.png", "w");
    std::vector<qv::fs::ZszProgress> reports;
    ASSERT_TRUE(qv::fs::writeZsz(at("s.zsa"), {a.c_str(), b.c_str()},
                                 [&](qv::fs::ZszProgress const& p) { reports.push_back(p); }));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_STREQ(reports[1].file.buf(), "res/w.png");
    EXPECT_EQ(reports[1].progress, 0.5);
    // An empty callback must be accepted as well as an omitted one, for writing and for reading.
    EXPECT_TRUE(qv::fs::writeZsz(at("t.zsa"), {a.c_str()}, {}));
    EXPECT_TRUE(qv::fs::readZsz(at("t.zsa"), {}));
    EXPECT_TRUE(qv::fs::readZsz(at("t.zsa")));
    EXPECT_EQ(lines(), std::vector<Line>{});
}

// ---- other clients

TEST_F(ArchiveTest, WrittenArchivesPassOtherReaders) {
    std::string const a = put("p/scene.zsa", compressibleText(10000));
    std::string const b = put("p/wood.png", noise(5000));
    ASSERT_TRUE(qv::fs::writeZsz(at("out.zsa"), {a.c_str(), b.c_str()}));
    // testzip reads every entry and returns None if all checksums match. The list comparison pins
    // names and order, and the last line requires deflate even for the noise, which does not get
    // smaller.
    put("check.py", "import sys, zipfile\n"
                    "z = zipfile.ZipFile(sys.argv[1])\n"
                    "assert z.testzip() is None\n"
                    "assert z.namelist() == ['scene.zsa', 'res/wood.png'], z.namelist()\n"
                    "assert all(i.compress_type == zipfile.ZIP_DEFLATED for i in z.infolist())\n");
    EXPECT_EQ(run("python3 " + quoted(at("check.py")) + " " + quoted(at("out.zsa"))), 0);
    // python3 is required by this test, while unzip is an extra check that runs only where the
    // tool is installed.
    if (hasTool("unzip")) {
        EXPECT_EQ(run("unzip -tqq " + quoted(at("out.zsa"))), 0);
    }
    ASSERT_TRUE(qv::fs::writeZip(at("empty.zip"), {}));
    put("empty.py", "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nassert z.namelist() == []\n");
    EXPECT_EQ(run("python3 " + quoted(at("empty.py")) + " " + quoted(at("empty.zip"))), 0);
}

TEST_F(ArchiveTest, ReadsArchivesOfOtherWriters) {
    std::string const text = compressibleText(20000);
    std::string const bin = noise(3000);
    // Covers forms that other writers produce: explicit directory entries, a file whose directory
    // has no entry of its own (nodir/x.txt), and two compression methods that are expected to be
    // skipped with a warning.
    put("make.py", "import sys, zipfile\n"
                   "text, bin = open(sys.argv[2], 'rb').read(), open(sys.argv[3], 'rb').read()\n"
                   "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                   "    z.writestr('res/', '')\n"
                   "    z.writestr(zipfile.ZipInfo('res/sub/'), '')\n"
                   "    z.writestr('res/sub/text.txt', text, zipfile.ZIP_DEFLATED)\n"
                   "    z.writestr('bin.dat', bin, zipfile.ZIP_STORED)\n"
                   "    z.writestr('nodir/x.txt', text, zipfile.ZIP_DEFLATED)\n"
                   "    z.writestr('lzma.txt', text, zipfile.ZIP_LZMA)\n"
                   "    z.writestr('bzip2.txt', text, zipfile.ZIP_BZIP2)\n");
    put("in/text.txt", text);
    put("in/bin.dat", bin);
    ASSERT_EQ(run("python3 " + quoted(at("make.py")) + " " + quoted(at("py.zip")) + " " +
                  quoted(at("in/text.txt")) + " " + quoted(at("in/bin.dat"))),
              0);
    EXPECT_EQ(strings(qv::fs::readZip(at("py.zip"), at("py"), {})),
              (std::vector<std::string>{at("py/res/sub/text.txt"), at("py/bin.dat"), at("py/nodir/x.txt")}));
    EXPECT_EQ(readBytes(at("py/res/sub/text.txt")), text);
    EXPECT_EQ(readBytes(at("py/bin.dat")), bin);
    EXPECT_EQ(readBytes(at("py/nodir/x.txt")), text);
    EXPECT_EQ(lines(), (std::vector<Line>{warning("Unaupported file in archive: lzma.txt"),
                                          warning("Unaupported file in archive: bzip2.txt")}));

    // The skip returns from the test here, after the checks on the Python archive have already
    // run.
    if (!hasTool("zip")) GTEST_SKIP() << "no zip tool";
    // The second zip call replaces bin.dat in the existing archive with an uncompressed copy, so
    // both storage methods occur and bin.dat is still present once.
    ASSERT_EQ(run("cd " + quoted(at("in")) + " && zip -qr ../info.zip . && zip -q0 ../info.zip bin.dat"), 0);
    std::vector<std::string> got = strings(qv::fs::readZip(at("info.zip"), at("iz"), {}));
    // zip adds files in the order the directory yields them, which is not fixed, so the result is
    // sorted before it is compared.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{at("iz/bin.dat"), at("iz/text.txt")}));
    EXPECT_EQ(readBytes(at("iz/text.txt")), text);
    EXPECT_EQ(readBytes(at("iz/bin.dat")), bin);
    EXPECT_EQ(lines(), std::vector<Line>{});
}

} // namespace
