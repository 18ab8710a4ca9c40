#pragma once
// All total-station correction sets of one job. They have no filters: Select, SelectElement,
// ExistsElement and Count work over all of them.
#include "Api/ODM_DbRexaCorrectionIterator.h"
#include "Api/ODM_DbRexaCorrectionRef.h"
#include "Api/ODM_DbRexaCorrectionSortCriterion.h"
#include "Api/ODM_DbExtentT.h"

namespace ODM {

class DbRexaCorrectionExtentC : public DbExtentT<DbRexaCorrectionKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
