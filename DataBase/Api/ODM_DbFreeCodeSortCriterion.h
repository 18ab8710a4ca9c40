#pragma once
// The order of free codes: by unique id (key 0), time stamp, or creator
// application and then time stamp (key 2); any other key sorts by unique
// id.
#include "Api/ODM_DbFreeCode.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbFreeCodeSortCriterionC : public DbSortCriterionT<DbFreeCodeKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
