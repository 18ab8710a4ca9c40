/*
 * Binds the shared result filter mapping to feature results. A traits struct names the classes
 * involved, and the functions forward to the one template instantiation made from it, so callers
 * need only the plain declarations. The part functions take the wrapper by reference, which lets
 * several filters add their conditions to the same record filter.
 */
#include "ODB/Odb_Dbs/ODM_ST4FeatureResultFilterMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4ResultFilterMapping.h"
#include "ODB/Odb_Ool/ODM_FeatureResult.h"
#include "ODB/Odb_Ool/ODM_FeatureResultFilters.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"

namespace ODM {

namespace {

// The mapping template takes its types from here, so the member names are part of its contract.
struct FeatureResultFilterKindsT {
    using Wrapper = ST4FeatureResultFilterWrapperC;
    using List = FilterListC<FeatureResultC, FT_FeatureResultList>;
    using Rolename = FeatureResRolenameFilterC;
    using Status = FeatureResStatusFilterC;
    using Parent = FeatureResParentFilterC;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4FeatureResultFilterMapper";
};

using FeatureMappingT = ST4ResultFilterMappingT<FeatureResultFilterKindsT>;

}  // namespace

std::unique_ptr<ST4FeatureResultFilterWrapperC> mapFeatureResultFilter(const AnyFilterC* filter)
{
    return FeatureMappingT::map(filter);
}

void mapFeatureResultRolenameFilter(const FeatureResRolenameFilterC& filter,
                                    std::unique_ptr<ST4FeatureResultFilterWrapperC>& wrapper)
{
    FeatureMappingT::mapRolename(filter, wrapper);
}

void mapFeatureResultStatusFilter(const FeatureResStatusFilterC& filter,
                                  std::unique_ptr<ST4FeatureResultFilterWrapperC>& wrapper)
{
    FeatureMappingT::mapStatus(filter, wrapper);
}

void mapFeatureResultParentFilter(const FeatureResParentFilterC& filter,
                                  std::unique_ptr<ST4FeatureResultFilterWrapperC>& wrapper)
{
    FeatureMappingT::mapParent(filter, wrapper);
}

// A mask of 0x3 is accepted, while 0x4 is refused with 20006.
std::uint16_t mapFeatureResultStatusMask(std::uint16_t filterMask)
{
    return FeatureMappingT::statusMask(filterMask);
}

}  // namespace ODM
