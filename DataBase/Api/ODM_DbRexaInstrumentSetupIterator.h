#pragma once
// An iterator over total-station set-ups.
#include "Api/ODM_DbRexaInstrumentSetupRef.h"
#include "Api/ODM_DbIteratorT.h"

namespace ODM {

class DbRexaInstrumentSetupIteratorC : public DbIteratorT<DbRexaInstrumentSetupKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
