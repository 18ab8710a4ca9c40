#pragma once
// A GNSS reference station whose corrections a job used: its reference id,
// the kind of its reference position, its coordinates with their
// reference system, its antenna (name of at most 30 characters, type,
// height, horizontal offset, how the height was measured), a status byte
// (1 antenna height present, 2 coordinates present, 4 coordinates coarse),
// the measuring point and the technical point that stands for it. The
// values of the receiver's data are kept without interpretation.
//
// Every setter marks a stored station modified before it stores the value;
// so do an assignment (which also refuses a station point of another job
// than the target's, 20015, as SetStationPoint does) and SetStationData.
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "ODB/Odb_Ool/ODM_GpsReferenceStation.h"

#include "SDI_GPSMeasData.h"
#include "SDI_Position.h"

#include <cstdint>

namespace ODM {

class DbGpsReferenceStationC;
class DbGpsReferenceStationRefC;
class DbGpsReferenceStationExtentC;
class DbGpsReferenceStationIteratorC;
class DbGpsReferenceStationSortCriterionC;
// Reference stations have no filters: the extent's filter operations take
// this class, which is only declared.
class DbGpsReferenceStationFilterC;

struct DbGpsReferenceStationKindT {
    using Impl = GpsReferenceStationC;
    using Record = DbGpsReferenceStationC;
    using Ref = DbGpsReferenceStationRefC;
    using Extent = DbGpsReferenceStationExtentC;
    using Iterator = DbGpsReferenceStationIteratorC;
    using SortCriterion = DbGpsReferenceStationSortCriterionC;
    using Filter = DbGpsReferenceStationFilterC;
    static constexpr bool c_hasFilters = false;
    static constexpr const char* c_name = "GpsReferenceStation";
};

class DbGpsReferenceStationC : public DbRecordT<DbGpsReferenceStationKindT> {
public:
    using ReferencePositionTypeT = GpsReferenceStationC::ReferencePositionTypeT;
    // By unique id (creation order), by reference id.
    enum SortCriterionEnumT : std::int32_t { SC_UniqueId = 0, SC_ReferenceId = 1 };

    using DbRecordT::DbRecordT;
    DbGpsReferenceStationC(const DbGpsReferenceStationC& other) = default;
    DbGpsReferenceStationC& operator=(const DbGpsReferenceStationC& other) = default;
    ~DbGpsReferenceStationC() override = default;

    // A new transient station with every attribute, the station point
    // included, owned by the handle returned.
    [[nodiscard]] virtual DbGpsReferenceStationC* Clone() const;

    // A new station of the job, with the defaults or as a copy of `source`
    // (a station point of another job left out): 30018 when the job is not
    // open for writing, 20047 without an active transaction of the calling
    // task. The station owns the handle.
    static DbGpsReferenceStationC* CreateGpsReferenceStation(DbDatabaseC* database);
    static DbGpsReferenceStationC* CreateGpsReferenceStation(DbDatabaseC* database, DbGpsReferenceStationC* source);

    void SetReferenceId(unsigned short referenceId);
    unsigned short GetReferenceId() const;
    void SetReferencePositionType(ReferencePositionTypeT type);
    ReferencePositionTypeT GetReferencePositionType() const;
    void SetCoordinateReferenceSystem(const SDI::CoordinateReferenceSystemC& crs);
    SDI::CoordinateReferenceSystemC GetCoordinateReferenceSystem() const;
    void SetCoordinates(const SDI::CoordinatePointC& coordinates);
    SDI::CoordinatePointC GetCoordinates() const;
    void SetAntennaHeight(float height);
    float GetAntennaHeight() const;
    void SetHorizontalAntennaOffset(float offset);
    float GetHorizontalAntennaOffset() const;
    // More than 30 characters raise 20027 and change nothing.
    void SetAntennaName(const char16_t* name);
    // Valid while the station lives and until its name changes.
    const char16_t* GetAntennaName() const;
    void SetAntennaType(unsigned char type);
    unsigned char GetAntennaType() const;
    // 0: the antenna height was measured vertically.
    void SetAntennaMeasType(unsigned char type);
    unsigned char GetAntennaMeasType() const;
    // (status OR bitsToSet) AND NOT bitsToClear, kept to 8 bits.
    void ModifyStatus(unsigned short bitsToSet, unsigned short bitsToClear);
    unsigned short GetStatus() const;
    void SetMeasuringPoint(ReferencePositionTypeT point);
    ReferencePositionTypeT GetMeasuringPoint() const;
    // 20015, nothing changed, for a point of another job.
    void SetStationPoint(const DbTechnicalPointRefC& point);
    DbTechnicalPointRefC GetStationPoint() const;

    // The station's fields into `out`, whose horizontal offset stays; the
    // status says which of them the data reports.
    void GetStationData(SDI::GPSRefStationDataC& out) const;
    // Takes every field of `data`, whatever its status says; an antenna
    // name that fills the data's buffer is cut to 30 characters.
    void SetStationData(const SDI::GPSRefStationDataC& data);
};

}  // namespace ODM
