#pragma once
// An iterator over total-station calibrations.
#include "Api/ODM_DbRexaCalibrationRef.h"
#include "Api/ODM_DbIteratorT.h"

namespace ODM {

class DbRexaCalibrationIteratorC : public DbIteratorT<DbRexaCalibrationKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
