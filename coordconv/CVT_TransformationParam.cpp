/*
 * Implements the handles for the seven kinds of transformation parameters. One template supplies
 * construction, deep copying, assignment and cloning for each pairing of handle and implementation
 * class, and is instantiated here for every kind. A handle stores only the general implementation
 * pointer and recovers the concrete type by dynamic_cast whenever its fields are needed. Plain
 * fields get their accessors from CVT_FIELD lines, while the hybrid kind has handwritten ones
 * because it holds two complete transformations that are copied in and out.
 */
#include "CVT_TransformationParam.h"

#include "CVT_FieldAccessor.h"
#include "CVT_TransformationParamImpl.h"

namespace CVT {

TransformationParamImplC::~TransformationParamImplC() = default;

TransformationParamC::TransformationParamC(API::ImplObjectC* impl) : BaseC(impl)
{
}

TransformationParamC::TransformationParamC(const TransformationParamC& other) : BaseC(other)
{
}

TransformationParamC::~TransformationParamC() = default;

TransformationParamImplC* TransformationParamC::GetImpl() const
{
    // The qualified call reaches the untyped pointer in the base; a plain GetImpl() would name
    // this function again. The result is null when the object held is not a parameter
    // implementation.
    return dynamic_cast<TransformationParamImplC*>(BaseC::GetImpl());
}

template <class Handle, class Impl>
TransformationParamT<Handle, Impl>::TransformationParamT() : TransformationParamC(new Impl())
{
}

// Takes the object as given without testing its type. If it is not an Impl, the typed GetImpl() of
// this handle returns null.
template <class Handle, class Impl>
TransformationParamT<Handle, Impl>::TransformationParamT(API::ImplObjectC* impl) : TransformationParamC(impl)
{
}

template <class Handle, class Impl>
TransformationParamT<Handle, Impl>::TransformationParamT(const TransformationParamT& other)
    : TransformationParamC(other)
{
    // Gives the new handle its own Impl, so later changes to either handle do not reach the other.
    // When the source yields no object of this type, a default-constructed Impl is installed
    // instead, and the copy still has one.
    const Impl* value = other.GetImpl();
    SetImplObject(value != nullptr ? new Impl(*value) : new Impl());
}

// Assigns the values into the Impl already held, unlike the copy constructor, which installs a new
// one. Both handles must therefore hold an object of this kind before the assignment.
template <class Handle, class Impl>
TransformationParamT<Handle, Impl>& TransformationParamT<Handle, Impl>::operator=(const TransformationParamT& other)
{
    if (this != &other) {
        *GetImpl() = *other.GetImpl();
    }
    return *this;
}

template <class Handle, class Impl>
TransformationParamT<Handle, Impl>::~TransformationParamT() = default;

template <class Handle, class Impl>
Impl* TransformationParamT<Handle, Impl>::GetImpl() const
{
    return dynamic_cast<Impl*>(BaseC::GetImpl());
}

// Copies the implementation first and then asks that copy for its handle, so the returned handle
// belongs to the new object and not to this one. The static_cast relies on GetApiBase() of a
// parameter implementation returning a TransformationParamC.
template <class Handle, class Impl>
TransformationParamC* TransformationParamT<Handle, Impl>::Clone() const
{
    TransformationParamImplC* copy = GetImpl()->clone();
    return static_cast<TransformationParamC*>(copy->GetApiBase());
}

// The template's members are defined in this unit, so other units can link only against the kinds
// listed here. A new parameter kind needs its own line.
template class TransformationParamT<UndefinedTrfParamC, UndefinedTrfParamImplC>;
template class TransformationParamT<Helmert3dTrfParamC, Helmert3dTrfParamImplC>;
template class TransformationParamT<Helmert2dTrfParamC, Helmert2dTrfParamImplC>;
template class TransformationParamT<Affine2dTrfParamC, Affine2dTrfParamImplC>;
template class TransformationParamT<Approx1dTrfParamC, Approx1dTrfParamImplC>;
template class TransformationParamT<Hybrid3dTrfParamC, Hybrid3dTrfParamImplC>;
template class TransformationParamT<AffineCol3dTrfParamC, AffineCol3dTrfParamImplC>;

// Each line gives the handle class, the property name, the value type and the Impl member behind
// it. The type has to agree with the accessor declarations in the handle class.
CVT_FIELD(Helmert3dTrfParamC, Flags, Helmert3dTrfParamC::FlagsT, flags)
CVT_FIELD(Helmert3dTrfParamC, HeightKind, HeightKindT, heightKind)
CVT_FIELD(Helmert3dTrfParamC, RotationOriginalX, double, rotationOriginalX)
CVT_FIELD(Helmert3dTrfParamC, RotationOriginalY, double, rotationOriginalY)
CVT_FIELD(Helmert3dTrfParamC, RotationOriginalZ, double, rotationOriginalZ)
CVT_FIELD(Helmert3dTrfParamC, ShiftdX, double, shiftdX)
CVT_FIELD(Helmert3dTrfParamC, ShiftdY, double, shiftdY)
CVT_FIELD(Helmert3dTrfParamC, ShiftdZ, double, shiftdZ)
CVT_FIELD(Helmert3dTrfParamC, RotationX, double, rotationX)
CVT_FIELD(Helmert3dTrfParamC, RotationY, double, rotationY)
CVT_FIELD(Helmert3dTrfParamC, RotationZ, double, rotationZ)
CVT_FIELD(Helmert3dTrfParamC, Scale, double, scale)
CVT_FIELD(Helmert3dTrfParamC, ModelKind, TransformationModelKindT, modelKind)

CVT_FIELD(Helmert2dTrfParamC, Flags, Helmert2dTrfParamC::FlagsT, flags)
CVT_FIELD(Helmert2dTrfParamC, RotationOriginalX, double, rotationOriginalX)
CVT_FIELD(Helmert2dTrfParamC, RotationOriginalY, double, rotationOriginalY)
CVT_FIELD(Helmert2dTrfParamC, ShiftdX, double, shiftdX)
CVT_FIELD(Helmert2dTrfParamC, ShiftdY, double, shiftdY)
CVT_FIELD(Helmert2dTrfParamC, Rotation, double, rotation)
CVT_FIELD(Helmert2dTrfParamC, Scale, double, scale)
CVT_FIELD(Helmert2dTrfParamC, ModelKind, TransformationModelKindT, modelKind)

CVT_FIELD(Affine2dTrfParamC, X0, double, x0)
CVT_FIELD(Affine2dTrfParamC, Y0, double, y0)
CVT_FIELD(Affine2dTrfParamC, A0, double, a0)
CVT_FIELD(Affine2dTrfParamC, A1, double, a1)
CVT_FIELD(Affine2dTrfParamC, A2, double, a2)
CVT_FIELD(Affine2dTrfParamC, B0, double, b0)
CVT_FIELD(Affine2dTrfParamC, B1, double, b1)
CVT_FIELD(Affine2dTrfParamC, B2, double, b2)

CVT_FIELD(Approx1dTrfParamC, Flags, Approx1dTrfParamC::FlagsT, flags)
CVT_FIELD(Approx1dTrfParamC, HeightKind, HeightKindT, heightKind)
CVT_FIELD(Approx1dTrfParamC, X0, double, x0)
CVT_FIELD(Approx1dTrfParamC, Y0, double, y0)
CVT_FIELD(Approx1dTrfParamC, ParA, double, parA)
CVT_FIELD(Approx1dTrfParamC, ParB, double, parB)
CVT_FIELD(Approx1dTrfParamC, ParC, double, parC)

CVT_FIELD(Hybrid3dTrfParamC, HeightKind, HeightKindT, heightKind)

void Hybrid3dTrfParamC::SetLocationTransformation(const TransformationC& transformation)
{
    // Runs the deep assignment of TransformationImplC: name, cloned parameters and pairs are all
    // copied, so later changes to the caller's transformation do not affect this one. Any
    // parameter kind is accepted, including Undefined.
    GetImpl()->locationTransformation = *transformation.GetImpl();
}

TransformationC Hybrid3dTrfParamC::GetLocationTransformation() const
{
    // Returns a detached copy. To change one part of the stored transformation, get it, edit the
    // copy and pass it back to SetLocationTransformation.
    return TransformationC(new TransformationImplC(GetImpl()->locationTransformation));
}

void Hybrid3dTrfParamC::SetHeightTransformation(const TransformationC& transformation)
{
    // Independent of the location part: setting one leaves the other as it was.
    GetImpl()->heightTransformation = *transformation.GetImpl();
}

TransformationC Hybrid3dTrfParamC::GetHeightTransformation() const
{
    return TransformationC(new TransformationImplC(GetImpl()->heightTransformation));
}

// The coefficients A11 to A32 form three rows of two columns; there is no accessor for a third
// column here. The two observation counts are integers, unlike the coefficients.
CVT_FIELD(AffineCol3dTrfParamC, HeightKind, HeightKindT, heightKind)
CVT_FIELD(AffineCol3dTrfParamC, X0, double, x0)
CVT_FIELD(AffineCol3dTrfParamC, Y0, double, y0)
CVT_FIELD(AffineCol3dTrfParamC, Z0, double, z0)
CVT_FIELD(AffineCol3dTrfParamC, A11, double, a11)
CVT_FIELD(AffineCol3dTrfParamC, A12, double, a12)
CVT_FIELD(AffineCol3dTrfParamC, A21, double, a21)
CVT_FIELD(AffineCol3dTrfParamC, A22, double, a22)
CVT_FIELD(AffineCol3dTrfParamC, A31, double, a31)
CVT_FIELD(AffineCol3dTrfParamC, A32, double, a32)
CVT_FIELD(AffineCol3dTrfParamC, Phi0, double, phi0)
CVT_FIELD(AffineCol3dTrfParamC, Lambda0, double, lambda0)
CVT_FIELD(AffineCol3dTrfParamC, SigXY, double, sigXY)
CVT_FIELD(AffineCol3dTrfParamC, SigH, double, sigH)
CVT_FIELD(AffineCol3dTrfParamC, CharDist, double, charDist)
CVT_FIELD(AffineCol3dTrfParamC, NumberObservations, unsigned long, numberObservations)
CVT_FIELD(AffineCol3dTrfParamC, NumberPosObservations, unsigned long, numberPosObservations)

} // namespace CVT
