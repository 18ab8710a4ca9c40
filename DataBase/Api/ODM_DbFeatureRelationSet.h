#pragma once
// The relations of one feature on one side, owned by the feature: its
// children set (use-parent-relation set) walks the relations whose parent
// is the feature, by child sequence number unless another order is given;
// its parent set those whose child is the feature. A feature not stored in
// a job has empty sets.
#include "Api/ODM_DbFeatureRelationExtent.h"
#include "Api/ODM_DbOwnedSetT.h"
#include "ODB/Odb_Ool/ODM_FeatureRelationSet.h"

namespace ODM {

class DbFeatureRelationSetC : public DbOwnedSetT<DbFeatureRelationKindT, FeatureRelationSetC> {
public:
    using DbOwnedSetT::DbOwnedSetT;

    [[nodiscard]] bool GetUseParentRelation() const;
};

}  // namespace ODM
