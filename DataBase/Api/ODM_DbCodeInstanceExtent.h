#pragma once
// All code instances of one job, selected through the code instance
// filters.
#include "Api/ODM_DbCodeInstanceFilter.h"
#include "Api/ODM_DbCodeInstanceIterator.h"
#include "Api/ODM_DbCodeInstanceRef.h"
#include "Api/ODM_DbCodeInstanceSortCriterion.h"
#include "Api/ODM_DbExtentT.h"

namespace ODM {

class DbCodeInstanceExtentC : public DbExtentT<DbCodeInstanceKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
