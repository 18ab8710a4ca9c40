/*
 * Builds the parent filter around a new filter object and forwards the setters and getters to that
 * object through typed(), so this class adds no fields of its own.
 */
#include "Api/ODM_DbFeatureRelationFilter.h"

#include "Api/ODM_DbRefValue.h"

namespace ODM {

DbFeatureRelationParentFilterC::DbFeatureRelationParentFilterC(const DbFeatureRefC& feature, bool useParentRelation)
    : DbConcreteFilterT(new FeatureRelationParentFilterC(feature.GetReference(), useParentRelation))
{
}

void DbFeatureRelationParentFilterC::SetParent(const DbFeatureRefC& feature)
{
    typed()->setParent(feature.GetReference());
}

DbFeatureRefC DbFeatureRelationParentFilterC::GetParent() const
{
    // The filter object's reference is wrapped as a handle here, the reverse of GetReference in
    // SetParent.
    return refHandleOf<DbFeatureRefC>(typed()->getParent());
}

void DbFeatureRelationParentFilterC::SetUseParentRelation(bool useParentRelation)
{
    typed()->setUseParentRelation(useParentRelation);
}

bool DbFeatureRelationParentFilterC::GetUseParentRelation() const
{
    return typed()->getUseParentRelation();
}

}  // namespace ODM
