/*
 * Abstract interface for changing a geometry in place: each operation takes its operand by
 * reference and returns a status that callers must use, and a null rotation centre is allowed.
 */
#pragma once
// Interface of the transform operations every geometry offers.

#include <cstdint>

namespace GMP {

class TranslationC;
class RotationC;
class ScaleC;
class TransformationC;
class Point3DC;

class TransformC {
public:
    virtual ~TransformC() = default;
    [[nodiscard]] virtual int32_t Move(const TranslationC& translation) = 0;
    [[nodiscard]] virtual int32_t Rotate(const RotationC& rotation, const Point3DC* centre) = 0;
    [[nodiscard]] virtual int32_t Scale(const ScaleC& scale) = 0;
    [[nodiscard]] virtual int32_t Transform(const TransformationC& transformation) = 0;
};

} // namespace GMP
