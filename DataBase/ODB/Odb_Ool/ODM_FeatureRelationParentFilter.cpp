/*
 * Tests whether a relation has the given feature on the chosen side, parent or child. The flag is
 * read at each test, so changing it or the feature affects the next call.
 */
#include "ODB/Odb_Ool/ODM_FeatureRelationParentFilter.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_FeatureRelation.h"

namespace ODM {

FeatureRelationParentFilterC::FeatureRelationParentFilterC(const d_RefC<FeatureC>& feature, bool useParentRelation)
    : FilterC(FT_FeatureRelationParent, false), m_feature(feature), m_useParentRelation(useParentRelation)
{
}

bool FeatureRelationParentFilterC::meets_condition(const FeatureRelationC* relation) const
{
    if (relation == nullptr) {
        DbErrorC::throwSpecializedError(20003, "FeatureRelationParentFilterC::meets_condition\n", "",
                                        "DataBase/ODB/Odb_Ool/ODM_FeatureRelationParentFilter", __LINE__);
    }
    const d_RefC<FeatureC> side = m_useParentRelation ? relation->getParentFeature() : relation->getChildFeature();
    // Compares object ids, not objects. For a relation from A to B, a filter on A passes with the
    // flag set and fails with it clear, where B is compared.
    return side.get_object_id() == m_feature.get_object_id();
}

AnyFilterC* FeatureRelationParentFilterC::clone() const
{
    return new FeatureRelationParentFilterC(*this);
}

}  // namespace ODM
