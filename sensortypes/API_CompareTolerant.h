#pragma once
// Tolerant floating-point comparison behind every value type's equality test:
// a relative tolerance scaled by the binary exponent of the larger operand.

namespace API {

// Tolerances of the equality tests: 2^-23 for float fields, 2^-52 for double.
inline constexpr double kFloatTolerance = 1.0 / 8388608.0;
inline constexpr double kDoubleTolerance = 1.0 / 4503599627370496.0;

// -1, 0 or +1. NaN operands compare as equal (0).
int compareTolerant(double a, double b, double eps);
int compareTolerant(float a, float b, float eps);

inline bool equalTolerant(double a, double b) { return compareTolerant(a, b, kDoubleTolerance) == 0; }
inline bool equalTolerant(float a, float b) { return compareTolerant(a, b, static_cast<float>(kFloatTolerance)) == 0; }

} // namespace API
