/*
 * Ties the set to its owner by supplying the filter for results whose application is that owner.
 */
#include "ODB/Odb_Ool/ODM_PointResultSet.h"

#include "ODB/Odb_Ool/ODM_PointResult.h"
#include "ODB/Odb_Ool/ODM_PointResultFilters.h"

namespace ODM {

// Matches the header's extern template declaration; without it, users of the set would not link.
template class FilteredObjectSetT<PointResultC, FT_PointResultList>;

std::unique_ptr<FilterC<PointResultC>> PointResultSetC::makeParentFilter() const
{
    return std::make_unique<PointResParentFilterC>(d_RefC<ApplicationC>(d_Ref_AnyC(getOwner())));
}

}  // namespace ODM
