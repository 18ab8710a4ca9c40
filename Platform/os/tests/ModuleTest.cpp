/*
 * Loads a real shared library, calls a function found in it by name, and checks the error text
 * left by failed loads and lookups.
 */
#include "os/Module.h"

#include <gtest/gtest.h>

namespace {

// The C math library is on every system the simulator runs on.
constexpr const char* MATH_LIBRARY = "libm.so.6";

TEST(ModuleTest, LoadsLooksUpAndReleases)
{
    OS::ModuleC module;
    ASSERT_TRUE(module.open(MATH_LIBRARY)) << module.lastError();
    auto* cosine = reinterpret_cast<double (*)(double)>(module.symbol("cos"));
    ASSERT_NE(cosine, nullptr) << module.lastError();
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_TRUE(module.close());
    EXPECT_FALSE(module.isOpen());
}

TEST(ModuleTest, FailuresCarryTheLoadersReason)
{
    OS::ModuleC module;
    EXPECT_FALSE(module.open("/nonexistent/libnothing.so"));
    EXPECT_NE(module.lastError().find("libnothing.so"), std::string::npos) << module.lastError();
    // A lookup without a loaded library replaces the loader's message from the failed open with
    // its own.
    EXPECT_EQ(module.symbol("cos"), nullptr);
    EXPECT_EQ(module.lastError(), "module not loaded");

    // The same object can be opened after a failed open, and a missing symbol is then reported by
    // name.
    ASSERT_TRUE(module.open(MATH_LIBRARY));
    EXPECT_EQ(module.symbol("App_Missing_Main"), nullptr);
    EXPECT_NE(module.lastError().find("App_Missing_Main"), std::string::npos) << module.lastError();
}

} // namespace
