#pragma once
// The reference to a total-station set-up.
#include "Api/ODM_DbRexaInstrumentSetup.h"
#include "Api/ODM_DbRefT.h"

namespace ODM {

class DbRexaInstrumentSetupRefC : public DbRefT<DbRexaInstrumentSetupKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
