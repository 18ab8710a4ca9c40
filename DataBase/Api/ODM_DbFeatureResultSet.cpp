/*
 * Supplies the handle that belongs to a feature result set object.
 */
#include "Api/ODM_DbFeatureResultSet.h"

API::BaseC* ODM::FeatureResultSetC::GetApiBase() const
{
    return lazyApiBase<ODM::DbFeatureResultSetC>();
}
