/*
 * Builds and clones the three point result filters, which only carry parameters: each constructor
 * gives the shared base its filter type and keeps the values to select by.
 */
#include "ODB/Odb_Ool/ODM_PointResultFilters.h"

#include "ODB/Odb_Ool/ODM_PointResult.h"

namespace ODM {

namespace {

constexpr const char* kPointResultFiltersSource = "DataBase/ODB/Odb_Ool/ODM_PointResultFilter";

}  // namespace

// Uses the same check as the results themselves, so a filter cannot hold a name longer than a
// result may have.
PointResRolenameFilterC::PointResRolenameFilterC(const char* roleName)
    : PointResRecordFilterC(FT_PointResRolename), m_roleName(PointResultC::roleNameOf(roleName, kPointResultFiltersSource, __LINE__))
{
}

void PointResRolenameFilterC::setRolename(const char* roleName)
{
    // When the check throws, the assignment is not reached and the earlier name stays.
    m_roleName = PointResultC::roleNameOf(roleName, kPointResultFiltersSource, __LINE__);
}

AnyFilterC* PointResRolenameFilterC::clone() const
{
    // A new object of the concrete type with its own copy of the name.
    return new PointResRolenameFilterC(*this);
}

PointResStatusFilterC::PointResStatusFilterC(uint16_t positiveMask, uint16_t negativeMask)
    : PointResRecordFilterC(FT_PointResStatus), m_positiveMask(positiveMask), m_negativeMask(negativeMask)
{
}

AnyFilterC* PointResStatusFilterC::clone() const
{
    return new PointResStatusFilterC(*this);
}

PointResParentFilterC::PointResParentFilterC(const d_RefC<ApplicationC>& application)
    : PointResRecordFilterC(FT_PointResParent), m_parent(application)
{
}

AnyFilterC* PointResParentFilterC::clone() const
{
    return new PointResParentFilterC(*this);
}

}  // namespace ODM
