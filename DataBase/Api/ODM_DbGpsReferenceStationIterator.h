#pragma once
// An iterator over GNSS reference stations.
#include "Api/ODM_DbGpsReferenceStationRef.h"
#include "Api/ODM_DbIteratorT.h"

namespace ODM {

class DbGpsReferenceStationIteratorC : public DbIteratorT<DbGpsReferenceStationKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
