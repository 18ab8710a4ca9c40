#pragma once
// Job services of the measuring layer beside the framework's.
#include "appframe/ABL_DBCommonFunctions.h"

namespace ODM {
class DbGpsReferenceStationC;
}

namespace GBL {

class DBCommonFunctionsC : public ABL::DBCommonFunctionsC {
public:
    // The id word of a station whose name was generated ("GPS-Ref %02d").
    static constexpr unsigned long GENERATED_NAME = 255;

    // Records in `database` the reference station a rover hears: `station`
    // as received (not stored; WGS84 cartesian coordinates) at `position`,
    // named `name` (`id` GENERATED_NAME when that name was made up, else
    // 0). A station within 1.5 cm of a record of the same reference id and
    // position type is that record; else a new record is made, on the
    // technical point of a station within 1.5 cm when there is one, else on
    // a new point (class 25, sub-class 10). A made-up name gives way to the
    // point id the station already has; a name another point carries gets
    // "(1)", "(2)" ... On return `name` is the point id used and `id` the
    // record's unique id. Works in a transaction of its own; false, logged,
    // on a job-database error. Inside the task's transaction it does
    // nothing and answers false: a record made there has its number only
    // once that transaction commits.
    [[nodiscard]] static bool ManageGpsReferenceStation(const SDI::PositionC& position,
                                                        ODM::DbGpsReferenceStationC& station,
                                                        ODM::DbDatabaseC* database, StringC& name,
                                                        unsigned long& id);
};

} // namespace GBL
