/*
 * Limits a set of feature results to its owning application, by giving the base template a parent
 * filter made from the owner.
 */
#include "ODB/Odb_Ool/ODM_FeatureResultSet.h"

#include "ODB/Odb_Ool/ODM_FeatureResult.h"
#include "ODB/Odb_Ool/ODM_FeatureResultFilters.h"

namespace ODM {

template class FilteredObjectSetT<FeatureResultC, FT_FeatureResultList>;

std::unique_ptr<FilterC<FeatureResultC>> FeatureResultSetC::makeParentFilter() const
{
    return std::make_unique<FeatureResParentFilterC>(d_RefC<ApplicationC>(d_Ref_AnyC(getOwner())));
}

}  // namespace ODM
