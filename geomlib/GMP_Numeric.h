#pragma once
// Numeric conventions of the geometry library: the quiet NaN marks an empty
// coordinate, bound, length or direction.

namespace GMP {

// Non-zero when the value is a NaN.
int IsNAN(double value);
// The quiet NaN that marks an unset value.
double GetQuietNAN4Double();

} // namespace GMP
