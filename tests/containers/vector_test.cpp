#include <gtest/gtest.h>

#include "qv/vector.h"

TEST(VectorSmoke, GrowsByDoubling) {
    qv::ds::Vector<int> v;
    v.push_back(1);
    EXPECT_EQ(v.capacity(), 2u);
}
