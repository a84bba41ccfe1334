#include <gtest/gtest.h>

#include "qv/string.h"
#include "text/string_body.h"

TEST(StringSmoke, Builds) {
    qv::String s("abc");
    EXPECT_EQ(s.len(), 3u);
}
