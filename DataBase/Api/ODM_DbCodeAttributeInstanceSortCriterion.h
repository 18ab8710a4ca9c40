#pragma once
// The order of the records of kind CodeAttributeInstance: by unique id (key 0, the order of creation) or by code instance (key 1); any other key sorts by unique id.
#include "Api/ODM_DbCodeAttributeInstance.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbCodeAttributeInstanceSortCriterionC : public DbSortCriterionT<DbCodeAttributeInstanceKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
