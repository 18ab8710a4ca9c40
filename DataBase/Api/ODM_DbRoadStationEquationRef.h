#pragma once
// The reference to a road station equation; the kind of its family
// (ODM_DbRoadStationEquation.h), described here so that the family's other handles take
// the reference without the record.
#include "Api/ODM_DbRefT.h"
#include "ODB/Odb_Ool/ODM_RoadStationEquation.h"

namespace ODM {

class DbRoadStationEquationC;
class DbRoadStationEquationRefC;
class DbRoadStationEquationExtentC;
class DbRoadStationEquationIteratorC;
class DbRoadStationEquationSortCriterionC;
// The kind has no filters: the extent's filter operations take this class,
// which is only declared.
class DbRoadStationEquationFilterC;

struct DbRoadStationEquationKindT {
    using Impl = RoadStationEquationC;
    using Record = DbRoadStationEquationC;
    using Ref = DbRoadStationEquationRefC;
    using Extent = DbRoadStationEquationExtentC;
    using Iterator = DbRoadStationEquationIteratorC;
    using SortCriterion = DbRoadStationEquationSortCriterionC;
    using Filter = DbRoadStationEquationFilterC;
    static constexpr bool c_hasFilters = false;
    static constexpr const char* c_name = "RoadStationEquation";
};

class DbRoadStationEquationRefC : public DbRefT<DbRoadStationEquationKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
