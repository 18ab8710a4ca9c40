/*
 * Moves road stationings between objects and fixed-size records and chooses the key an ordered
 * walk uses. The centerline and the polyline both travel as feature ids, and the station range is
 * split over two record fields, of which just the starting one takes part in a sort key.
 */
#include "ODB/Odb_Dbs/ODM_ST4RoadStationingMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4RoadStationingExtentImpl.h"
#include "ODB/Odb_Ool/ODM_Feature.h"

#include <cstdio>
#include <cstring>

namespace ODM {

namespace {

const ST4StorageC::MapperEntryT<ST4RoadStationingMapperC> kRoadStationingMapperEntry(DCI_RoadStationing);

}  // namespace

ST4_KEYTYPE ST4RoadStationingFamilyT::toKeyType(std::int32_t sortKey)
{
    // Sort key 0 and any value without a case fall back to the unique id, so 7 orders like 0
    // instead of failing.
    switch (sortKey) {
    case 1: return ST4_KEY_ROADSTAT_LINE_STATION;
    case 2: return ST4_KEY_ROADSTAT_LINE_SEGMENT;
    default: return ST4_KEY_ROADSTAT_NUMBER;
    }
}

ExtentImplI* ST4RoadStationingMapperC::createExtentImpl()
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4RoadStationingExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4RoadStationingMapperC::objectToRecord(RoadStationingC& stationing, ST4_ROAD_STATIONING& record,
                                              BlobsT& /*blobs*/)
{
    // The reserved bytes after the scope are written as zero.
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.ulStatNum = stationing.get_unique_id();
    // Brings the references up to date before both feature ids are taken from them.
    stationing.sync_references();
    record.ulCLineNum = stationing.getCenterline().get_object_id().get_unique_id();
    record.ulPLineNum = stationing.getPolyline().get_object_id().get_unique_id();
    record.lStation = stationing.getStationFrom();
    // The end of the range lives in lAttr; recordToObject passes it as the last argument, after
    // lStation.
    record.lAttr = stationing.getStationTo();
    record.ulSegNum = stationing.getSegmentNum();
    record.usScope = stationing.getStationScopeId();
}

std::unique_ptr<RoadStationingC> ST4RoadStationingMapperC::recordToObject(const ST4_ROAD_STATIONING& record,
                                                                          const ObjectIdC& id)
{
    const DatabaseRefC database = m_storage.getDatabaseRef();
    // Serves both references: 0 gives an empty reference, another number a reference to the
    // feature with that id.
    const auto feature = [&database](std::uint32_t number) {
        return number != 0 ? d_RefC<FeatureC>(ObjectIdC(database, DCI_Feature, number)) : d_RefC<FeatureC>();
    };
    // Segment number and scope come before the two stations here, unlike the order in which
    // objectToRecord fills them; integers convert implicitly, so a swap could go unnoticed.
    return std::make_unique<RoadStationingC>(id, feature(record.ulCLineNum), feature(record.ulPLineNum),
                                             record.ulSegNum, record.usScope, record.lStation, record.lAttr);
}

void ST4RoadStationingMapperC::printDBG()
{
    printRecords(">>>>>> STORED ROAD_STATIONINGs >>>>>\n\n"
                 " RStatNr | CLineNr | PLineNr | Station | SegNr   | Scope \n",
                 [](const ST4_ROAD_STATIONING& record) {
                     // The station is signed and takes %li, so a negative one prints with its
                     // minus sign.
                     std::printf("  %4lu   |  %4lu   |  %4lu   |  %4li   |  %4lu   |  %4lu   \n",
                                 static_cast<unsigned long>(record.ulStatNum),
                                 static_cast<unsigned long>(record.ulCLineNum),
                                 static_cast<unsigned long>(record.ulPLineNum), static_cast<long>(record.lStation),
                                 static_cast<unsigned long>(record.ulSegNum),
                                 static_cast<unsigned long>(record.usScope));
                 });
}

}  // namespace ODM
