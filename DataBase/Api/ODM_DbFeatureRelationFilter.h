#pragma once
// The filter of feature relations (kind 1301) and their list (1300): the
// parent filter passes the relations whose parent (use-parent-relation
// set) or whose child is its feature.
#include "Api/ODM_DbConcreteFilterT.h"
#include "Api/ODM_DbFeatureRef.h"
#include "Api/ODM_DbFeatureRelation.h"
#include "Api/ODM_DbFilterListT.h"
#include "Api/ODM_DbFilterT.h"
#include "ODB/Odb_Ool/ODM_FeatureRelationParentFilter.h"

namespace ODM {

class DbFeatureRelationFilterC : public DbFilterT<DbFeatureRelationKindT> {
public:
    using DbFilterT::DbFilterT;
};

class DbFeatureRelationParentFilterC
    : public DbConcreteFilterT<DbFeatureRelationKindT, FeatureRelationParentFilterC> {
public:
    DbFeatureRelationParentFilterC(const DbFeatureRefC& feature, bool useParentRelation);
    using DbConcreteFilterT::DbConcreteFilterT;
    [[nodiscard]] DbFeatureRelationParentFilterC* Clone() const override
    {
        return new DbFeatureRelationParentFilterC(*this);
    }

    void SetParent(const DbFeatureRefC& feature);
    [[nodiscard]] DbFeatureRefC GetParent() const;
    void SetUseParentRelation(bool useParentRelation);
    [[nodiscard]] bool GetUseParentRelation() const;
};

class DbFeatureRelationFilterListC : public DbFilterListT<DbFeatureRelationKindT> {
public:
    using DbFilterListT::DbFilterListT;
    // A list that holds the caller's filters, which must outlive it.
    DbFeatureRelationFilterListC() : DbFilterListT(false) {}
};

}  // namespace ODM
