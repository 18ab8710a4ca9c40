#pragma once
// All road station equations of one job. The kind has no filters: Select,
// SelectElement, ExistsElement and Count work over all of them.
#include "Api/ODM_DbExtentT.h"
#include "Api/ODM_DbRoadStationEquationIterator.h"
#include "Api/ODM_DbRoadStationEquationRef.h"
#include "Api/ODM_DbRoadStationEquationSortCriterion.h"

namespace ODM {

class DbRoadStationEquationExtentC : public DbExtentT<DbRoadStationEquationKindT> {
public:
    using DbExtentT::DbExtentT;
};

}  // namespace ODM
