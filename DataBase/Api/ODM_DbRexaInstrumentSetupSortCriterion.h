#pragma once
// The order of total-station set-ups: by unique id (key 0), whatever the key.
#include "Api/ODM_DbRexaInstrumentSetup.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbRexaInstrumentSetupSortCriterionC : public DbSortCriterionT<DbRexaInstrumentSetupKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
