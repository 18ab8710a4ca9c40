#pragma once
// The order of application records: DbApplicationC::SortCriterionEnumT.
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbApplicationSortCriterionC : public DbSortCriterionT<DbApplicationKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
