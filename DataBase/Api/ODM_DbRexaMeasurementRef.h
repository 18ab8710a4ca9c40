#pragma once
// The reference to a total-station measurement.
#include "Api/ODM_DbRexaMeasurement.h"
#include "Api/ODM_DbRefT.h"

namespace ODM {

class DbRexaMeasurementRefC : public DbRefT<DbRexaMeasurementKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
