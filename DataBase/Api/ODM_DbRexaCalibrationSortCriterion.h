#pragma once
// The order of total-station calibrations: by unique id (key 0), whatever the key.
#include "Api/ODM_DbRexaCalibration.h"
#include "Api/ODM_DbSortCriterionT.h"

namespace ODM {

class DbRexaCalibrationSortCriterionC : public DbSortCriterionT<DbRexaCalibrationKindT> {
public:
    using DbSortCriterionT::DbSortCriterionT;
};

}  // namespace ODM
