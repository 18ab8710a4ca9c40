#pragma once
// The reference to a road stationing record; the kind of its family
// (ODM_DbRoadStationing.h), described here so that the family's other handles take
// the reference without the record.
#include "Api/ODM_DbRefT.h"
#include "ODB/Odb_Ool/ODM_RoadStationing.h"

namespace ODM {

class DbRoadStationingC;
class DbRoadStationingRefC;
class DbRoadStationingExtentC;
class DbRoadStationingIteratorC;
class DbRoadStationingSortCriterionC;
// The kind has no filters: the extent's filter operations take this class,
// which is only declared.
class DbRoadStationingFilterC;

struct DbRoadStationingKindT {
    using Impl = RoadStationingC;
    using Record = DbRoadStationingC;
    using Ref = DbRoadStationingRefC;
    using Extent = DbRoadStationingExtentC;
    using Iterator = DbRoadStationingIteratorC;
    using SortCriterion = DbRoadStationingSortCriterionC;
    using Filter = DbRoadStationingFilterC;
    static constexpr bool c_hasFilters = false;
    static constexpr const char* c_name = "RoadStationing";
};

class DbRoadStationingRefC : public DbRefT<DbRoadStationingKindT> {
public:
    using DbRefT::DbRefT;
    using DbRefT::operator=;
};

}  // namespace ODM
