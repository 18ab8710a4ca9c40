#pragma once
// The parameter blocks of map projections, one class per projection kind.
// The kind numbers are stored with every projection and must not change.
#include "ODB/Odb_Ool/ODM_ParamBlock.h"

#include <cstdint>

namespace ODM {

enum ProjectionKindT : int32_t {
    PRJ_Undefined = 0,
    PRJ_TransverseMercator = 1,
    PRJ_Utm = 2,
    PRJ_Lambert = 3,
    PRJ_Customized = 4,
    PRJ_ObliqueMercator = 5,
    PRJ_CassiniSoldner = 6,
    PRJ_Mercator = 7,
    PRJ_Lambert2 = 8,
    PRJ_PolarStereographic = 9,
    PRJ_RectifiedSkewedOrtho = 10,
    PRJ_DoubleStereographic = 11,
};

class ProjectionParamC : public ParamRootT<ProjectionParamC, ProjectionKindT> {
public:
    ProjectionKindT getProjectionKind() const { return kind(); }

    // The bound handle, else a new one of the kind's handle class, owned by
    // the block (made with the public handles).
    API::BaseC* GetApiBase() const override;

protected:
    using ParamRootT::ParamRootT;
};

// The false origin and the natural origin most kinds begin with.
class PrjOriginFieldsC {
    ODM_PARAM_FIELD(double, FalseE, 0.0)
    ODM_PARAM_FIELD(double, FalseN, 0.0)
    ODM_PARAM_FIELD(double, Phi0, 0.0)
    ODM_PARAM_FIELD(double, Lambda0, 0.0)
};

// The skew of the oblique kinds. The values of the blocks' enumerations are
// stored as given; the layer gives them no meaning.
class PrjSkewFieldsC {
public:
    enum AngleChoiceT : int32_t {};

    ODM_PARAM_FIELD(double, Angle, 0.0)
    ODM_PARAM_FIELD(double, Scale, 0.0)
    ODM_PARAM_FIELD(AngleChoiceT, AngleChoice, AngleChoiceT{0})
};

class UndefinedPrjParamC : public ParamBlockT<UndefinedPrjParamC, ProjectionParamC, PRJ_Undefined> {};

class TransverseMercatorPrjParamC
    : public ParamBlockT<TransverseMercatorPrjParamC, ProjectionParamC, PRJ_TransverseMercator, PrjOriginFieldsC> {
    ODM_PARAM_FIELD(double, Scale0, 0.0)
    ODM_PARAM_FIELD(double, ZoneWidth, 0.0)
};

class UtmPrjParamC : public ParamBlockT<UtmPrjParamC, ProjectionParamC, PRJ_Utm> {
public:
    enum HemisphereT : int32_t {};

    ODM_PARAM_FIELD(uint16_t, ZoneNumber, 0)
    ODM_PARAM_FIELD(HemisphereT, Hemisphere, HemisphereT{0})
};

class LambertPrjParamC : public ParamBlockT<LambertPrjParamC, ProjectionParamC, PRJ_Lambert, PrjOriginFieldsC> {
    ODM_PARAM_FIELD(double, Phi, 0.0)
    ODM_PARAM_FIELD(double, Scale, 0.0)
};

class CustomizedPrjParamC : public ParamBlockT<CustomizedPrjParamC, ProjectionParamC, PRJ_Customized> {
public:
    enum CustomizedPrjKindT : int32_t {};

    explicit CustomizedPrjParamC(CustomizedPrjKindT customizedKind) : m_CustPrjKind(customizedKind) {}

    ODM_PARAM_FIELD(CustomizedPrjKindT, CustPrjKind, CustomizedPrjKindT{0})
};

class ObliqueMercatorPrjParamC : public ParamBlockT<ObliqueMercatorPrjParamC, ProjectionParamC, PRJ_ObliqueMercator,
                                                    PrjOriginFieldsC, PrjSkewFieldsC> {};

class CassiniSoldnerPrjParamC
    : public ParamBlockT<CassiniSoldnerPrjParamC, ProjectionParamC, PRJ_CassiniSoldner, PrjOriginFieldsC> {};

class MercatorPrjParamC : public ParamBlockT<MercatorPrjParamC, ProjectionParamC, PRJ_Mercator> {
    ODM_PARAM_FIELD(double, FalseE, 0.0)
    ODM_PARAM_FIELD(double, FalseN, 0.0)
    ODM_PARAM_FIELD(double, Lambda0, 0.0)
};

class Lambert2PrjParamC : public ParamBlockT<Lambert2PrjParamC, ProjectionParamC, PRJ_Lambert2, PrjOriginFieldsC> {
    ODM_PARAM_FIELD(double, Phi1, 0.0)
    ODM_PARAM_FIELD(double, Phi2, 0.0)
};

class PolarStereographicPrjParamC
    : public ParamBlockT<PolarStereographicPrjParamC, ProjectionParamC, PRJ_PolarStereographic, PrjOriginFieldsC> {
    ODM_PARAM_FIELD(double, Scale, 0.0)
};

class RectifiedSkewedOrthoPrjParamC : public ParamBlockT<RectifiedSkewedOrthoPrjParamC, ProjectionParamC,
                                                         PRJ_RectifiedSkewedOrtho, PrjOriginFieldsC, PrjSkewFieldsC> {
    ODM_PARAM_FIELD(bool, Rectify, true)
};

class DoubleStereographicPrjParamC
    : public ParamBlockT<DoubleStereographicPrjParamC, ProjectionParamC, PRJ_DoubleStereographic, PrjOriginFieldsC> {
    ODM_PARAM_FIELD(double, Scale, 0.0)
};

}  // namespace ODM
