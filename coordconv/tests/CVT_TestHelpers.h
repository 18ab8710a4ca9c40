#pragma once
// What many coordinate conversion tests share: the angle units and the check
// of a thrown conversion error.

#include "CVT_Error.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <string>

namespace CVT::test {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kArcSecond = kDeg / 3600.0;

// `call` throws an error of `kind` whose text is the number's table text
// followed by `text`.
inline void expectError(const std::function<void()>& call, long kind, const std::string& text)
{
    const std::string expected = ErrorC(kind).what() + text;
    try {
        call();
        ADD_FAILURE() << "no error, expected " << expected;
    } catch (const ErrorC& e) {
        EXPECT_EQ(e.GetKind(), kind) << expected;
        EXPECT_EQ(std::string(e.what()), expected);
    }
}

} // namespace CVT::test
