/*
 * Gives the library one set of status values and the two tests that read them. Apart from S_OK and
 * S_FALSE, the constants are unsigned codes with the top bit set, which MakeResult turns into
 * negative numbers, so the tests need only the sign.
 */
#pragma once
// Result codes of the geometry library: signed 32-bit values in the manner of
// HRESULT (0 success, negative failure). Held in int32_t so that failures stay
// negative on a 64-bit platform.

#include <cstdint>

namespace GMP {

// The codes are too large for int32_t as written, and the cast wraps them: 0x80004005 becomes
// -2147467259.
constexpr int32_t MakeResult(uint32_t code) { return static_cast<int32_t>(code); }

constexpr int32_t S_OK = 0;
// Positive, so Succeeded accepts it, while a comparison with S_OK does not.
constexpr int32_t S_FALSE = 1;
constexpr int32_t E_NOTIMPL = MakeResult(0x80004001u);
constexpr int32_t E_POINTER = MakeResult(0x80004003u);
constexpr int32_t E_FAIL = MakeResult(0x80004005u);
constexpr int32_t E_UNEXPECTED = MakeResult(0x8000FFFFu);
constexpr int32_t E_OUTOFMEMORY = MakeResult(0x8007000Eu);
constexpr int32_t E_INVALIDARG = MakeResult(0x80070057u);

// The library's own codes share the upper half 0x8014; the numbering has gaps, such as 0x80140205.
constexpr int32_t GMP_E_PART_FULL = MakeResult(0x80140200u);
constexpr int32_t GMP_E_TYPE_MISMATCH = MakeResult(0x80140201u);
constexpr int32_t GMP_E_OUT_OF_RANGE = MakeResult(0x80140202u);
constexpr int32_t GMP_E_RADIUS_TOO_SMALL = MakeResult(0x80140203u);
constexpr int32_t GMP_E_LINE_PARALLEL_Y = MakeResult(0x80140204u);
constexpr int32_t GMP_E_NO_SOLUTION = MakeResult(0x80140206u);
constexpr int32_t GMP_E_RADIUS_MISMATCH = MakeResult(0x80140207u);
constexpr int32_t GMP_E_NO_CONVERGENCE = MakeResult(0x80140208u);
constexpr int32_t GMP_E_ELEMENT_INCONSISTENT = MakeResult(0x80140209u);
constexpr int32_t GMP_E_RADII_SIGNS = MakeResult(0x8014020Bu);
constexpr int32_t GMP_E_PARALLEL = MakeResult(0x8014020Cu);
constexpr int32_t GMP_E_EMPTY = MakeResult(0x8014020Du);
constexpr int32_t GMP_E_NO_INTERSECTION = MakeResult(0x8014020Fu);
constexpr int32_t GMP_E_SPATIAL_REFERENCE = MakeResult(0x80140210u);
constexpr int32_t GMP_E_COORD_SYSTEM = MakeResult(0x80140211u);
constexpr int32_t GMP_E_COLLINEAR = MakeResult(0x80140212u);
constexpr int32_t GMP_E_PLANE_HORIZONTAL = MakeResult(0x80140213u);
constexpr int32_t GMP_E_PLANE_VERTICAL = MakeResult(0x80140214u);

constexpr bool Failed(int32_t result) { return result < 0; }
constexpr bool Succeeded(int32_t result) { return result >= 0; }

} // namespace GMP
