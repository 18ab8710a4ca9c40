#pragma once
// The reference to a total-station calibration.
#include "Api/ODM_DbRexaCalibration.h"
#include "Api/ODM_DbRefT.h"

namespace ODM {

class DbRexaCalibrationRefC : public DbRefT<DbRexaCalibrationKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
