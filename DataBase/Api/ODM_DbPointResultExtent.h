#pragma once
// All point results of one job, selected with the point result filters
// (the storage checks them when a selection is made, before anything is
// read).
#include "Api/ODM_DbExtentT.h"
#include "Api/ODM_DbPointResultFilter.h"
#include "Api/ODM_DbPointResultIterator.h"
#include "Api/ODM_DbPointResultRef.h"
#include "Api/ODM_DbPointResultSortCriterion.h"

namespace ODM {

class DbPointResultExtentC : public DbExtentT<DbPointResultKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
