#pragma once
// All application records of one job, selected by type and domain filters
// (the storage checks the filters when a selection is made: more than 64
// types raise 20012, a domain bit above bit 3 20006).
#include "Api/ODM_DbApplicationFilter.h"
#include "Api/ODM_DbApplicationIterator.h"
#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbApplicationSortCriterion.h"
#include "Api/ODM_DbExtentT.h"

namespace ODM {

class DbApplicationExtentC : public DbExtentT<DbApplicationKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
