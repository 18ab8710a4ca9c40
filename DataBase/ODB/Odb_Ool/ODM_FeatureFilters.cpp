/*
 * Defines the filters that narrow or order a query for features. Those built on RecordFilterT only
 * carry their criteria here, with no test of a feature in this code. The application filter is
 * built on FilterC instead and compares a feature object itself in meets_condition. The rectangle
 * and distance filters can also report whether their coordinates are usable, through
 * checkConsistency. Each filter passes its own type tag to its base and can be cloned.
 */
#include "ODB/Odb_Ool/ODM_FeatureFilters.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_Feature.h"

namespace ODM {

namespace {

constexpr const char* kFeatureFiltersSource = "DataBase/ODB/Odb_Ool/ODM_FeatureFilters";

// Kinds 0 and 4 carry no plane position to compare or measure from.
bool isPlaneless(const CoordinateReferenceSystemC& crs)
{
    const int32_t kind = crs.getSystemKind();
    return kind == 0 || kind == 4;
}

}  // namespace

FeatureStatusFilterC::FeatureStatusFilterC(uint32_t positiveMask, uint32_t negativeMask)
    : RecordFilterT(FT_FeatureStatus), m_positiveMask(positiveMask), m_negativeMask(negativeMask)
{
}

// Lets code that holds only an AnyFilterC pointer copy the filter with its real type and criteria.
// The new object belongs to the caller, as do those of the other clone methods.
AnyFilterC* FeatureStatusFilterC::clone() const
{
    return new FeatureStatusFilterC(*this);
}

FeatureGeometryTypeFilterC::FeatureGeometryTypeFilterC(uint32_t geometryFilterType, bool exclusionMode)
    : RecordFilterT(FT_FeatureGeometryType), m_geometryFilterType(geometryFilterType),
      m_exclusionMode(exclusionMode)
{
}

AnyFilterC* FeatureGeometryTypeFilterC::clone() const
{
    return new FeatureGeometryTypeFilterC(*this);
}

// Starts with no feature type given and with exclusion off.
FeatureTypeFilterC::FeatureTypeFilterC() : RecordFilterT(FT_FeatureType), m_exclusionMode(false)
{
}

FeatureTypeFilterC::FeatureTypeFilterC(uint32_t featureType, bool exclusionMode)
    : RecordFilterT(FT_FeatureType), m_featureTypes(featureType), m_exclusionMode(exclusionMode)
{
}

AnyFilterC* FeatureTypeFilterC::clone() const
{
    return new FeatureTypeFilterC(*this);
}

FeatureRectangleFilterC::FeatureRectangleFilterC() : RecordFilterT(FT_FeatureRectangle)
{
}

FeatureRectangleFilterC::FeatureRectangleFilterC(const RectangleC& rectangle)
    : RecordFilterT(FT_FeatureRectangle), m_rectangle(rectangle)
{
}

FeatureFilterCheckResultT FeatureRectangleFilterC::checkConsistency() const
{
    // The system is checked first, because comparing corners means nothing without plane
    // positions. A rectangle with both faults therefore reports the system.
    if (isPlaneless(m_rectangle.getCRS())) {
        return FCR_InappropriateSystem;
    }
    const CoordinatePointC& bottomLeft = m_rectangle.getBottomLeft();
    const CoordinatePointC& topRight = m_rectangle.getTopRight();
    // One swapped ordinate is enough. From (10, 20) to (5, 35) is swapped because 10 > 5, while
    // (10, 20) to (10, 35) passes, as equal ordinates are allowed.
    if (bottomLeft.getOrd1() > topRight.getOrd1() || bottomLeft.getOrd2() > topRight.getOrd2()) {
        return FCR_CornersSwapped;
    }
    return FCR_Consistent;
}

AnyFilterC* FeatureRectangleFilterC::clone() const
{
    return new FeatureRectangleFilterC(*this);
}

FeatureCodeGroupFilterC::FeatureCodeGroupFilterC() : RecordFilterT(FT_FeatureCodeGroup)
{
}

FeatureCodeGroupFilterC::FeatureCodeGroupFilterC(const d_RefC<CodeGroupC>& codeGroup)
    : RecordFilterT(FT_FeatureCodeGroup), m_codeGroups(codeGroup)
{
}

AnyFilterC* FeatureCodeGroupFilterC::clone() const
{
    return new FeatureCodeGroupFilterC(*this);
}

FeatureCodeDescriptorFilterC::FeatureCodeDescriptorFilterC() : RecordFilterT(FT_FeatureCodeDescriptor)
{
}

FeatureCodeDescriptorFilterC::FeatureCodeDescriptorFilterC(const d_RefC<CodeDescriptorC>& codeDescriptor)
    : RecordFilterT(FT_FeatureCodeDescriptor), m_codeDescriptors(codeDescriptor)
{
}

AnyFilterC* FeatureCodeDescriptorFilterC::clone() const
{
    return new FeatureCodeDescriptorFilterC(*this);
}

FeatureDistanceSortFilterC::FeatureDistanceSortFilterC() : RecordFilterT(FT_FeatureDistanceSort)
{
    // Raises 20001 unconditionally, as does the constructor with arguments, so neither one yields
    // a usable filter.
    DbErrorC::throwSpecializedError(20001, "", "", kFeatureFiltersSource, __LINE__);
}

FeatureDistanceSortFilterC::FeatureDistanceSortFilterC(const CoordinateReferenceSystemC& crs,
                                                       const CoordinatePointC& referencePoint)
    : RecordFilterT(FT_FeatureDistanceSort), m_crs(crs), m_referencePoint(referencePoint)
{
    DbErrorC::throwSpecializedError(20001, "", "", kFeatureFiltersSource, __LINE__);
}

FeatureFilterCheckResultT FeatureDistanceSortFilterC::checkConsistency() const
{
    // Only the coordinate system is judged; the reference point itself is not looked at.
    return isPlaneless(m_crs) ? FCR_InappropriateSystem : FCR_Consistent;
}

AnyFilterC* FeatureDistanceSortFilterC::clone() const
{
    return new FeatureDistanceSortFilterC(*this);
}

FeatureApplicationFilterC::FeatureApplicationFilterC() : FilterC(FT_FeatureApplication, false)
{
}

FeatureApplicationFilterC::FeatureApplicationFilterC(const d_RefC<ApplicationC>& application)
    : FilterC(FT_FeatureApplication, false), m_application(application)
{
}

bool FeatureApplicationFilterC::meets_condition(const FeatureC* feature) const
{
    // The feature is dereferenced right below, so a null pointer has to end in error 20003 first.
    if (feature == nullptr) {
        DbErrorC::throwSpecializedError(20003, "FeatureApplicationFilterC::meets_condition\n", "", kFeatureFiltersSource, __LINE__);
    }
    // Compares unique ids only, not the database they belong to, so feature and application should
    // come from the same job. A default-made filter compares with the id of an unset reference.
    return feature->getCreatorApplication().get_object_id().get_unique_id()
           == m_application.get_object_id().get_unique_id();
}

AnyFilterC* FeatureApplicationFilterC::clone() const
{
    return new FeatureApplicationFilterC(*this);
}

}  // namespace ODM
