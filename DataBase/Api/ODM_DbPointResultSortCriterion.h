#pragma once
// The order of point results: DbPointResultC::SortCriterionEnumT; any other
// key sorts by unique id.
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbPointResultSortCriterionC : public DbSortCriterionT<DbPointResultKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
