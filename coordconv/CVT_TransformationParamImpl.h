/*
 * Holds the actual numbers behind the parameter handles, with one plain class per transformation
 * kind. The base stores the kind tag that the transformer tests before casting, and the template
 * below supplies the tag, the handle lookup and the clone, so that a concrete class consists of
 * its fields and their defaults.
 */
#pragma once
// Implementation objects of the transformation parameter kinds. The fields
// are public: the handles forward to them and the transformer reads them.

#include "CVT_TransformationImpl.h"
#include "CVT_TransformationParam.h"

namespace CVT {

class TransformationParamImplC : public API::ImplObjectC {
public:
    ~TransformationParamImplC() override;

    // Code that downcasts by this value depends on it matching the dynamic type, which is why it
    // can be set only in the constructor.
    TransformationKindT GetKind() const { return m_kind; }
    // A new implementation object of the same kind, copied from this one.
    virtual TransformationParamImplC* clone() const = 0;

protected:
    explicit TransformationParamImplC(TransformationKindT kind) : m_kind(kind) {}
    // Copying takes the kind along, while assignment leaves it alone. The implicit assignment of a
    // concrete class therefore copies its fields and nothing else.
    TransformationParamImplC(const TransformationParamImplC& other) = default;
    // The kind is fixed at construction.
    TransformationParamImplC& operator=(const TransformationParamImplC&) { return *this; }

private:
    TransformationKindT m_kind;
};

// Self is the class deriving from this template. Naming another class there would make the cast in
// clone invalid, and Kind must be the value the transformer pairs with Self.
template <class Handle, class Self, TransformationKindT Kind>
class TransformationParamImplT : public TransformationParamImplC {
public:
    TransformationParamImplT() : TransformationParamImplC(Kind) {}

    API::BaseC* GetApiBase() const override { return lazyApiBase<Handle>(); }
    // Runs the copy constructor of Self, so a field added to a concrete class is cloned without
    // further code. The caller owns the result.
    TransformationParamImplC* clone() const override { return new Self(static_cast<const Self&>(*this)); }
};

class UndefinedTrfParamImplC
    : public TransformationParamImplT<UndefinedTrfParamC, UndefinedTrfParamImplC, TrfUndefined> {
};

class Helmert3dTrfParamImplC
    : public TransformationParamImplT<Helmert3dTrfParamC, Helmert3dTrfParamImplC, TrfHelmert3d> {
public:
    Helmert3dTrfParamC::FlagsT flags = 0;
    HeightKindT heightKind{1};
    double rotationOriginalX = 0.0;
    double rotationOriginalY = 0.0;
    double rotationOriginalZ = 0.0;
    double shiftdX = 0.0;
    double shiftdY = 0.0;
    double shiftdZ = 0.0;
    double rotationX = 0.0;
    double rotationY = 0.0;
    double rotationZ = 0.0;
    // Together with the zero shifts and rotations this makes a default object the identity; a zero
    // here would collapse points onto one position.
    double scale = 1.0;
    TransformationModelKindT modelKind = TrfModelAboutRotationOrigin;
};

class Helmert2dTrfParamImplC
    : public TransformationParamImplT<Helmert2dTrfParamC, Helmert2dTrfParamImplC, TrfHelmert2d> {
public:
    Helmert2dTrfParamC::FlagsT flags = 0;
    double rotationOriginalX = 0.0;
    double rotationOriginalY = 0.0;
    double shiftdX = 0.0;
    double shiftdY = 0.0;
    double rotation = 0.0;
    double scale = 1.0;
    TransformationModelKindT modelKind = TrfModelAboutRotationOrigin;
};

class Affine2dTrfParamImplC
    : public TransformationParamImplT<Affine2dTrfParamC, Affine2dTrfParamImplC, TrfAffine2d> {
public:
    double x0 = 0.0;
    double y0 = 0.0;
    // The backward direction needs a1 * b2 - a2 * b1 to differ from zero, which these defaults do
    // not satisfy until coefficients are set.
    double a0 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double b0 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
};

class Approx1dTrfParamImplC
    : public TransformationParamImplT<Approx1dTrfParamC, Approx1dTrfParamImplC, TrfApprox1d> {
public:
    Approx1dTrfParamC::FlagsT flags = 0;
    HeightKindT heightKind{2};
    double x0 = 0.0;
    double y0 = 0.0;
    double parA = 0.0;
    double parB = 0.0;
    double parC = 0.0;
};

class Hybrid3dTrfParamImplC
    : public TransformationParamImplT<Hybrid3dTrfParamC, Hybrid3dTrfParamImplC, TrfHybrid3d> {
public:
    // Both parts are held by value, so copying a hybrid copies them too and the transformer may
    // point at them while the hybrid lives.
    TransformationImplC locationTransformation;
    TransformationImplC heightTransformation;
    HeightKindT heightKind{2};
};

class AffineCol3dTrfParamImplC
    : public TransformationParamImplT<AffineCol3dTrfParamC, AffineCol3dTrfParamImplC, TrfAffineCol3d> {
public:
    HeightKindT heightKind{2};
    double x0 = 0.0;
    double y0 = 0.0;
    double z0 = 0.0;
    double a11 = 0.0;
    double a12 = 0.0;
    double a21 = 0.0;
    double a22 = 0.0;
    double a31 = 0.0;
    // The fixed third matrix column has no field; the transformer fills in its height factor of 1.
    double a32 = 0.0;
    double phi0 = 0.0;
    double lambda0 = 0.0;
    double sigXY = 0.0;
    double sigH = 0.0;
    double charDist = 0.0;
    uint32_t numberObservations = 0;
    uint32_t numberPosObservations = 0;
};

} // namespace CVT
