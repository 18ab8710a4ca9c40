/*
 * Ties a set of relations to its owning feature by supplying the base template with a filter and a
 * count key. Both are derived from the same flag, so selecting and counting look at the same side.
 */
#include "ODB/Odb_Ool/ODM_FeatureRelationSet.h"

#include "ODB/Odb_Ool/ODM_FeatureRelation.h"
#include "ODB/Odb_Ool/ODM_FeatureRelationParentFilter.h"

namespace ODM {

template class OwnedObjectSetT<FeatureRelationC>;

FeatureRelationSetC::FeatureRelationSetC(d_ObjectC* owner, bool useParentRelation)
    : OwnedObjectSetT(owner), m_useParentRelation(useParentRelation)
{
}

void FeatureRelationSetC::setUseParentRelation(bool useParentRelation)
{
    m_useParentRelation = useParentRelation;
}

std::int32_t FeatureRelationSetC::countKey() const
{
    return m_useParentRelation ? c_parentKey : c_childKey;
}

std::unique_ptr<FilterC<FeatureRelationC>> FeatureRelationSetC::makeParentFilter() const
{
    // Built from the owner and flag at the time of the call; a later change of the flag does not
    // reach a filter already handed out.
    return std::make_unique<FeatureRelationParentFilterC>(d_RefC<FeatureC>(d_Ref_AnyC(getOwner())),
                                                          m_useParentRelation);
}

}  // namespace ODM
