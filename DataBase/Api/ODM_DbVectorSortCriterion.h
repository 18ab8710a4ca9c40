#pragma once
// The order of vectors: by unique id (key 0) or by vector id (key 1); any
// other key sorts by unique id.
#include "Api/ODM_DbSortCriterionT.h"
#include "Api/ODM_DbVector.h"

namespace ODM {

class DbVectorSortCriterionC : public DbSortCriterionT<DbVectorKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
