#pragma once
// The order of TESSEL models: by unique id (key 0, the order of creation) or by name
// (key 1); any other key sorts by unique id.
#include "Api/ODM_DbTESSELModel.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbTESSELModelSortCriterionC : public DbSortCriterionT<DbTESSELModelKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
