#pragma once

#include <gtest/gtest.h>

namespace rendo {

// The exit status CTest reads as "skipped" (SKIP_RETURN_CODE in tests/CMakeLists.txt).
inline constexpr int kTestSkippedExitCode = 77;

// The status of a test program after RUN_ALL_TESTS: 77 when every case that ran was skipped and
// nothing failed. CTest then tells a skip from a failure by the status alone; reading "SKIPPED"
// in the output made a suite whose set-up failed (so that its cases were skipped) count as
// skipped, not failed.
inline int TestExitCode(int result)
{
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    if (result == 0 && unit.skipped_test_count() > 0 && unit.successful_test_count() == 0 &&
        unit.failed_test_count() == 0 && !unit.ad_hoc_test_result().Failed()) {
        return kTestSkippedExitCode;
    }
    return result;
}

} // namespace rendo
