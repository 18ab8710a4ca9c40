#pragma once
// All groups of codes of the job's code list. The kind has no filters: Select,
// SelectElement, ExistsElement and Count work over all of them.
#include "Api/ODM_DbExtentT.h"
#include "Api/ODM_DbCodeGroupIterator.h"
#include "Api/ODM_DbCodeGroupRef.h"
#include "Api/ODM_DbCodeGroupSortCriterion.h"

namespace ODM {

class DbCodeGroupExtentC : public DbExtentT<DbCodeGroupKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
