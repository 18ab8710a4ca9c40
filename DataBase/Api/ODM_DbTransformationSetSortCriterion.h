#pragma once
// The order of the records of kind TransformationSet: by record number, the order of creation (key 0), or by name (key 1);
// any other key sorts by key 0.
#include "Api/ODM_DbTransformationSet.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbTransformationSetSortCriterionC : public DbSortCriterionT<DbTransformationSetKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
