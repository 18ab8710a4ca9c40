/*
 * Binds the shared result filter mapping to the point result classes; each free function forwards
 * to that one instantiation. A whole selection goes through mapPointResultFilter, while the role
 * name, status and parent functions each add their part to a wrapper the caller holds.
 */
#include "ODB/Odb_Dbs/ODM_ST4PointResultFilterMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4ResultFilterMapping.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"
#include "ODB/Odb_Ool/ODM_PointResult.h"
#include "ODB/Odb_Ool/ODM_PointResultFilters.h"

namespace ODM {

namespace {

// The template's only argument, so the mapping learns the point result classes solely through
// these aliases.
struct PointResultFilterKindsT {
    using Wrapper = ST4PointResultFilterWrapperC;
    using List = FilterListC<PointResultC, FT_PointResultList>;
    using Rolename = PointResRolenameFilterC;
    using Status = PointResStatusFilterC;
    using Parent = PointResParentFilterC;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4PointResultFilterMapper";
};

using PointMappingT = ST4ResultFilterMappingT<PointResultFilterKindsT>;

}  // namespace

std::unique_ptr<ST4PointResultFilterWrapperC> mapPointResultFilter(const AnyFilterC* filter)
{
    return PointMappingT::map(filter);
}

// The pointer comes by reference because the wrapper may have to be made here: a null one can come
// back filled.
void mapPointResRolenameFilter(const PointResRolenameFilterC& filter,
                               std::unique_ptr<ST4PointResultFilterWrapperC>& wrapper)
{
    PointMappingT::mapRolename(filter, wrapper);
}

void mapPointResStatusFilter(const PointResStatusFilterC& filter,
                             std::unique_ptr<ST4PointResultFilterWrapperC>& wrapper)
{
    PointMappingT::mapStatus(filter, wrapper);
}

void mapPointResParentFilter(const PointResParentFilterC& filter,
                             std::unique_ptr<ST4PointResultFilterWrapperC>& wrapper)
{
    PointMappingT::mapParent(filter, wrapper);
}

// A mask of 0x3 stays within the testable bits; 0x5 is refused for its bit 0x4.
std::uint16_t mapPointResultStatusMask(std::uint16_t filterMask)
{
    return PointMappingT::statusMask(filterMask);
}

}  // namespace ODM
