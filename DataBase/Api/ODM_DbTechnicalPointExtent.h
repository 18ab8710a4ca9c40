#pragma once
// All technical points of one job, selected by the filters of
// ODM_DbTechnicalPointFilter.h (the storage checks them when a selection
// is made, before anything is read).
#include "Api/ODM_DbExtentT.h"
#include "Api/ODM_DbTechnicalPointFilter.h"
#include "Api/ODM_DbTechnicalPointIterator.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "Api/ODM_DbTechnicalPointSortCriterion.h"

namespace ODM {

class DbTechnicalPointExtentC : public DbExtentT<DbTechnicalPointKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
