#pragma once
// Comparisons of computed values.
//
// Decisions of this library:
// - Equal: within 1e-9 absolute, well below any survey resolution and well
//   above the rounding of angles and coordinates of survey size.
// - EqualIngoreDigits: equal once both are rounded (half away from zero)
//   to `digits` decimals.
namespace CTT {

constexpr double EQUAL_TOLERANCE = 1e-9;

bool Equal(double a, double b);
bool EqualIngoreDigits(double a, double b, int digits);

} // namespace CTT
