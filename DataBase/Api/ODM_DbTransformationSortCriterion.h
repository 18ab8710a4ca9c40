#pragma once
// The order of transformations: by unique id (key 0, the order of
// creation) or name (1); any other key sorts as key 0.
#include "Api/ODM_DbSortCriterionT.h"
#include "Api/ODM_DbTransformation.h"

namespace ODM {

class DbTransformationSortCriterionC : public DbSortCriterionT<DbTransformationKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
