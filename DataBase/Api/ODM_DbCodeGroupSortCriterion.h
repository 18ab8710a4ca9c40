#pragma once
// The order of the records of kind CodeGroup: by unique id (key 0) or by name (key 1);
// any other key sorts by key 0.
#include "Api/ODM_DbCodeGroup.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbCodeGroupSortCriterionC : public DbSortCriterionT<DbCodeGroupKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
