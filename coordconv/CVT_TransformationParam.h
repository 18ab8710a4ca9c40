/*
 * Gives callers typed handles for reading and writing the numbers that define a coordinate
 * transformation. A common base lets code pass parameters around without knowing their kind, and a
 * template layer adds the typed access, copy and clone for the concrete classes. The handles hold
 * no numbers themselves: they forward to an implementation object, which the transformer later
 * reads after choosing its formula by kind. Angles are in radians, and a scale is a plain factor,
 * so 1 leaves lengths unchanged.
 */
#pragma once
// Parameters of a transformation: one handle class per transformation kind
// over an implementation object of the same kind. Nothing is validated when
// a field is set.

#include "API_Base.h"
#include "SDI_Position.h"

#include <cstdint>

namespace CVT {

// The transformer switches on this value and then casts the parameters statically, so a value must
// stay tied to one implementation class. TrfUndefined has no formula and makes the transformer
// throw.
enum TransformationKindT : int32_t {
    TrfUndefined = 0,
    TrfHelmert3d = 1,
    TrfHelmert2d = 2,
    TrfAffine2d = 3,
    TrfApprox1d = 4,
    TrfHybrid3d = 5,
    TrfAffineCol3d = 6,
};

// 1 rotates and scales about the coordinate origin; any other value about
// the rotation origin of the parameters.
enum TransformationModelKindT : int32_t {
    // With a rotation origin of zero, which is the default, both model kinds give the same result.
    TrfModelAboutRotationOrigin = 0,
    TrfModelAboutCoordinateOrigin = 1,
};

using HeightKindT = SDI::CoordinateReferenceSystemC::HeightKindT;

class TransformationParamImplC;
class TransformationC;

class TransformationParamC : public API::BaseC {
public:
    ~TransformationParamC() override;
    // A new handle over a deep copy; the caller owns it.
    virtual TransformationParamC* Clone() const = 0;
    // Not virtual: the template below hides it with a version returning the concrete type, so the
    // static type of the handle decides which one is called.
    TransformationParamImplC* GetImpl() const;

protected:
    explicit TransformationParamC(API::ImplObjectC* impl);
    // Creates no implementation object; the concrete kind installs one.
    TransformationParamC(const TransformationParamC& other);
};

// Construction, copy, downcast and clone shared by the concrete kinds.
template <class Handle, class Impl>
class TransformationParamT : public TransformationParamC {
public:
    using ImplT = Impl;

    TransformationParamT();
    explicit TransformationParamT(API::ImplObjectC* impl);
    TransformationParamT(const TransformationParamT& other);
    // Copies every field; the kind never changes.
    TransformationParamT& operator=(const TransformationParamT& other);
    ~TransformationParamT() override;

    Impl* GetImpl() const;
    // The return type stays the base class, so a caller that needs the concrete kind has to cast
    // the result.
    TransformationParamC* Clone() const override;
};

class UndefinedTrfParamImplC;
class Helmert3dTrfParamImplC;
class Helmert2dTrfParamImplC;
class Affine2dTrfParamImplC;
class Approx1dTrfParamImplC;
class Hybrid3dTrfParamImplC;
class AffineCol3dTrfParamImplC;

// Placeholder for a transformation without parameters; applying it in either direction ends in an
// error.
class UndefinedTrfParamC : public TransformationParamT<UndefinedTrfParamC, UndefinedTrfParamImplC> {
public:
    using TransformationParamT::TransformationParamT;
};

// Forward computes Scale * R * (in - origin) + shift + origin. R turns the coordinate frame, so a
// RotationZ of 90 degrees takes (1, 0, 0) to (0, -1, 0), the opposite sense to Rotation in the 2D
// kind.
class Helmert3dTrfParamC : public TransformationParamT<Helmert3dTrfParamC, Helmert3dTrfParamImplC> {
public:
    // Fixed parameters: 1 ShiftdX, 2 ShiftdY, 4 ShiftdZ, 8 RotationX,
    // 16 RotationY, 32 RotationZ, 64 Scale.
    using FlagsT = uint32_t;

    using TransformationParamT::TransformationParamT;

    // A bit mask: 7 marks the three shifts as fixed and 71 adds the scale (1 + 2 + 4 + 64). The
    // transformer does not look at it.
    FlagsT GetFlags() const;
    void SetFlags(FlagsT value);
    HeightKindT GetHeightKind() const;
    void SetHeightKind(HeightKindT value);
    double GetRotationOriginalX() const;
    void SetRotationOriginalX(double value);
    double GetRotationOriginalY() const;
    void SetRotationOriginalY(double value);
    double GetRotationOriginalZ() const;
    void SetRotationOriginalZ(double value);
    double GetShiftdX() const;
    void SetShiftdX(double value);
    double GetShiftdY() const;
    void SetShiftdY(double value);
    double GetShiftdZ() const;
    void SetShiftdZ(double value);
    double GetRotationX() const;
    void SetRotationX(double value);
    double GetRotationY() const;
    void SetRotationY(double value);
    double GetRotationZ() const;
    void SetRotationZ(double value);
    // Must not be zero when the backward direction is used, because that divides by it.
    double GetScale() const;
    void SetScale(double value);
    TransformationModelKindT GetModelKind() const;
    void SetModelKind(TransformationModelKindT value);
};

// Turns the point itself: a Rotation of 90 degrees takes (1, 0) to (0, 1). The height passes
// through unchanged.
class Helmert2dTrfParamC : public TransformationParamT<Helmert2dTrfParamC, Helmert2dTrfParamImplC> {
public:
    // Fixed parameters: 1 ShiftdX, 2 ShiftdY, 4 Rotation, 8 Scale.
    using FlagsT = uint32_t;

    using TransformationParamT::TransformationParamT;

    FlagsT GetFlags() const;
    void SetFlags(FlagsT value);
    double GetRotationOriginalX() const;
    void SetRotationOriginalX(double value);
    double GetRotationOriginalY() const;
    void SetRotationOriginalY(double value);
    double GetShiftdX() const;
    void SetShiftdX(double value);
    double GetShiftdY() const;
    void SetShiftdY(double value);
    double GetRotation() const;
    void SetRotation(double value);
    double GetScale() const;
    void SetScale(double value);
    TransformationModelKindT GetModelKind() const;
    void SetModelKind(TransformationModelKindT value);
};

// Defaults are all zero, not the identity.
class Affine2dTrfParamC : public TransformationParamT<Affine2dTrfParamC, Affine2dTrfParamImplC> {
public:
    using TransformationParamT::TransformationParamT;

    // X0 and Y0 are subtracted from the input before the coefficients are applied, and the
    // backward direction adds them again.
    double GetX0() const;
    void SetX0(double value);
    double GetY0() const;
    void SetY0(double value);
    // A0 and B0 are the output at the point (X0, Y0). With A1 = B2 = 1 and the other values zero
    // the transformation is the identity.
    double GetA0() const;
    void SetA0(double value);
    double GetA1() const;
    void SetA1(double value);
    double GetA2() const;
    void SetA2(double value);
    double GetB0() const;
    void SetB0(double value);
    double GetB1() const;
    void SetB1(double value);
    double GetB2() const;
    void SetB2(double value);
};

// Adds a tilted plane to the height: ParA * (x - X0) + ParB * (y - Y0) + ParC. With ParA = 0.001,
// ParC = 0.5 and a point 100 units from X0 along the first axis, the height grows by 0.1 + 0.5 =
// 0.6.
class Approx1dTrfParamC : public TransformationParamT<Approx1dTrfParamC, Approx1dTrfParamImplC> {
public:
    // Fixed parameters: 1 ParA, 2 ParB, 4 ParC.
    using FlagsT = uint32_t;

    using TransformationParamT::TransformationParamT;

    FlagsT GetFlags() const;
    void SetFlags(FlagsT value);
    HeightKindT GetHeightKind() const;
    void SetHeightKind(HeightKindT value);
    double GetX0() const;
    void SetX0(double value);
    double GetY0() const;
    void SetY0(double value);
    double GetParA() const;
    void SetParA(double value);
    double GetParB() const;
    void SetParB(double value);
    double GetParC() const;
    void SetParC(double value);
};

class Hybrid3dTrfParamC : public TransformationParamT<Hybrid3dTrfParamC, Hybrid3dTrfParamImplC> {
public:
    using TransformationParamT::TransformationParamT;

    // Deep copies in and out.
    void SetLocationTransformation(const TransformationC& transformation);
    // Changes made to the returned object do not reach these parameters until it is handed back
    // through the setter.
    TransformationC GetLocationTransformation() const;
    void SetHeightTransformation(const TransformationC& transformation);
    TransformationC GetHeightTransformation() const;
    HeightKindT GetHeightKind() const;
    void SetHeightKind(HeightKindT value);
};

// Combines an affine step on local horizon coordinates with a correction interpolated from control
// points. The control point data is not kept here; the transformer receives it separately.
class AffineCol3dTrfParamC : public TransformationParamT<AffineCol3dTrfParamC, AffineCol3dTrfParamImplC> {
public:
    using TransformationParamT::TransformationParamT;

    HeightKindT GetHeightKind() const;
    void SetHeightKind(HeightKindT value);
    double GetX0() const;
    void SetX0(double value);
    double GetY0() const;
    void SetY0(double value);
    double GetZ0() const;
    void SetZ0(double value);
    // The coefficients form the first two columns of a 3x3 matrix. Its third column is fixed:
    // height does not affect the plane coordinates and enters the output height with factor 1.
    double GetA11() const;
    void SetA11(double value);
    double GetA12() const;
    void SetA12(double value);
    double GetA21() const;
    void SetA21(double value);
    double GetA22() const;
    void SetA22(double value);
    double GetA31() const;
    void SetA31(double value);
    double GetA32() const;
    void SetA32(double value);
    double GetPhi0() const;
    void SetPhi0(double value);
    double GetLambda0() const;
    void SetLambda0(double value);
    // SigXY and SigH enter the correction squared, so their sign has no effect.
    double GetSigXY() const;
    void SetSigXY(double value);
    double GetSigH() const;
    void SetSigH(double value);
    // Distance at which a control point's influence has dropped to exp(-1), about 0.37. It is used
    // as a divisor and must not be zero.
    double GetCharDist() const;
    void SetCharDist(double value);
    // Must equal the observation count of the collocation parameters given to the transformer,
    // otherwise applying the transformation throws. The implementation object holds it in 32 bits.
    unsigned long GetNumberObservations() const;
    void SetNumberObservations(unsigned long value);
    // The transformer takes the split between position and height observations from the
    // collocation parameters, not from this value.
    unsigned long GetNumberPosObservations() const;
    void SetNumberPosObservations(unsigned long value);
};

} // namespace CVT
