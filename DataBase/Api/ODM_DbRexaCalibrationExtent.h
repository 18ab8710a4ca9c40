#pragma once
// All total-station calibrations of one job. They have no filters: Select, SelectElement,
// ExistsElement and Count work over all of them.
#include "Api/ODM_DbRexaCalibrationIterator.h"
#include "Api/ODM_DbRexaCalibrationRef.h"
#include "Api/ODM_DbRexaCalibrationSortCriterion.h"
#include "Api/ODM_DbExtentT.h"

namespace ODM {

class DbRexaCalibrationExtentC : public DbExtentT<DbRexaCalibrationKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
