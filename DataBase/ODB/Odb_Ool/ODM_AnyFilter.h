#pragma once
// The root of every filter: the filter type number and whether the filter
// is a list. Filters are parameter holders first: the storage's class
// mapper reads a filter's parameters and turns the types it knows into
// record-layer filters; what it cannot translate stays in the object layer
// as the rest filter and is tested object by object (meets_condition).
//
// GetApiBase stays that of API::ImplObjectC (the bound handle or null);
// typed single filters create their own handle, typed lists theirs through
// the filter-list handle factory.
#include "ODB/Odb_Ool/ODM_d_Object.h"

#include "API_Base.h"

#include <cstdint>

namespace ODM {

// Each filterable class has a base, a multiple of 100: its typed list has
// the base as its type, its single filters base + 1, base + 2, ... A plain
// AnyFilterListC has type 0.
enum FilterTypeEnumT : std::int32_t {
    FT_AnyFilterList = 0,
    FT_TechPointList = 0,
    FT_TechPointId = 1,
    FT_TechPointStatus = 2,
    FT_TechPointCoordinateClass = 3,
    FT_TechPointMainPoint = 4,
    FT_TechPointIdRange = 5,
    FT_TechPointCoordinateSystem = 6,
    FT_TechPointTimeRange = 7,
    FT_TechPointApplication = 8,
    FT_TechPointCodeGroup = 9,
    FT_TechPointCodeDescriptor = 10,
    FT_TechPointRectangle = 11,
    FT_TechPointDistanceSort = 12,
    FT_TechPointInstrumentGroup = 13,
    FT_ApplicationList = 100,
    FT_ApplType = 101,
    FT_ApplDomain = 102,
    FT_PointResultList = 200,
    FT_PointResRolename = 201,
    FT_PointResStatus = 202,
    FT_PointResParent = 203,
    FT_RexaMeasurementList = 300,
    FT_RexaMeasStatus = 301,
    FT_RexaMeasTechPoint = 302,
    FT_RexaMeasParent = 303,
    FT_ControlPointPairList = 400,
    FT_CtrlPntPairStatus = 401,
    FT_CtrlPntPairParent = 402,
    FT_TransformationList = 500,
    FT_TrfStatus = 501,
    FT_TrfKind = 502,
    FT_ProjectionList = 600,
    FT_PrjStatus = 601,
    FT_CodeDescriptorList = 700,
    FT_CodeDescrIntendedUse = 701,
    FT_CodeDescrGroup = 702,
    FT_CodeAttributeDescriptorList = 800,
    FT_CodeAttributeDescriptorParent = 801,
    FT_CodeInstanceList = 900,
    FT_CodeInstParent = 901,
    FT_CodeAttributeInstanceList = 1000,
    FT_CodeAttributeInstanceParent = 1001,
    FT_FreeCodeList = 1100,
    FT_FreeCodeApplication = 1102,
    FT_FeatureList = 1200,
    FT_FeatureStatus = 1201,
    FT_FeatureGeometryType = 1202,
    FT_FeatureType = 1203,
    FT_FeatureRectangle = 1204,
    FT_FeatureCodeGroup = 1205,
    FT_FeatureCodeDescriptor = 1206,
    FT_FeatureDistanceSort = 1207,
    FT_FeatureApplication = 1208,
    FT_FeatureRelationList = 1300,
    FT_FeatureRelationParent = 1301,
    FT_FeatureResultList = 1400,
    FT_FeatureResRolename = 1401,
    FT_FeatureResStatus = 1402,
    FT_FeatureResParent = 1403,
};

class AnyFilterC : public API::ImplObjectC {
public:
    AnyFilterC(const AnyFilterC& other) = default;
    AnyFilterC& operator=(const AnyFilterC& other);
    ~AnyFilterC() override = default;

    FilterTypeEnumT getFilterType() const { return m_filterType; }
    bool isFilterList() const { return m_isList; }

    // Whether `object` passes; every filter checks the object's class.
    [[nodiscard]] virtual bool meets_condition(const d_ObjectC* object) const = 0;
    // A new filter of the same class and content (owned by the caller).
    [[nodiscard]] virtual AnyFilterC* clone() const = 0;

    // 20003 for a null object, 20005 for an object of another class.
    static void checkObjectClass(const d_ObjectC* object, DomainClassIDEnumT classId);

protected:
    AnyFilterC(FilterTypeEnumT filterType, bool isList) : m_filterType(filterType), m_isList(isList) {}

private:
    FilterTypeEnumT m_filterType;
    bool m_isList;
};

}  // namespace ODM
