#pragma once
// The reference to a GNSS reference station record.
#include "Api/ODM_DbGpsReferenceStation.h"
#include "Api/ODM_DbRefT.h"

namespace ODM {

class DbGpsReferenceStationRefC : public DbRefT<DbGpsReferenceStationKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
