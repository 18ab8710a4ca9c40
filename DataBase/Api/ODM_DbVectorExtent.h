#pragma once
// All vectors of one job. Vectors have no filters: Select, SelectElement,
// ExistsElement and Count work over all of them.
#include "Api/ODM_DbExtentT.h"
#include "Api/ODM_DbVectorIterator.h"
#include "Api/ODM_DbVectorRef.h"
#include "Api/ODM_DbVectorSortCriterion.h"

namespace ODM {

class DbVectorExtentC : public DbExtentT<DbVectorKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
