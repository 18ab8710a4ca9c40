#pragma once
// The order of the records of kind CodeInstance.
#include "Api/ODM_DbCodeInstance.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbCodeInstanceSortCriterionC : public DbSortCriterionT<DbCodeInstanceKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
