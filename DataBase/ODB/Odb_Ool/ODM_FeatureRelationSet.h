#pragma once
// The relations of one feature on one side: those in which the feature is
// the parent (use-parent-relation set: its children) or the child (its
// parents). Every feature embeds two, bound to itself.
#include "ODB/Odb_Ool/ODM_FeatureRelation.h"
#include "ODB/Odb_Ool/ODM_OwnedObjectSet.h"

#include <cstdint>

namespace ODM {

extern template class OwnedObjectSetT<FeatureRelationC>;

class FeatureRelationSetC : public OwnedObjectSetT<FeatureRelationC> {
public:
    // The storage counts relations by their parent feature or their child
    // feature.
    static constexpr std::int32_t c_parentKey = FeatureRelationC::c_parentSortKey;
    static constexpr std::int32_t c_childKey = FeatureRelationC::c_childSortKey;

    FeatureRelationSetC(d_ObjectC* owner, bool useParentRelation);
    ~FeatureRelationSetC() override = default;

    bool getUseParentRelation() const { return m_useParentRelation; }
    void setUseParentRelation(bool useParentRelation);

    // Its exported handle, DbFeatureRelationSetC, made on first request.
    API::BaseC* GetApiBase() const override;

protected:
    [[nodiscard]] std::unique_ptr<FilterC<FeatureRelationC>> makeParentFilter() const override;
    [[nodiscard]] std::int32_t countKey() const override;

private:
    bool m_useParentRelation;
};

}  // namespace ODM
