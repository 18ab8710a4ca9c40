#pragma once
// Selects the relations of one feature: those whose parent is the feature
// (use-parent-relation set) or those whose child is. The storage walks the
// feature's relations by its parent or child key and tests each candidate
// with this filter as well.
#include "ODB/Odb_Ool/ODM_Filter.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

namespace ODM {

class FeatureRelationParentFilterC : public FilterC<FeatureRelationC> {
public:
    FeatureRelationParentFilterC(const d_RefC<FeatureC>& feature, bool useParentRelation);
    FeatureRelationParentFilterC(const FeatureRelationParentFilterC& other) = default;

    d_RefC<FeatureC> getParent() const { return m_feature; }
    void setParent(const d_RefC<FeatureC>& feature) { m_feature = feature; }
    bool getUseParentRelation() const { return m_useParentRelation; }
    void setUseParentRelation(bool useParentRelation) { m_useParentRelation = useParentRelation; }

    using FilterC::meets_condition;
    // 20003 for null.
    [[nodiscard]] bool meets_condition(const FeatureRelationC* relation) const override;
    [[nodiscard]] AnyFilterC* clone() const override;

private:
    d_RefC<FeatureC> m_feature;
    bool m_useParentRelation;
};

}  // namespace ODM
