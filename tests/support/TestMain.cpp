#include "TestExitCode.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return rendo::TestExitCode(RUN_ALL_TESTS());
}
