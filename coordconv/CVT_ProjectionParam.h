/*
 * Declares the public handles through which callers describe a map projection. A common abstract
 * base lets code hold and clone a definition without knowing its kind, and a template adds the
 * typed access and copying that the concrete classes inherit. The implementation classes are only
 * declared here, so their layout stays out of this header. To read fields from a base pointer,
 * code finds the kind on the implementation object and then uses the matching concrete type.
 */
#pragma once
// Parameters of a map projection definition: one handle class per projection
// kind over an implementation object of the same kind. Nothing is validated
// when a field is set; each calculation checks the fields it uses.

#include "API_Base.h"

#include <cstdint>

namespace CVT {

// The kind is a fixed tag of each implementation class and is not settable through a handle. A new
// kind needs a value here, a handle, an implementation class and an explicit instantiation of
// ProjectionParamT.
enum ProjectionKindT : int32_t {
    PrjUndefined = 0,
    PrjTransverseMercator = 1,
    PrjUtm = 2,
    PrjLambert = 3,
    PrjCustomized = 4,
    PrjObliqueMercator = 5,
    PrjCassiniSoldner = 6,
    PrjMercator = 7,
    PrjLambert2 = 8,
    PrjPolarStereographic = 9,
    PrjRectifiedSkewedOrtho = 10,
    PrjDoubleStereographic = 11,
};

class ProjectionParamImplC;

// Abstract because of Clone, so a definition of unknown kind is passed by pointer or reference and
// duplicated with Clone.
class ProjectionParamC : public API::BaseC {
public:
    // Virtual, so a handle obtained from Clone can be deleted through this base type.
    ~ProjectionParamC() override;
    // A new handle over a deep copy; the caller owns it.
    virtual ProjectionParamC* Clone() const = 0;
    // Not virtual: the typed GetImpl in ProjectionParamT hides it. The static type of the handle
    // decides which one runs, but both start from the same implementation object.
    ProjectionParamImplC* GetImpl() const;

protected:
    ProjectionParamC();
    explicit ProjectionParamC(API::ImplObjectC* impl);
    // Creates no implementation object; the concrete kind installs one.
    ProjectionParamC(const ProjectionParamC& other);
};

// Construction, copy, downcast and clone shared by the concrete kinds.
template <class Handle, class Impl>
class ProjectionParamT : public ProjectionParamC {
public:
    using ImplT = Impl;

    // Starts with a new Impl whose fields have their default values, so the setters can be used at
    // once.
    ProjectionParamT();
    // Explicit, so a bare implementation pointer does not turn into a handle unnoticed.
    explicit ProjectionParamT(API::ImplObjectC* impl);
    // Deep copy: later changes to either handle leave the other one alone.
    ProjectionParamT(const ProjectionParamT& other);
    // Copies every field; the kind never changes.
    ProjectionParamT& operator=(const ProjectionParamT& other);
    ~ProjectionParamT() override;

    // Returns null if the object behind the handle is not an Impl.
    Impl* GetImpl() const;
    ProjectionParamC* Clone() const override;
};

// Forward declarations are enough, since the handles use these types only as template arguments
// and pointers. Code that reads the fields includes the implementation header.
class UndefinedPrjParamImplC;
class TransverseMercatorPrjParamImplC;
class UtmPrjParamImplC;
class LambertPrjParamImplC;
class CustomizedPrjParamImplC;
class ObliqueMercatorPrjParamImplC;
class CassiniSoldnerPrjParamImplC;
class MercatorPrjParamImplC;
class Lambert2PrjParamImplC;
class PolarStereographicPrjParamImplC;
class RectifiedSkewedOrthoPrjParamImplC;
class DoubleStereographicPrjParamImplC;

// Has no fields, so two undefined definitions compare equal by their kind alone.
class UndefinedPrjParamC : public ProjectionParamT<UndefinedPrjParamC, UndefinedPrjParamImplC> {
public:
    using ProjectionParamT::ProjectionParamT;
};

// Scale and zone width start at 0 in a new object, so a caller sets both along with the origin.
class TransverseMercatorPrjParamC
    : public ProjectionParamT<TransverseMercatorPrjParamC, TransverseMercatorPrjParamImplC> {
public:
    using ProjectionParamT::ProjectionParamT;

    double GetFalseE() const;
    void SetFalseE(double value);
    double GetFalseN() const;
    void SetFalseN(double value);
    double GetPhi0() const;
    void SetPhi0(double value);
    double GetLambda0() const;
    void SetLambda0(double value);
    double GetScale0() const;
    void SetScale0(double value);
    // Radians.
    double GetZoneWidth() const;
    void SetZoneWidth(double value);
};

// Only zone and hemisphere are stored; there are no fields for origin, false offsets or scale.
class UtmPrjParamC : public ProjectionParamT<UtmPrjParamC, UtmPrjParamImplC> {
public:
    // Northern is 0 and also the default, so a new object is northern until it is changed.
    enum HemisphereT : int32_t { Northern = 0, Southern = 1 };

    using ProjectionParamT::ProjectionParamT;

    // 1 to 60.
    uint16_t GetZoneNumber() const;
    // Stored unchecked. A new object holds 0, which lies outside the valid range and so marks a
    // zone not yet set.
    void SetZoneNumber(uint16_t value);
    // Any value but Northern means the southern hemisphere.
    HemisphereT GetHemisphere() const;
    void SetHemisphere(HemisphereT value);
};

// The variant with one standard parallel and a scale factor; Lambert2PrjParamC takes two latitudes
// and no scale instead.
class LambertPrjParamC : public ProjectionParamT<LambertPrjParamC, LambertPrjParamImplC> {
public:
    using ProjectionParamT::ProjectionParamT;

    double GetFalseE() const;
    void SetFalseE(double value);
    double GetFalseN() const;
    void SetFalseN(double value);
    double GetPhi0() const;
    void SetPhi0(double value);
    double GetLambda0() const;
    void SetLambda0(double value);
    // The standard parallel.
    double GetPhi() const;
    void SetPhi(double value);
    // Scale factor on the standard parallel.
    double GetScale() const;
    void SetScale(double value);
};

class CustomizedPrjParamC : public ProjectionParamT<CustomizedPrjParamC, CustomizedPrjParamImplC> {
public:
    // The numbers are not contiguous: 5 has no enumerator. A check for CustNone to
    // CustSjaellandEastPositive by range alone would let 5 through, so code must test the
    // individual values.
    enum CustomizedPrjKindT : int32_t {
        CustNone = 0,
        CustSwiss = 1,
        CustNewZealand = 2,
        CustMalaya = 3,
        CustHungary = 4,
        CustNetherlands = 6,
        CustFinland = 7,
        CustSwissLargeOffsets = 8,
        CustBornholm = 9,
        CustJylland = 10,
        CustSjaelland = 11,
        CustCzechSlovakia = 12,
        CustRomania = 13,
        CustBornholmEastPositive = 14,
        CustJyllandEastPositive = 15,
        CustSjaellandEastPositive = 16,
    };

    using ProjectionParamT::ProjectionParamT;
    // Declaring this constructor suppresses the implicit default one, and the using declaration
    // does not inherit a default constructor. A new handle of this type therefore has to name its
    // kind, or be given an implementation object or another handle to copy.
    explicit CustomizedPrjParamC(CustomizedPrjKindT kind);

    CustomizedPrjKindT GetCustPrjKind() const;
    void SetCustPrjKind(CustomizedPrjKindT value);
};

// The meaning of the angle depends on the angle choice, so the two belong together: changing the
// choice does not convert the stored angle.
class ObliqueMercatorPrjParamC : public ProjectionParamT<ObliqueMercatorPrjParamC, ObliqueMercatorPrjParamImplC> {
public:
    // AngleIsAzimuth: the angle is the azimuth of the central line at the
    // centre; any other value: the skew angle.
    enum AngleChoiceT : int32_t { AngleIsSkew = 0, AngleIsAzimuth = 1 };

    using ProjectionParamT::ProjectionParamT;

    double GetFalseE() const;
    void SetFalseE(double value);
    double GetFalseN() const;
    void SetFalseN(double value);
    double GetPhi0() const;
    void SetPhi0(double value);
    double GetLambda0() const;
    void SetLambda0(double value);
    double GetAngle() const;
    void SetAngle(double value);
    double GetScale() const;
    void SetScale(double value);
    AngleChoiceT GetAngleChoice() const;
    void SetAngleChoice(AngleChoiceT value);
};

// Uses the four origin fields alone and has no scale.
class CassiniSoldnerPrjParamC
    : public ProjectionParamT<CassiniSoldnerPrjParamC, CassiniSoldnerPrjParamImplC> {
public:
    using ProjectionParamT::ProjectionParamT;

    double GetFalseE() const;
    void SetFalseE(double value);
    double GetFalseN() const;
    void SetFalseN(double value);
    double GetPhi0() const;
    void SetPhi0(double value);
    double GetLambda0() const;
    void SetLambda0(double value);
};

// Has no latitude of origin, unlike the other kinds that carry false offsets.
class MercatorPrjParamC : public ProjectionParamT<MercatorPrjParamC, MercatorPrjParamImplC> {
public:
    using ProjectionParamT::ProjectionParamT;

    double GetFalseE() const;
    void SetFalseE(double value);
    double GetFalseN() const;
    void SetFalseN(double value);
    double GetLambda0() const;
    void SetLambda0(double value);
};

// phi1 and phi2 come in addition to the latitude of origin phi0. Nothing here orders them or keeps
// them apart.
class Lambert2PrjParamC : public ProjectionParamT<Lambert2PrjParamC, Lambert2PrjParamImplC> {
public:
    using ProjectionParamT::ProjectionParamT;

    double GetFalseE() const;
    void SetFalseE(double value);
    double GetFalseN() const;
    void SetFalseN(double value);
    double GetPhi0() const;
    void SetPhi0(double value);
    double GetLambda0() const;
    void SetLambda0(double value);
    double GetPhi1() const;
    void SetPhi1(double value);
    double GetPhi2() const;
    void SetPhi2(double value);
};

// Adds only a scale to the origin fields; it starts at 0 and has to be set.
class PolarStereographicPrjParamC
    : public ProjectionParamT<PolarStereographicPrjParamC, PolarStereographicPrjParamImplC> {
public:
    using ProjectionParamT::ProjectionParamT;

    double GetFalseE() const;
    void SetFalseE(double value);
    double GetFalseN() const;
    void SetFalseN(double value);
    double GetPhi0() const;
    void SetPhi0(double value);
    double GetLambda0() const;
    void SetLambda0(double value);
    double GetScale() const;
    void SetScale(double value);
};

class RectifiedSkewedOrthoPrjParamC
    : public ProjectionParamT<RectifiedSkewedOrthoPrjParamC, RectifiedSkewedOrthoPrjParamImplC> {
public:
    // A separate type from the enum in ObliqueMercatorPrjParamC, but with the same numbers,
    // because both are stored in the same integer field of SkewOrthoFieldsT. Keep the two in step.
    enum AngleChoiceT : int32_t { AngleIsSkew = 0, AngleIsAzimuth = 1 };

    using ProjectionParamT::ProjectionParamT;

    double GetFalseE() const;
    void SetFalseE(double value);
    double GetFalseN() const;
    void SetFalseN(double value);
    double GetPhi0() const;
    void SetPhi0(double value);
    double GetLambda0() const;
    void SetLambda0(double value);
    double GetAngle() const;
    void SetAngle(double value);
    double GetScale() const;
    void SetScale(double value);
    AngleChoiceT GetAngleChoice() const;
    void SetAngleChoice(AngleChoiceT value);
    // True: the skew coordinates are rotated back onto the grid.
    bool GetRectify() const;
    // A new object starts with true, so only a caller who wants the skew coordinates themselves
    // has to call this.
    void SetRectify(bool value);
};

// Carries the same set of fields as the polar stereographic kind; the kind tag is what tells the
// two definitions apart.
class DoubleStereographicPrjParamC
    : public ProjectionParamT<DoubleStereographicPrjParamC, DoubleStereographicPrjParamImplC> {
public:
    using ProjectionParamT::ProjectionParamT;

    double GetFalseE() const;
    void SetFalseE(double value);
    double GetFalseN() const;
    void SetFalseN(double value);
    double GetPhi0() const;
    void SetPhi0(double value);
    double GetLambda0() const;
    void SetLambda0(double value);
    double GetScale() const;
    void SetScale(double value);
};

} // namespace CVT
