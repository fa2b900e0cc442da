#include <gtest/gtest.h>

// Placeholder until the frame writer's own tests arrive.
TEST(Skeleton, Builds) { SUCCEED(); }
