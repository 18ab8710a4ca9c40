#pragma once
// The order of the codes of a code list: by unique id (key 0), code id,
// description, last usage time, shortcut or code group (key 5); any other
// key sorts by unique id.
#include "Api/ODM_DbCodeDescriptor.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbCodeDescriptorSortCriterionC : public DbSortCriterionT<DbCodeDescriptorKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
