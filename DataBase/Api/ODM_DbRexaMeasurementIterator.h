#pragma once
// An iterator over total-station measurements.
#include "Api/ODM_DbRexaMeasurementRef.h"
#include "Api/ODM_DbIteratorT.h"

namespace ODM {

class DbRexaMeasurementIteratorC : public DbIteratorT<DbRexaMeasurementKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
