#pragma once
// All feature relations of one job. A selection with a parent filter
// starts at the feature's own relations: with key 0 or 1 a parent's
// relations come by child sequence number, with key 0 or 2 a child's
// relations by child; every other order tests each relation.
#include "Api/ODM_DbExtentT.h"
#include "Api/ODM_DbFeatureRelationFilter.h"
#include "Api/ODM_DbFeatureRelationIterator.h"
#include "Api/ODM_DbFeatureRelationRef.h"
#include "Api/ODM_DbFeatureRelationSortCriterion.h"

namespace ODM {

class DbFeatureRelationExtentC : public DbExtentT<DbFeatureRelationKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
