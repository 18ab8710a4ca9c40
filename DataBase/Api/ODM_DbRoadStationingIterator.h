#pragma once
// An iterator over road stationing records.
#include "Api/ODM_DbIteratorT.h"
#include "Api/ODM_DbRoadStationing.h"

namespace ODM {

class DbRoadStationingIteratorC : public DbIteratorT<DbRoadStationingKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
