#include "ODB/Odb_Dbs/ODM_ST4FeatureResultFilterMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4ResultFilterMapping.h"
#include "ODB/Odb_Ool/ODM_FeatureResult.h"
#include "ODB/Odb_Ool/ODM_FeatureResultFilters.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"

namespace ODM {

namespace {

struct FeatureResultFilterKindsT {
    using Wrapper = ST4FeatureResultFilterWrapperC;
    using List = FilterListC<FeatureResultC, FT_FeatureResultList>;
    using Rolename = FeatureResRolenameFilterC;
    using Status = FeatureResStatusFilterC;
    using Parent = FeatureResParentFilterC;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4FeatureResultFilterMapper";
};

}  // namespace

std::unique_ptr<ST4FeatureResultFilterWrapperC> mapFeatureResultFilter(const AnyFilterC* filter)
{
    return ST4ResultFilterMappingT<FeatureResultFilterKindsT>::map(filter);
}

}  // namespace ODM
