#pragma once
// The order of technical points: DbTechnicalPointC::SortCriterionEnumT.
#include "Api/ODM_DbSortCriterionT.h"
#include "Api/ODM_DbTechnicalPoint.h"

namespace ODM {

class DbTechnicalPointSortCriterionC : public DbSortCriterionT<DbTechnicalPointKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
