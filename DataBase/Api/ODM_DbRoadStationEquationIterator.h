#pragma once
// An iterator over road station equations.
#include "Api/ODM_DbIteratorT.h"
#include "Api/ODM_DbRoadStationEquation.h"

namespace ODM {

class DbRoadStationEquationIteratorC : public DbIteratorT<DbRoadStationEquationKindT> {
public:
    using DbIteratorT::DbIteratorT;
};

}  // namespace ODM
