#include "ODB/Odb_Ool/ODM_FeatureRelationSet.h"

#include "ODB/Odb_Ool/ODM_FeatureRelation.h"
#include "ODB/Odb_Ool/ODM_FeatureRelationParentFilter.h"

namespace ODM {

template class OwnedObjectSetT<FeatureRelationC>;

namespace {

std::int32_t featureRelationCountKey(bool useParentRelation)
{
    return useParentRelation ? FeatureRelationSetC::c_parentKey : FeatureRelationSetC::c_childKey;
}

}  // namespace

FeatureRelationSetC::FeatureRelationSetC(d_ObjectC* owner, bool useParentRelation)
    : OwnedObjectSetT(owner, featureRelationCountKey(useParentRelation)), m_useParentRelation(useParentRelation)
{
}

void FeatureRelationSetC::setUseParentRelation(bool useParentRelation)
{
    m_useParentRelation = useParentRelation;
    setCountKey(featureRelationCountKey(useParentRelation));
}

std::unique_ptr<FilterC<FeatureRelationC>> FeatureRelationSetC::makeParentFilter() const
{
    return std::make_unique<FeatureRelationParentFilterC>(d_RefC<FeatureC>(d_Ref_AnyC(getOwner())),
                                                          m_useParentRelation);
}

}  // namespace ODM
