/*
 * Builds, changes and clones the three filters that select feature results by role name, flag
 * masks or application. They hold parameters only and test no result here. Only the role name is
 * checked on entry; masks and the application are taken as given. Each clone is a new object made
 * by the copy constructor, with its own copy of the parameters.
 */
#include "ODB/Odb_Ool/ODM_FeatureResultFilters.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_FeatureResult.h"
#include "ODB/Odb_Ool/ODM_PersistentObject.h"

#include <cstring>

namespace ODM {

namespace {

constexpr const char* kFeatureResultFiltersSource = "DataBase/ODB/Odb_Ool/ODM_FeatureResultFilters";

// A role name to select by: there is none to read behind null (20003), and
// one over the attribute's limit could never match (20027).
std::string checkedFilterRoleName(const char* roleName, unsigned long line)
{
    // Unlike the role name setter of a result, which takes null as the empty name, a filter
    // refuses it; the throw also keeps null away from strlen.
    if (roleName == nullptr) {
        DbErrorC::throwSpecializedError(20003, "", "", kFeatureResultFiltersSource, line);
    }
    checkStringLength(std::strlen(roleName), FeatureResultC::MAX_ROLE_ID_SIZE, "", kFeatureResultFiltersSource, line);
    return roleName;
}

}  // namespace

// The check runs in the initializer list, so a refused name leaves no filter behind.
FeatureResRolenameFilterC::FeatureResRolenameFilterC(const char* roleName)
    : RecordFilterT(FT_FeatureResRolename), m_roleName(checkedFilterRoleName(roleName, __LINE__))
{
}

void FeatureResRolenameFilterC::setRoleName(const char* roleName)
{
    // The member is assigned only after the check has returned, so the earlier name survives a
    // refused one.
    m_roleName = checkedFilterRoleName(roleName, __LINE__);
}

AnyFilterC* FeatureResRolenameFilterC::clone() const
{
    return new FeatureResRolenameFilterC(*this);
}

FeatureResStatusFilterC::FeatureResStatusFilterC(uint16_t positiveMask, uint16_t negativeMask)
    : RecordFilterT(FT_FeatureResStatus), m_positiveMask(positiveMask), m_negativeMask(negativeMask)
{
}

AnyFilterC* FeatureResStatusFilterC::clone() const
{
    return new FeatureResStatusFilterC(*this);
}

FeatureResParentFilterC::FeatureResParentFilterC(const d_RefC<ApplicationC>& application)
    : RecordFilterT(FT_FeatureResParent), m_application(application)
{
}

AnyFilterC* FeatureResParentFilterC::clone() const
{
    return new FeatureResParentFilterC(*this);
}

}  // namespace ODM
