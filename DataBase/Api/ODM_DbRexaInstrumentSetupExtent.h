#pragma once
// All total-station set-ups of one job. They have no filters: Select, SelectElement,
// ExistsElement and Count work over all of them.
#include "Api/ODM_DbRexaInstrumentSetupIterator.h"
#include "Api/ODM_DbRexaInstrumentSetupRef.h"
#include "Api/ODM_DbRexaInstrumentSetupSortCriterion.h"
#include "Api/ODM_DbExtentT.h"

namespace ODM {

class DbRexaInstrumentSetupExtentC : public DbExtentT<DbRexaInstrumentSetupKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
