/*
 * Stores road station equations as fixed-size records and rebuilds them, with nothing kept outside
 * the record. objectToRecord and recordToObject mirror each other field by field, the centerline
 * travelling as a feature's unique id. The static entry ties the mapper to its class id, and
 * createExtentImpl supplies the extent that selections walk.
 */
#include "ODB/Odb_Dbs/ODM_ST4RoadStationEquationMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4RoadStationEquationExtentImpl.h"
#include "ODB/Odb_Ool/ODM_Feature.h"

#include <cstdio>
#include <cstring>

namespace ODM {

namespace {

const ST4StorageC::MapperEntryT<ST4RoadStationEquationMapperC> kRoadStationEquationMapperEntry(DCI_RoadStationEquation);

}  // namespace

ExtentImplI* ST4RoadStationEquationMapperC::createExtentImpl()
{
    // The lock spans both the reads from the storage and the extent's construction.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4RoadStationEquationExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4RoadStationEquationMapperC::objectToRecord(RoadStationEquationC& equation, ST4_ROAD_STATION_EQUATION& record,
                                                   BlobsT& /*blobs*/)
{
    // The reserved bytes after the scope are written as zero.
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.ulStatNum = equation.get_unique_id();
    // Must come before the centerline's id is read, since the record takes whatever id the
    // reference holds at that moment.
    equation.sync_references();
    record.ulCLineNum = equation.getCenterline().get_object_id().get_unique_id();
    record.usScope = equation.getStationScopeId();
    record.lStationBack = equation.getStationBack();
    record.lStationAhead = equation.getStationAhead();
}

std::unique_ptr<RoadStationEquationC> ST4RoadStationEquationMapperC::recordToObject(
    const ST4_ROAD_STATION_EQUATION& record, const ObjectIdC& id)
{
    // A stored 0 becomes an empty reference rather than a reference to a feature numbered 0; a
    // stored 7 refers to feature 7.
    const d_RefC<FeatureC> centerline =
        record.ulCLineNum != 0 ? d_RefC<FeatureC>(ObjectIdC(m_storage.getDatabaseRef(), DCI_Feature, record.ulCLineNum))
                               : d_RefC<FeatureC>();
    return std::make_unique<RoadStationEquationC>(id, centerline, record.usScope, record.lStationBack,
                                                  record.lStationAhead);
}

void ST4RoadStationEquationMapperC::printDBG()
{
    printRecords(">>>>>> STORED ROAD_STATION_EQUATIONs >>>>>\n\n"
                 " RStatNr | CLineNr | Scope   | StatBac | StatAhe |  \n",
                 [](const ST4_ROAD_STATION_EQUATION& record) {
                     // The stations are signed and print with %li; the casts fit each field to its
                     // format.
                     std::printf("  %4lu   |  %4lu   |  %4lu   |  %4li   |  %4li   \n",
                                 static_cast<unsigned long>(record.ulStatNum),
                                 static_cast<unsigned long>(record.ulCLineNum),
                                 static_cast<unsigned long>(record.usScope), static_cast<long>(record.lStationBack),
                                 static_cast<long>(record.lStationAhead));
                 });
}

}  // namespace ODM
