/*
 * Reads the side from the set object and supplies that object's handle.
 */
#include "Api/ODM_DbFeatureRelationSet.h"

bool ODM::DbFeatureRelationSetC::GetUseParentRelation() const
{
    return GetImpl()->getUseParentRelation();
}

API::BaseC* ODM::FeatureRelationSetC::GetApiBase() const
{
    return lazyApiBase<ODM::DbFeatureRelationSetC>();
}
