/*
 * Stores the reference station a rover hears in the job, as a station record tied to the technical
 * point it stands on. ManageGpsReferenceStation drives the work in one transaction: FindRecord
 * looks for a stored record, and when there is none FindStationPoint may still supply a point to
 * reuse. NewPointId and NameStationPoint then settle the id, the position is written to the point,
 * and CopyStation fills the record. MatchT carries the search result through these steps; its
 * noUpgrade flag keeps the stored position and measuring point from being overwritten.
 */
#include "GBL_DBCommonFunctions.h"

#include "GBL_DbErrorLog.h"
#include "GBL_JobRecordValues.h"
#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbGpsReferenceStation.h"
#include "Api/ODM_DbGpsReferenceStationExtent.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Api/ODM_DbTechnicalPointFilter.h"
#include "CVT_ActiveCoordSys.h"
#include "CVT_Error.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_EditTime.h"
#include "utilkit/String.h"
#include "utilkit/UTL_LogManagement.h"

#include <cmath>
#include <optional>

namespace GBL {

namespace {

constexpr double SAME_STATION = 0.015; // m, per cartesian coordinate
constexpr unsigned short STATUS_COARSE = 0x4;
constexpr unsigned long STATION_POINT_CLASSES = 8; // class 25
constexpr long CLASS_STATION = 25;
constexpr long SUBCLASS_STATION = 10;
constexpr unsigned long LEVEL_PROGRESS = 4;

// The position in WGS84 cartesian coordinates; none when the active
// coordinate system cannot convert it.
std::optional<SDI::CoordinatePointC> Wgs84Cartesian(const SDI::PositionC& position)
{
    // A failed conversion becomes an empty result, which Near counts as no match, so a stored
    // position that cannot be converted is passed over and the search goes on.
    try {
        SDI::PositionC converted;
        CVT::ActiveCoordSysC().Convert2WGS84CartesianPosition(position, converted);
        return converted.GetCoords();
    } catch (const CVT::ErrorC&) {
        return std::nullopt;
    }
}

// Puts the station's coordinates and their reference system into a position, so that records go
// through the same conversion as point positions.
std::optional<SDI::CoordinatePointC> Wgs84Cartesian(const ODM::DbGpsReferenceStationC& station)
{
    SDI::PositionC position;
    position.SetCRS(station.GetCoordinateReferenceSystem());
    position.SetCoords(station.GetCoordinates());
    return Wgs84Cartesian(position);
}

bool Near(const std::optional<SDI::CoordinatePointC>& a, const SDI::CoordinatePointC& b)
{
    // Each axis is tested by itself with a strict limit, so the tolerance is a cube, not a sphere:
    // offsets of 0.010 m on all three axes match although the points are about 0.017 m apart,
    // while 0.016 m on one axis alone does not.
    return a && std::fabs(a->GetOrd1() - b.GetOrd1()) < SAME_STATION &&
           std::fabs(a->GetOrd2() - b.GetOrd2()) < SAME_STATION && std::fabs(a->GetOrd3() - b.GetOrd3()) < SAME_STATION;
}

StringC PointIdOf(const ODM::DbAbstractPointRefC& abstractPoint)
{
    // A missing abstract point gives an empty id, which NewPointId takes as "no old id".
    return abstractPoint.IsNull() ? StringC() : StringC(abstractPoint->GetPointId());
}

// How many technical points carry `id`.
unsigned long PointsOfId(ODM::DbDatabaseC* database, const StringC& id)
{
    ODM::DbTechPointIdFilterC ofId(id.c_str(), false);
    ODM::DbTechnicalPointFilterListC filters(false);
    filters.AppendFilter(&ofId);
    return ODM::DbTechnicalPointExtentC(database, true).Count(&filters, nullptr, nullptr);
}

// What the search of the job found for the received station.
struct MatchT {
    ODM::DbGpsReferenceStationRefC record; // the record to update; null: make one
    ODM::DbTechnicalPointRefC stationPoint;
    bool noUpgrade = false;
};

// A record of the station's reference id and position type within 1.5 cm.
MatchT FindRecord(ODM::DbDatabaseC* database, ODM::DbGpsReferenceStationC& station,
                  const SDI::CoordinatePointC& received)
{
    MatchT match;
    ODM::DbGpsReferenceStationExtentC extent(database, false);
    ODM::DbGpsReferenceStationSortCriterionC byReferenceId(ODM::SortorderEnumT(0),
                                                          ODM::DbGpsReferenceStationC::SC_ReferenceId);
    ODM::DbGpsReferenceStationIteratorC records;
    extent.SetupIterator(&byReferenceId, records);
    if (!extent.Find(records, station, &byReferenceId, ODM::CT_Equal, nullptr)) {
        return match;
    }
    ODM::DbGpsReferenceStationRefC record;
    // The records are sorted by reference id, so the first one with another id ends the search. A
    // record with the right id but another position type or place is skipped, and the first full
    // match wins.
    while (records.Next(record) && record->GetReferenceId() == station.GetReferenceId()) {
        if (record->GetReferencePositionType() != station.GetReferencePositionType() ||
            !Near(Wgs84Cartesian(*record.Ptr()), received)) {
            continue;
        }
        match.record = record;
        match.stationPoint = record->GetStationPoint();
        // True when the station has a measuring point and the record has none, or when the station
        // is coarse and the record is not. By the second test, stored status 0x0 against received
        // 0x4 gives true, and stored 0x4 against received 0x0 gives false.
        match.noUpgrade = (record->GetMeasuringPoint() == 0 && station.GetMeasuringPoint() != 0) ||
                          ((record->GetStatus() & STATUS_COARSE) == 0 && (station.GetStatus() & STATUS_COARSE) != 0);
        break;
    }
    return match;
}

// The station point of a record without measuring point standing within
// 1.5 cm of the received position; null when there is none.
ODM::DbTechnicalPointRefC FindStationPoint(ODM::DbDatabaseC* database, const SDI::PositionC& position)
{
    const std::optional<SDI::CoordinatePointC> received = Wgs84Cartesian(position);
    if (!received) {
        return ODM::DbTechnicalPointRefC();
    }
    ODM::DbGpsReferenceStationIteratorC records;
    ODM::DbGpsReferenceStationExtentC(database, false).SetupIterator(nullptr, records);
    ODM::DbGpsReferenceStationRefC record;
    while (records.Next(record)) {
        const ODM::DbTechnicalPointRefC point = record->GetStationPoint();
        // The point's own position is compared here, not the coordinates of its record. Records
        // that have a measuring point are passed over even when they stand close enough.
        if (record->GetMeasuringPoint() == 0 && !point.IsNull() && Near(Wgs84Cartesian(point->GetPosition()), *received)) {
            return point;
        }
    }
    return ODM::DbTechnicalPointRefC();
}

// The point id the station is to carry: `name`, or its old id when the
// name was made up, with "(n)" added while another point carries it.
StringC NewPointId(ODM::DbDatabaseC* database, StringC& name, unsigned long id, const StringC& oldId)
{
    // Changes the caller's `name` as well, so the comparison below then holds and a station with a
    // generated name keeps its old id without a search for duplicates.
    if (id == DBCommonFunctionsC::GENERATED_NAME && !oldId.IsEmpty()) {
        name = oldId;
    }
    if (name == oldId) {
        return oldId;
    }
    StringC newId = name;
    // The number is always added to the plain `name`, never to an earlier attempt: with BASE and
    // BASE(1) taken, the result is BASE(2). Reaching the old id also ends the loop, so a station
    // already called BASE(1) keeps that id and does not count itself as a duplicate.
    for (int suffix = 1;
         newId != oldId && DBCommonFunctionsC::CheckIfTechPointExists(newId, STATION_POINT_CLASSES, database, false);
         ++suffix) {
        StringC numbered;
        (void)numbered.Format(u"%s(%d)", name, suffix); // both conversions match their arguments
        newId = numbered;
    }
    return newId;
}

// Gives the station point the abstract point of `newId`.
void NameStationPoint(ODM::DbDatabaseC* database, ODM::DbTechnicalPointC& point, const StringC& newId,
                      const StringC& oldId, bool noUpgrade, ABL::TransactionManagerC& transaction)
{
    const ODM::DbAbstractPointRefC current = point.GetAbstractPoint();
    ODM::DbAbstractPointRefC found = DBCommonFunctionsC::GetAbstractPoint(newId, database);
    // Without an abstract point there is no old id to rename or give up: the point takes the
    // abstract point that already has the new id, or a new one if there is none.
    if (current.IsNull()) {
        if (found.IsNull()) {
            ODM::DbAbstractPointC source(newId.c_str());
            found = ODM::DbAbstractPointRefC(ODM::DbAbstractPointC::CreateAbstractPoint(database, &source));
        }
        point.SetAbstractPoint(found);
        return;
    }
    if (found.IsNull()) {
        // The id belongs to the abstract point, which several technical points may share. It is
        // renamed in place only when a single technical point carries the old id; otherwise this
        // point gets an abstract point of its own and the others keep their id.
        if (PointsOfId(database, oldId) == 1) {
            current->SetPointId(newId.c_str());
        } else {
            ODM::DbAbstractPointC source(newId.c_str());
            point.SetAbstractPoint(ODM::DbAbstractPointRefC(ODM::DbAbstractPointC::CreateAbstractPoint(database, &source)));
        }
        transaction.Checkpoint();
        return;
    }
    if (newId != oldId && !noUpgrade) {
        point.SetAbstractPoint(found);
        if (DBCommonFunctionsC::GetAbstractPoint(oldId, database).IsNull()) {
            ODM::DbObjectC::DeleteObject(current.Ptr());
        }
    }
}

// The received station's values into `record`.
void CopyStation(ODM::DbGpsReferenceStationC& record, const ODM::DbGpsReferenceStationC& station, bool noUpgrade)
{
    // Must be read before the status is changed below, because afterwards the record's own earlier
    // coarse bit can no longer be told from the received one.
    const bool wasCoarse = (record.GetStatus() & STATUS_COARSE) != 0;
    record.SetReferenceId(station.GetReferenceId());
    record.SetReferencePositionType(station.GetReferencePositionType());
    record.SetCoordinateReferenceSystem(station.GetCoordinateReferenceSystem());
    record.SetCoordinates(station.GetCoordinates());
    record.SetAntennaHeight(station.GetAntennaHeight());
    record.SetAntennaName(station.GetAntennaName());
    UTL::LogManagementC::Log(__FILE__, __LINE__, LEVEL_PROGRESS, "\n\nAntenna name: %s\n\n", station.GetAntennaName());
    record.SetAntennaType(station.GetAntennaType());
    record.SetAntennaMeasType(station.GetAntennaMeasType());
    record.ModifyStatus(station.GetStatus(), static_cast<unsigned short>(~station.GetStatus()));
    if (noUpgrade) {
        if (wasCoarse) {
            record.ModifyStatus(STATUS_COARSE, 0);
        }
    } else {
        record.SetMeasuringPoint(station.GetMeasuringPoint());
    }
}

} // namespace

bool DBCommonFunctionsC::ManageGpsReferenceStation(const SDI::PositionC& position,
                                                   ODM::DbGpsReferenceStationC& station, ODM::DbDatabaseC* database,
                                                   StringC& name, unsigned long& id)
{
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        if (transaction.IsJoined()) {
            // The record's number, which `id` answers, comes only with the
            // caller's commit: managed on its own only.
            return false;
        }
        MatchT match = FindRecord(database, station, station.GetCoordinates());
        const bool found = !match.record.IsNull();
        // Reached, for example, when a station at the same spot now comes with another reference
        // id or position type: it gets a new record, but that record shares the technical point
        // already there.
        if (!found && station.GetMeasuringPoint() == 0) {
            match.stationPoint = FindStationPoint(database, position);
        }
        ODM::DbTechnicalPointC* point = match.stationPoint.IsNull()
                                            ? ODM::DbTechnicalPointC::CreateTechnicalPoint(database)
                                            : match.stationPoint.operator->();
        // Has to be taken before NameStationPoint, which may rename the abstract point or exchange
        // it; the time stamp test further down still needs the earlier id.
        const StringC oldId = PointIdOf(point->GetAbstractPoint());
        const StringC newId = NewPointId(database, name, id, oldId);
        NameStationPoint(database, *point, newId, oldId, match.noUpgrade, transaction);
        // With noUpgrade set, the point keeps its stored position, class and time stamp; the
        // record still receives the station's other values in CopyStation.
        if (!match.noUpgrade) {
            SDI::PositionC stationPosition(position);
            stationPosition.SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT(CLASS_STATION));
            stationPosition.SetCoordinateSubClass(SDI::PositionC::CoordinateSubClassEnumT(SUBCLASS_STATION));
            stationPosition.SetInstrumentGroup(GROUP_GNSS);
            stationPosition.SetCoordinateSourcePos(SOURCE_SURVEY);
            stationPosition.SetCoordinateSourceHgt(SOURCE_SURVEY);
            point->SetPosition(stationPosition);
            point->SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT(CLASS_STATION));
            // Hearing a known station again under an unchanged id leaves its time stamp alone;
            // only a new record or a changed id sets it.
            if (!found || newId != oldId) {
                point->SetTimeStamp(GUI::EditTimeCtrlC::GetActualTime());
            }
        }
        ODM::DbGpsReferenceStationC* record =
            found ? match.record.operator->() : ODM::DbGpsReferenceStationC::CreateGpsReferenceStation(database);
        CopyStation(*record, station, match.noUpgrade);
        record->SetStationPoint(ODM::DbTechnicalPointRefC(point));
        // Comes before the unique id is read, since a record made in this transaction has no
        // number to answer until its changes are written.
        transaction.Checkpoint();
        id = record->GetUniqueId();
        name = newId;
        transaction.Commit();
        return true;
    } catch (const ODM::DbErrorC& error) {
        // Only job-database errors end here and turn into false; an exception of another type
        // passes through to the caller.
        LogDbError(__FILE__, __LINE__, error);
        transaction.HandleError(error, false);
        return false;
    }
}

} // namespace GBL
