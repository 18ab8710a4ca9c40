// The main of every <deliverable>_tests. It runs the selected tests as
// GoogleTest's own main does, with one difference: when every test that ran
// was skipped (their recordings are missing), it ends with SKIPPED_EXIT_CODE
// so that CTest shows the suite as skipped rather than passed. A failure
// still ends with 1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {
// The same number as FS_TEST_SKIP_CODE in cmake/FieldSim.cmake.
constexpr int SKIPPED_EXIT_CODE = 77;
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    if (result == 0 && unit.successful_test_count() == 0 && unit.skipped_test_count() > 0)
        return SKIPPED_EXIT_CODE;
    return result;
}
