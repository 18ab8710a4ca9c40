#pragma once
// All coordinate systems of one database (of a job, or the global set of
// the work directory, which is read while no job is open). The kind has no
// filters: Select, SelectElement, ExistsElement and Count work over all of
// them.
#include "Api/ODM_DbExtentT.h"
#include "Api/ODM_DbTransformationSetIterator.h"
#include "Api/ODM_DbTransformationSetRef.h"
#include "Api/ODM_DbTransformationSetSortCriterion.h"

namespace ODM {

class DbTransformationSetExtentC : public DbExtentT<DbTransformationSetKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
