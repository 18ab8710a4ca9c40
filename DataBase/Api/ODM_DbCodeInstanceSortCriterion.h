#pragma once
// The order of code instances: by unique id (key 0, the order of
// creation), code descriptor, owner (owner type, then the owner's unique
// id) or last edit time (key 3); any other key sorts by unique id.
#include "Api/ODM_DbCodeInstance.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbCodeInstanceSortCriterionC : public DbSortCriterionT<DbCodeInstanceKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
