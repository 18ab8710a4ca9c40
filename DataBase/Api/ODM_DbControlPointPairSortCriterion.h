#pragma once
// The order of control point pairs: by unique id (key 0, the order of
// creation) or the number of their transformation (1); any other key sorts
// as key 0.
#include "Api/ODM_DbControlPointPair.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbControlPointPairSortCriterionC : public DbSortCriterionT<DbControlPointPairKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
