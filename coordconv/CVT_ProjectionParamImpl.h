/*
 * Holds the actual values of a projection definition, one class per kind. A template in the middle
 * of the hierarchy supplies the kind tag, the handle, cloning and comparison, so a concrete class
 * adds only its fields and a defaulted equality. Code holding a base reference reads the kind
 * first and then casts to the matching class. Equality is built in layers: the base compares the
 * kind, and the derived classes add their fields.
 */
#pragma once
// Implementation objects of the projection parameter kinds. The fields are
// public: the handles forward to them and the calculations read them.

#include "CVT_ProjectionParam.h"

namespace CVT {

class ProjectionParamImplC : public API::ImplObjectC {
public:
    ~ProjectionParamImplC() override;

    ProjectionKindT GetKind() const { return m_kind; }
    // A new implementation object of the same kind, copied from this one.
    virtual ProjectionParamImplC* clone() const = 0;
    // Whether `other` is of the same kind with equal fields.
    virtual bool sameAs(const ProjectionParamImplC& other) const = 0;

    // Compares the kind only. It is the base step that the defaulted comparisons of the derived
    // classes call; two objects known only by base reference are compared in full with sameAs.
    bool operator==(const ProjectionParamImplC& other) const { return m_kind == other.m_kind; }

protected:
    explicit ProjectionParamImplC(ProjectionKindT kind) : m_kind(kind) {}
    // Unlike assignment, copy construction carries the kind over, which clone relies on.
    ProjectionParamImplC(const ProjectionParamImplC& other) = default;
    // The kind is fixed at construction.
    ProjectionParamImplC& operator=(const ProjectionParamImplC&) { return *this; }

private:
    ProjectionKindT m_kind;
};

// Self is the concrete class itself, so the template can copy and compare complete objects. Each
// Kind must belong to exactly one Self, because sameAs casts on the strength of the kind.
template <class Handle, class Self, ProjectionKindT Kind>
class ProjectionParamImplT : public ProjectionParamImplC {
public:
    ProjectionParamImplT() : ProjectionParamImplC(Kind) {}

    API::BaseC* GetApiBase() const override { return lazyApiBase<Handle>(); }
    // Copies as Self, so the fields of the concrete class are included and nothing is sliced off.
    ProjectionParamImplC* clone() const override { return new Self(static_cast<const Self&>(*this)); }
    bool sameAs(const ProjectionParamImplC& other) const override
    {
        // The kind is tested first, and only a match makes the cast of `other` valid. A UTM object
        // compared with a Lambert one returns false without reaching the cast.
        return other.GetKind() == Kind && static_cast<const Self&>(*this) == static_cast<const Self&>(other);
    }

    // There are no fields at this level, so this comes down to the comparison of kinds in the
    // base.
    bool operator==(const ProjectionParamImplT& other) const = default;
};

// Fields shared by most kinds: false origin, latitude of origin, central meridian.
struct GridOriginFieldsT {
    double falseE = 0.0;
    double falseN = 0.0;
    double phi0 = 0.0;
    double lambda0 = 0.0;

    // Exact comparison without tolerance: values differing in the last bit are unequal, and a NaN
    // makes an object unequal even to its own copy.
    bool operator==(const GridOriginFieldsT& other) const = default;
};

// Fields of the two Hotine oblique Mercator kinds; phi0 and lambda0 are the
// centre of the projection.
struct SkewOrthoFieldsT : GridOriginFieldsT {
    double angle = 0.0;
    // Starts at 0, not at a neutral 1, so it has to be set before use. The scale fields of the
    // other kinds start the same way.
    double scale = 0.0;
    // An integer, because each of the two kinds has its own AngleChoiceT; the handles cast on
    // reading.
    int32_t angleChoice = 0;

    bool operator==(const SkewOrthoFieldsT& other) const = default;
};

class UndefinedPrjParamImplC
    : public ProjectionParamImplT<UndefinedPrjParamC, UndefinedPrjParamImplC, PrjUndefined> {
public:
    bool operator==(const UndefinedPrjParamImplC& other) const = default;
};

// The origin fields are a second base class. The defaulted equality covers both bases and then the
// fields below, so a field added here is compared and cloned without further code.
class TransverseMercatorPrjParamImplC
    : public ProjectionParamImplT<TransverseMercatorPrjParamC, TransverseMercatorPrjParamImplC, PrjTransverseMercator>
    , public GridOriginFieldsT {
public:
    double scale0 = 0.0;
    double zoneWidth = 0.0;

    bool operator==(const TransverseMercatorPrjParamImplC& other) const = default;
};

class UtmPrjParamImplC : public ProjectionParamImplT<UtmPrjParamC, UtmPrjParamImplC, PrjUtm> {
public:
    // 0 is not a zone, so an object that was never filled in can be recognised.
    uint16_t zoneNumber = 0;
    UtmPrjParamC::HemisphereT hemisphere = UtmPrjParamC::Northern;

    bool operator==(const UtmPrjParamImplC& other) const = default;
};

class LambertPrjParamImplC
    : public ProjectionParamImplT<LambertPrjParamC, LambertPrjParamImplC, PrjLambert>
    , public GridOriginFieldsT {
public:
    double phi = 0.0;
    double scale = 0.0;

    bool operator==(const LambertPrjParamImplC& other) const = default;
};

class CustomizedPrjParamImplC
    : public ProjectionParamImplT<CustomizedPrjParamC, CustomizedPrjParamImplC, PrjCustomized> {
public:
    // Needed beside the constructor below, which would otherwise suppress it: the default
    // constructor of ProjectionParamT creates its Impl without arguments.
    CustomizedPrjParamImplC() = default;
    explicit CustomizedPrjParamImplC(CustomizedPrjParamC::CustomizedPrjKindT kind) : custPrjKind(kind) {}

    CustomizedPrjParamC::CustomizedPrjKindT custPrjKind = CustomizedPrjParamC::CustNone;

    bool operator==(const CustomizedPrjParamImplC& other) const = default;
};

class ObliqueMercatorPrjParamImplC
    : public ProjectionParamImplT<ObliqueMercatorPrjParamC, ObliqueMercatorPrjParamImplC, PrjObliqueMercator>
    , public SkewOrthoFieldsT {
public:
    bool operator==(const ObliqueMercatorPrjParamImplC& other) const = default;
};

class CassiniSoldnerPrjParamImplC
    : public ProjectionParamImplT<CassiniSoldnerPrjParamC, CassiniSoldnerPrjParamImplC, PrjCassiniSoldner>
    , public GridOriginFieldsT {
public:
    bool operator==(const CassiniSoldnerPrjParamImplC& other) const = default;
};

// Lists its fields itself instead of taking GridOriginFieldsT, which would bring in a phi0 this
// kind does not have.
class MercatorPrjParamImplC : public ProjectionParamImplT<MercatorPrjParamC, MercatorPrjParamImplC, PrjMercator> {
public:
    double falseE = 0.0;
    double falseN = 0.0;
    double lambda0 = 0.0;

    bool operator==(const MercatorPrjParamImplC& other) const = default;
};

class Lambert2PrjParamImplC
    : public ProjectionParamImplT<Lambert2PrjParamC, Lambert2PrjParamImplC, PrjLambert2>
    , public GridOriginFieldsT {
public:
    double phi1 = 0.0;
    double phi2 = 0.0;

    bool operator==(const Lambert2PrjParamImplC& other) const = default;
};

class PolarStereographicPrjParamImplC
    : public ProjectionParamImplT<PolarStereographicPrjParamC, PolarStereographicPrjParamImplC, PrjPolarStereographic>
    , public GridOriginFieldsT {
public:
    double scale = 0.0;

    bool operator==(const PolarStereographicPrjParamImplC& other) const = default;
};

class RectifiedSkewedOrthoPrjParamImplC
    : public ProjectionParamImplT<RectifiedSkewedOrthoPrjParamC, RectifiedSkewedOrthoPrjParamImplC, PrjRectifiedSkewedOrtho>
    , public SkewOrthoFieldsT {
public:
    // The one flag that starts as true.
    bool rectify = true;

    bool operator==(const RectifiedSkewedOrthoPrjParamImplC& other) const = default;
};

class DoubleStereographicPrjParamImplC
    : public ProjectionParamImplT<DoubleStereographicPrjParamC, DoubleStereographicPrjParamImplC, PrjDoubleStereographic>
    , public GridOriginFieldsT {
public:
    double scale = 0.0;

    bool operator==(const DoubleStereographicPrjParamImplC& other) const = default;
};

} // namespace CVT
