// The executable's path as Linux reports it for this very process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "qv/fs.h"

namespace {

TEST(FsDirsLinux, ExePathIsTheRealPathOfProcSelfExe) {
    char* real = ::realpath("/proc/self/exe", nullptr);
    ASSERT_NE(real, nullptr);
    std::string const self = real;
    std::free(real);
    EXPECT_EQ(std::string(qv::fs::exePath().buf()), self);
    std::string const dir = self.substr(0, self.rfind('/'));
    EXPECT_EQ(std::string(qv::fs::exeDir().buf()), dir);
    EXPECT_EQ(std::string(qv::fs::appDir().buf()), dir);
    EXPECT_EQ(std::string(qv::fs::resDir().buf()), dir);
}

} // namespace
