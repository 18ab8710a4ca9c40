#pragma once
// The relations of one feature on one side: those in which the feature is
// the parent (use-parent-relation set: its children) or the child (its
// parents). Every feature embeds two, bound to itself.
#include "ODB/Odb_Ool/ODM_OwnedObjectSet.h"

#include <cstdint>

namespace ODM {

extern template class OwnedObjectSetT<FeatureRelationC>;

class FeatureRelationSetC : public OwnedObjectSetT<FeatureRelationC> {
public:
    // The storage counts relations by their parent-feature key (1) or their
    // child-feature key (2).
    static constexpr std::int32_t c_parentKey = 1;
    static constexpr std::int32_t c_childKey = 2;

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
