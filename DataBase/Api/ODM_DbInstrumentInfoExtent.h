#pragma once
// All instrument information records of one job. They have no filters: Select, SelectElement,
// ExistsElement and Count work over all of them.
#include "Api/ODM_DbInstrumentInfoIterator.h"
#include "Api/ODM_DbInstrumentInfoRef.h"
#include "Api/ODM_DbInstrumentInfoSortCriterion.h"
#include "Api/ODM_DbExtentT.h"

namespace ODM {

class DbInstrumentInfoExtentC : public DbExtentT<DbInstrumentInfoKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
