#pragma once
// The reference to a total-station correction set.
#include "Api/ODM_DbRexaCorrection.h"
#include "Api/ODM_DbRefT.h"

namespace ODM {

class DbRexaCorrectionRefC : public DbRefT<DbRexaCorrectionKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
