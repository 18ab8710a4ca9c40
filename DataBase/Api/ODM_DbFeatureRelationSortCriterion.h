#pragma once
// The order of feature relations: by unique id (key 0), by parent feature
// and child sequence number (1) or by child feature (2); any other key
// sorts by unique id.
#include "Api/ODM_DbFeatureRelation.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbFeatureRelationSortCriterionC : public DbSortCriterionT<DbFeatureRelationKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
