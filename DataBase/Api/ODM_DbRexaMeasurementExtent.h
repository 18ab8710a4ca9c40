#pragma once
// All total-station measurements of one job, selected with the measurement filters.
#include "Api/ODM_DbRexaMeasurementFilter.h"
#include "Api/ODM_DbRexaMeasurementIterator.h"
#include "Api/ODM_DbRexaMeasurementRef.h"
#include "Api/ODM_DbRexaMeasurementSortCriterion.h"
#include "Api/ODM_DbExtentT.h"

namespace ODM {

class DbRexaMeasurementExtentC : public DbExtentT<DbRexaMeasurementKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
