#pragma once
// The order of map projections: by unique id (key 0, the order of creation) or by name
// (key 1); any other key sorts by unique id.
#include "Api/ODM_DbProjection.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbProjectionSortCriterionC : public DbSortCriterionT<DbProjectionKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
