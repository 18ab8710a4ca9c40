/*
 * Gives the projection parameter handles their behaviour: a handle keeps no values of its own, and
 * its getters and setters work on the implementation object behind it. Construction, copying,
 * assignment and cloning are written once in a template and instantiated here for each concrete
 * kind. Copying or cloning makes a second implementation object, while assignment writes into the
 * existing one. The accessors come from field macros, except the angle choices, which need a cast
 * between enum and integer.
 */
#include "CVT_ProjectionParam.h"

#include "CVT_FieldAccessor.h"
#include "CVT_ProjectionParamImpl.h"

namespace CVT {

ProjectionParamImplC::~ProjectionParamImplC() = default;

ProjectionParamC::ProjectionParamC() = default;

ProjectionParamC::ProjectionParamC(API::ImplObjectC* impl) : BaseC(impl)
{
}

ProjectionParamC::ProjectionParamC(const ProjectionParamC& other) : BaseC(other)
{
}

ProjectionParamC::~ProjectionParamC() = default;

// Yields null when the handle has no implementation object or holds one that is not a projection
// parameter.
ProjectionParamImplC* ProjectionParamC::GetImpl() const
{
    return dynamic_cast<ProjectionParamImplC*>(BaseC::GetImpl());
}

template <class Handle, class Impl>
ProjectionParamT<Handle, Impl>::ProjectionParamT() : ProjectionParamC(new Impl())
{
}

// Takes the object as it is. If its type is not Impl, the typed GetImpl of this handle returns
// null.
template <class Handle, class Impl>
ProjectionParamT<Handle, Impl>::ProjectionParamT(API::ImplObjectC* impl) : ProjectionParamC(impl)
{
}

// The base copy brings no implementation object, so one is installed here: a copy of the other's
// fields, or a default one when the other has none. The two handles therefore never share fields.
template <class Handle, class Impl>
ProjectionParamT<Handle, Impl>::ProjectionParamT(const ProjectionParamT& other) : ProjectionParamC(other)
{
    const Impl* value = other.GetImpl();
    SetImplObject(value != nullptr ? new Impl(*value) : new Impl());
}

// Assigns field by field into the object this handle already holds, so a pointer obtained earlier
// from GetImpl stays valid and sees the new values. Both handles need an implementation object.
template <class Handle, class Impl>
ProjectionParamT<Handle, Impl>& ProjectionParamT<Handle, Impl>::operator=(const ProjectionParamT& other)
{
    if (this != &other) {
        *GetImpl() = *other.GetImpl();
    }
    return *this;
}

template <class Handle, class Impl>
ProjectionParamT<Handle, Impl>::~ProjectionParamT() = default;

template <class Handle, class Impl>
Impl* ProjectionParamT<Handle, Impl>::GetImpl() const
{
    // The qualified call goes straight to the untyped object, so there is one cast to Impl rather
    // than a cast to the common base first.
    return dynamic_cast<Impl*>(BaseC::GetImpl());
}

template <class Handle, class Impl>
ProjectionParamC* ProjectionParamT<Handle, Impl>::Clone() const
{
    // The virtual clone copies the implementation object; the copy then supplies the handle that
    // is returned, so no handle is constructed directly here.
    ProjectionParamImplC* copy = GetImpl()->clone();
    return static_cast<ProjectionParamC*>(copy->GetApiBase());
}

// The template bodies exist only in this file, so a new kind needs its own line here or its users
// fail to link. Each line also needs the complete Impl class.
template class ProjectionParamT<UndefinedPrjParamC, UndefinedPrjParamImplC>;
template class ProjectionParamT<TransverseMercatorPrjParamC, TransverseMercatorPrjParamImplC>;
template class ProjectionParamT<UtmPrjParamC, UtmPrjParamImplC>;
template class ProjectionParamT<LambertPrjParamC, LambertPrjParamImplC>;
template class ProjectionParamT<CustomizedPrjParamC, CustomizedPrjParamImplC>;
template class ProjectionParamT<ObliqueMercatorPrjParamC, ObliqueMercatorPrjParamImplC>;
template class ProjectionParamT<CassiniSoldnerPrjParamC, CassiniSoldnerPrjParamImplC>;
template class ProjectionParamT<MercatorPrjParamC, MercatorPrjParamImplC>;
template class ProjectionParamT<Lambert2PrjParamC, Lambert2PrjParamImplC>;
template class ProjectionParamT<PolarStereographicPrjParamC, PolarStereographicPrjParamImplC>;
template class ProjectionParamT<RectifiedSkewedOrthoPrjParamC, RectifiedSkewedOrthoPrjParamImplC>;
template class ProjectionParamT<DoubleStereographicPrjParamC, DoubleStereographicPrjParamImplC>;

CustomizedPrjParamC::CustomizedPrjParamC(CustomizedPrjKindT kind) : ProjectionParamT(new CustomizedPrjParamImplC(kind))
{
}

// Accessors for the four fields of GridOriginFieldsT. The last argument of CVT_FIELD is the field
// name in the implementation object, so renaming a field there means changing it here. Mercator
// has no phi0 and lists its fields singly.
#define CVT_PRJ_ORIGIN_FIELDS(Class)                    \
    CVT_FIELD(Class, FalseE, double, falseE)       \
    CVT_FIELD(Class, FalseN, double, falseN)       \
    CVT_FIELD(Class, Phi0, double, phi0)           \
    CVT_FIELD(Class, Lambda0, double, lambda0)

CVT_PRJ_ORIGIN_FIELDS(TransverseMercatorPrjParamC)
CVT_FIELD(TransverseMercatorPrjParamC, Scale0, double, scale0)
CVT_FIELD(TransverseMercatorPrjParamC, ZoneWidth, double, zoneWidth)

CVT_FIELD(UtmPrjParamC, ZoneNumber, uint16_t, zoneNumber)
CVT_FIELD(UtmPrjParamC, Hemisphere, UtmPrjParamC::HemisphereT, hemisphere)

CVT_PRJ_ORIGIN_FIELDS(LambertPrjParamC)
CVT_FIELD(LambertPrjParamC, Phi, double, phi)
CVT_FIELD(LambertPrjParamC, Scale, double, scale)

CVT_FIELD(CustomizedPrjParamC, CustPrjKind, CustomizedPrjParamC::CustomizedPrjKindT, custPrjKind)

CVT_PRJ_ORIGIN_FIELDS(ObliqueMercatorPrjParamC)
CVT_FIELD(ObliqueMercatorPrjParamC, Angle, double, angle)
CVT_FIELD(ObliqueMercatorPrjParamC, Scale, double, scale)

ObliqueMercatorPrjParamC::AngleChoiceT ObliqueMercatorPrjParamC::GetAngleChoice() const
{
    // The field is a plain int32_t because two kinds with different enums share it. The cast
    // checks nothing, so a stored 7 comes back as 7.
    return static_cast<AngleChoiceT>(GetImpl()->angleChoice);
}

void ObliqueMercatorPrjParamC::SetAngleChoice(AngleChoiceT value)
{
    GetImpl()->angleChoice = value;
}

CVT_PRJ_ORIGIN_FIELDS(CassiniSoldnerPrjParamC)

CVT_FIELD(MercatorPrjParamC, FalseE, double, falseE)
CVT_FIELD(MercatorPrjParamC, FalseN, double, falseN)
CVT_FIELD(MercatorPrjParamC, Lambda0, double, lambda0)

CVT_PRJ_ORIGIN_FIELDS(Lambert2PrjParamC)
CVT_FIELD(Lambert2PrjParamC, Phi1, double, phi1)
CVT_FIELD(Lambert2PrjParamC, Phi2, double, phi2)

CVT_PRJ_ORIGIN_FIELDS(PolarStereographicPrjParamC)
CVT_FIELD(PolarStereographicPrjParamC, Scale, double, scale)

CVT_PRJ_ORIGIN_FIELDS(RectifiedSkewedOrthoPrjParamC)
CVT_FIELD(RectifiedSkewedOrthoPrjParamC, Angle, double, angle)
CVT_FIELD(RectifiedSkewedOrthoPrjParamC, Scale, double, scale)
CVT_FIELD(RectifiedSkewedOrthoPrjParamC, Rectify, bool, rectify)

RectifiedSkewedOrthoPrjParamC::AngleChoiceT RectifiedSkewedOrthoPrjParamC::GetAngleChoice() const
{
    return static_cast<AngleChoiceT>(GetImpl()->angleChoice);
}

void RectifiedSkewedOrthoPrjParamC::SetAngleChoice(AngleChoiceT value)
{
    GetImpl()->angleChoice = value;
}

CVT_PRJ_ORIGIN_FIELDS(DoubleStereographicPrjParamC)
CVT_FIELD(DoubleStereographicPrjParamC, Scale, double, scale)

#undef CVT_PRJ_ORIGIN_FIELDS

} // namespace CVT
