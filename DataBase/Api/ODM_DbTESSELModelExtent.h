#pragma once
// All TESSEL models of one database. TESSEL models have no filters: Select,
// SelectElement, ExistsElement and Count work over all of them.
#include "Api/ODM_DbTESSELModelIterator.h"
#include "Api/ODM_DbTESSELModelRef.h"
#include "Api/ODM_DbTESSELModelSortCriterion.h"
#include "Api/ODM_DbExtentT.h"

namespace ODM {

class DbTESSELModelExtentC : public DbExtentT<DbTESSELModelKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
