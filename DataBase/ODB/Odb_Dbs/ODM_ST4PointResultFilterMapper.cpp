#include "ODB/Odb_Dbs/ODM_ST4PointResultFilterMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4ResultFilterMapping.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"
#include "ODB/Odb_Ool/ODM_PointResult.h"
#include "ODB/Odb_Ool/ODM_PointResultFilters.h"

namespace ODM {

namespace {

struct PointResultFilterKindsT {
    using Wrapper = ST4PointResultFilterWrapperC;
    using List = FilterListC<PointResultC, FT_PointResultList>;
    using Rolename = PointResRolenameFilterC;
    using Status = PointResStatusFilterC;
    using Parent = PointResParentFilterC;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4PointResultFilterMapper";
};

}  // namespace

std::unique_ptr<ST4PointResultFilterWrapperC> mapPointResultFilter(const AnyFilterC* filter)
{
    return ST4ResultFilterMappingT<PointResultFilterKindsT>::map(filter);
}

}  // namespace ODM
