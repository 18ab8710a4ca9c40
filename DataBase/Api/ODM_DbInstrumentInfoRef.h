#pragma once
// The reference to an instrument information record.
#include "Api/ODM_DbInstrumentInfo.h"
#include "Api/ODM_DbRefT.h"

namespace ODM {

class DbInstrumentInfoRefC : public DbRefT<DbInstrumentInfoKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
