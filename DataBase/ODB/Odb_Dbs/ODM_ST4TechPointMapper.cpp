/*
 * Carries technical points between objects and coordinate records. Writes fill an ST4_COORD, or an
 * ST4_PNTCOORD when a pending abstract point shares the record, and pass it to the record layer
 * together with any GNSS data; reads rebuild the point from a cached image or a record found by
 * key. The blobs object owns the bytes a record points to and has to live until the record layer's
 * call is over. When moving a point gives its former abstract point a new number, update notes
 * this in the storage's renumbering map, which later inserts and updates consult.
 */
#include "ODB/Odb_Dbs/ODM_ST4TechPointMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4AbstractPointMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4GPSMeasDataContainer.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordBlob.h"
#include "ODB/Odb_Dbs/ODM_ST4TechPointExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4TextField.h"
#include "ODB/Odb_Ool/ODM_AbstractPoint.h"
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace ODM {

namespace {

// An object at namespace scope, so its constructor ties this mapper class to DCI_TechnicalPoint
// during static initialisation, without any explicit call.
const ST4StorageC::MapperEntryT<ST4TechPointMapperC> kTechPointMapperEntry(DCI_TechnicalPoint);

// The undulation memento is valid.
constexpr std::uint8_t kUndulationValid = 0x02;

ST4_MDB_RECNUM recordNumberOf(const ST4_COORD& record)
{
    ST4_MDB_RECNUM number{};
    number.ulMdbRecNum = record.ulMdbRecNum;
    // The tag is copied as raw bytes of the target's size, so nothing depends on a terminating
    // zero.
    std::memcpy(number.acMdbTag, record.acMdbTag, sizeof number.acMdbTag);
    return number;
}

// The GNSS data a write hands to the record layer (with the position), and
// the container that takes the number of the raw-data record they go to.
struct RawDataT {
    SDI::GPSMeasDataImplC data;
    // Stays false when there is nothing to write; dataOrNull then yields null, and takeNumber does
    // nothing.
    bool given = false;
    bool numberWasEmpty = false;

    // Data to write: the point's container holds data without a record
    // yet, or, for a rewrite, data or a position that changed.
    RawDataT(const TechnicalPointC& point, bool rewrite)
    {
        GPSMeasDataContainerC* container = point.peekGPSMeasDataContainer();
        if (container == nullptr || !container->hasGPSMeasData()) {
            return;
        }
        const auto* stored = dynamic_cast<const ST4GPSMeasDataContainerC*>(container);
        // A container that is not the storage's own type cannot hold a record number and counts as
        // having none.
        numberWasEmpty = stored == nullptr || isEmptyMdbRecNum(stored->getRecordNumber());
        // Data that already has a number is not sent on an insert, even if modified. On an update
        // it is sent again only when the container was modified or the position changed.
        if (numberWasEmpty || (rewrite && (container->isModified() || point.isPositionChanged()))) {
            // The container may fail to deliver its data, and then the write goes on as if there
            // were none.
            given = container->getGPSMeasData(&data);
        }
    }

    // The pointer leads into this object, so the caller has to keep it alive for the whole record
    // layer call, as insert and update do with a local.
    [[nodiscard]] const SDI::GPSMeasDataImplC* dataOrNull() const { return given ? &data : nullptr; }

    // After the write: the point's container keeps the record's number (a
    // plain container is replaced by the storage's, with the data).
    void takeNumber(TechnicalPointC& point, const ST4_COORD& record, const DatabaseRefC& database) const
    {
        // Data that was rewritten under an existing number keeps that number, so the container
        // needs no change.
        if (!given || !numberWasEmpty) {
            return;
        }
        // Reads the number from the record after the call, so the same record that was passed to
        // ST4_Add or ST4_Update has to be handed in.
        const ST4_MDB_RECNUM number = recordNumberOf(record);
        if (auto* stored = dynamic_cast<ST4GPSMeasDataContainerC*>(point.peekGPSMeasDataContainer())) {
            stored->setRecordNumber(number);
        } else {
            point.setGPSMeasDataContainer(new ST4GPSMeasDataContainerC(database, &number, &data));
        }
    }
};

}  // namespace

ExtentImplI* ST4TechPointMapperC::createExtentImpl()
{
    // Taken before the storage is asked for its handle and database, and held until the new extent
    // is built.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4TechPointExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4TechPointMapperC::coordinateToRecord(TechnicalPointC& point, ST4_COORD& record, BlobsT& blobs)
{
    // The reset matters because several fields are set only under a condition; a reused record
    // would otherwise keep values of an earlier point.
    record = ST4_COORD{};
    // Comes before the reference numbers are read, so that the record gets them from synchronised
    // references.
    point.sync_references();
    record.ulTPntNum = point.get_unique_id();
    record.ulAPntNum = point.getAbstractPoint().get_object_id().get_unique_id();
    record.ulApplNum = point.getCreatorApplication().get_object_id().get_unique_id();
    // With a plain container, or none at all, the record number stays at the zeros of the reset.
    // insert then leaves it to the record layer and collects it with takeNumber.
    if (const auto* stored = dynamic_cast<const ST4GPSMeasDataContainerC*>(point.peekGPSMeasDataContainer())) {
        const ST4_MDB_RECNUM& number = stored->getRecordNumber();
        record.ulMdbRecNum = number.ulMdbRecNum;
        std::memcpy(record.acMdbTag, number.acMdbTag, sizeof record.acMdbTag);
    }
    record.ulTPntStatus = point.getStatus();
    const PositionC position = point.getPosition();
    // Only this one bit is stored, and recordToObject tests the same bit to restore the memento's
    // validity.
    record.ucAux2 = position.getUndulationMemento().isValid() ? kUndulationValid : 0;
    record.ucQualityClass = static_cast<std::uint8_t>(position.getCoordinateClass());
    record.ucAux3 = static_cast<std::uint8_t>(position.getCoordinateSubClass());
    record.ucAvgFlags = static_cast<std::uint8_t>(point.getAveragingStatus());
    record.ucAux4 = static_cast<std::uint8_t>(position.getCoordinateSourcePos());
    record.ucAux5 = static_cast<std::uint8_t>(position.getCoordinateSourceHgt());
    record.ucInstrGroup = static_cast<std::uint8_t>(position.getInstrumentGroup());
    // Passes the address of the first of three bytes that are written as an array. The record
    // therefore has to keep the datum, system and height kinds next to each other and in this
    // order.
    mapCoordinateSystem(position, &record.ucCoordClass);
    record.dTime = point.getTimeStamp();
    // The braces build a block of references to the record's fields, so the helper writes straight
    // into the record although it takes the block as const.
    mapGeoidBlock(position, {record.dX, record.dY, record.dZ, record.fAux7, record.ucAux8});
    mapTransformationBlock(position, {record.ucAux13, record.afCofactors});
    // The call also sets the length in the record. The bytes belong to blobs, and the record's
    // pointer is only borrowed, so blobs must not be destroyed or refilled before the record has
    // been written.
    blobs.data = blockToBlob(point.peekGenericResult(), record.usBlobLen);
    record.pBlob = blobs.data.get();
}

void ST4TechPointMapperC::objectToRecord(TechnicalPointC& point, ST4_PNTCOORD& record, BlobsT& blobs)
{
    record = ST4_PNTCOORD{};
    coordinateToRecord(point, record.stCoord, blobs);
    record.stPntInfo.ulPntNum = record.stCoord.ulTPntNum;  // the view's key
    const d_Ref_AnyC abstractPoint = point.getAbstractPoint();
    // The text is filled in only from an abstract point already in memory; otherwise the id stays
    // empty from the reset, and nothing is loaded for it.
    if (abstractPoint.is_loaded()) {
        if (const auto* loaded = dynamic_cast<const AbstractPointC*>(abstractPoint.get_object())) {
            putUtf8Field(WStringC<AbstractPointC::MAX_POINT_ID_SIZE>(loaded->getPointId()),
                         record.stPntInfo.szPointId, 3 * AbstractPointC::MAX_POINT_ID_SIZE, c_source, __LINE__);
        }
    }
}

std::unique_ptr<TechnicalPointC> ST4TechPointMapperC::recordToObject(const ST4_COORD& record, const ObjectIdC& id)
{
    const DatabaseRefC database = m_storage.getDatabaseRef();
    std::unique_ptr<GenericResultC> block =
        blobToBlock(record.pBlob, record.usBlobLen, database, TechnicalPointC::c_blockCapacity);
    QMatrixC q;
    float meanError = 0.0f;
    std::uint8_t flags = 0;
    // The inverse of mapTransformationBlock: the same fields are handed over in the same order,
    // but read this time.
    mapTransformationBlockBack({record.ucAux13, record.afCofactors}, q, meanError, flags);
    CoordinatePointC coordinates;
    mapParameterBlockBack({record.dX, record.dY, record.dZ, record.fAux7, record.ucAux8}, coordinates);
    using SDIPositionT = SDI::PositionC;
    // The undulation and its datum come straight from fAux7 and ucAux8, because
    // mapParameterBlockBack takes only the three ordinates out of the block it is given.
    const PositionC position(
        unpackCoordinateSystem(&record.ucCoordClass), coordinates, CoordinateQualityC(meanError, q, flags),
        UndulationMementoC(record.fAux7, CoordinateReferenceSystemC::GeodeticDatumKindT(record.ucAux8),
                           (record.ucAux2 & kUndulationValid) != 0),
        SDIPositionT::CoordinateClassEnumT(record.ucQualityClass),
        SDIPositionT::InstrumentGroupKindT(record.ucInstrGroup),
        SDIPositionT::CoordinateSubClassEnumT(record.ucAux3), SDIPositionT::CoordinateSourceEnumT(record.ucAux4),
        SDIPositionT::CoordinateSourceEnumT(record.ucAux5));
    const ST4_MDB_RECNUM number = recordNumberOf(record);
    std::unique_ptr<GPSMeasDataContainerC> container;
    // Without a record number the container stays null, so the point is made as one without raw
    // data.
    if (!isEmptyMdbRecNum(number)) {
        // The raw-data record names the coordinate record it belongs to.
        container = std::make_unique<ST4GPSMeasDataContainerC>(database, &number, nullptr, record.ulTPntNum);
    }
    // Both references are built from the class and number in the record; the objects themselves
    // are not needed here.
    const d_RefC<AbstractPointC> abstractPoint(ObjectIdC(database, DCI_AbstractPoint, record.ulAPntNum));
    const d_RefC<ApplicationC> application(ObjectIdC(database, DCI_Application, record.ulApplNum));
    // The point takes the block and the container over as it is made.
    return std::make_unique<TechnicalPointC>(id, abstractPoint, position, record.dTime, application,
                                             record.ulTPntStatus, record.ucAvgFlags, block.release(),
                                             container.release());
}

d_ObjectC* ST4TechPointMapperC::takePendingAbstractPoint(TechnicalPointC& point)
{
    const d_Ref_AnyC reference = point.getAbstractPoint();
    // An abstract point that is not loaded cannot be waiting for its own insert, so the point is
    // written alone.
    if (!reference.is_loaded()) {
        return nullptr;
    }
    d_ObjectC* abstractPoint = reference.get_object();
    // Asking also removes the abstract point from the pending ones. Whoever gets a non-null result
    // has to write it, as nothing else will pick it up from there.
    return abstractPoint != nullptr && m_storage.removePendingAbstractPoint(abstractPoint) ? abstractPoint : nullptr;
}

void ST4TechPointMapperC::applyRenumbering(TechnicalPointC& point, ST4_COORD& record)
{
    const std::map<std::uint32_t, std::uint32_t>& renumbering = m_storage.getAbstractPointRenumbering();
    const auto renumbered = renumbering.find(record.ulAPntNum);
    // Most numbers never changed; without an entry both the record and the point stay as they are.
    if (renumbered == renumbering.end()) {
        return;
    }
    // Record and object change together so that they keep naming the same abstract point. With an
    // entry from 12 to 57, a record that names 12 is written with 57, and the point's reference
    // becomes 57 as well.
    record.ulAPntNum = renumbered->second;
    point.setAbstractPoint(d_Ref_AnyC(ObjectIdC(m_storage.getDatabaseRef(), DCI_AbstractPoint, renumbered->second)));
}

void ST4TechPointMapperC::combinedRecord(d_ObjectC* abstractPoint, TechnicalPointC& point, ST4_PNTCOORD& record,
                                         BlobsT& blobs) const
{
    record = ST4_PNTCOORD{};
    // The abstract point fills its half of the record first, with its own number; the two
    // assignments at the end then replace the keys.
    ST4AbstractPointMapperC(m_storage).objectToRecord(abstractPoint, record.stPntInfo);
    coordinateToRecord(point, record.stCoord, blobs);
    // Both halves share the technical point's key: for point 57, ulPntNum and ulAPntNum both
    // become 57, whatever number the abstract point object carries. This has to follow
    // coordinateToRecord, which resets the coordinate half.
    record.stPntInfo.ulPntNum = record.stCoord.ulTPntNum;
    record.stCoord.ulAPntNum = record.stCoord.ulTPntNum;
}

void ST4TechPointMapperC::insert(d_ObjectC* object)
{
    // The class is checked before asObject treats the object as a technical point.
    MapperCheckerC::checkClassId(m_storage, m_classId, object);
    TechnicalPointC& point = asObject(object);
    const short handle = m_storage.getProjectHandle();
    // Decides between the two ways to insert: a pending abstract point is written in one record
    // with this point, any other is only referred to by number.
    d_ObjectC* abstractPoint = takePendingAbstractPoint(point);
    m_combined = abstractPoint != nullptr;
    ST4_PNTCOORD record{};
    BlobsT blobs;
    const RawDataT raw(point, false);
    // A local copy, because the record layer gets a pointer to it that has to stay valid during
    // the call. It is passed only when there is GNSS data to go with it.
    const PositionC position = point.getPosition();
    const PositionC* rawPosition = raw.given ? &position : nullptr;
    if (m_combined) {
        // One key for both: the abstract point gives its own back and takes
        // the point's before anything names it by number, the point first.
        m_storage.freeReservedPrimaryKey(DCI_AbstractPoint, abstractPoint->get_unique_id());
        abstractPoint->set_object_id(ObjectIdC(m_storage.getDatabaseRef(), DCI_AbstractPoint, point.get_unique_id()));
        // Set again after the abstract point has its new id, so that the reference names the
        // shared key before coordinateToRecord reads it.
        point.setAbstractPoint(d_Ref_AnyC(abstractPoint));
        combinedRecord(abstractPoint, point, record, blobs);
        const short result = ST4_Add(handle, record, raw.dataOrNull(), rawPosition);
        if (result != ST4_OK) {
            getRet(result, "ST4_Add( AP + TP: combi-record )", 40001, c_source, __LINE__);
        }
    } else {
        ST4_COORD& coordinate = record.stCoord;
        coordinateToRecord(point, coordinate, blobs);
        // Has to follow coordinateToRecord, which resets the record and writes the number the
        // point still refers to.
        applyRenumbering(point, coordinate);
        // Kept because the record layer may put another number into the record while it adds it.
        const std::uint32_t reserved = coordinate.ulTPntNum;
        const short result = ST4_Add(handle, coordinate, raw.dataOrNull(), rawPosition);
        if (result != ST4_OK) {
            getRet(result, "ST4_Add()", 40001, c_source, __LINE__);
        }
        if (coordinate.ulTPntNum != reserved) {
            // The coordinate joined the record of its abstract point.
            m_storage.freeReservedPrimaryKey(DCI_TechnicalPoint, reserved);
            // If key 80 was reserved and the record comes back with 57, then 80 is given back and
            // the point goes on as 57, the number under which it can be found.
            point.set_object_id(ObjectIdC(m_storage.getDatabaseRef(), DCI_TechnicalPoint, coordinate.ulTPntNum));
        }
    }
    // Runs on both paths, as the combined record contains the same coordinate part that receives
    // the raw-data number.
    raw.takeNumber(point, record.stCoord, m_storage.getDatabaseRef());
}

void ST4TechPointMapperC::insertCombined(d_ObjectC* abstractPoint, d_ObjectC* technicalPoint)
{
    // Both objects are needed for the combined record, so a null is refused before either one is
    // used.
    if (abstractPoint == nullptr || technicalPoint == nullptr) {
        DbErrorC::throwSpecializedError(20003, "", "", c_source, __LINE__);
    }
    MapperCheckerC::checkClassId(m_storage, m_classId, technicalPoint);
    ST4_PNTCOORD record{};
    BlobsT blobs;
    combinedRecord(abstractPoint, asObject(technicalPoint), record, blobs);
    // Neither GNSS data nor a position goes along here, so there is no RawDataT and no call to
    // takeNumber.
    const short result = ST4_Add(m_storage.getProjectHandle(), record, nullptr, nullptr);
    if (result != ST4_OK) {
        getRet(result, "ST4_Add( AP + TP: combi-record )", 40001, c_source, __LINE__);
    }
}

void ST4TechPointMapperC::update(d_ObjectC* object)
{
    MapperCheckerC::checkObject(m_storage, m_classId, object);
    TechnicalPointC& point = asObject(object);
    const short handle = m_storage.getProjectHandle();
    // Read at the start, together with the former abstract point, because both describe the state
    // before this write.
    const bool moved = point.isAbstractPointChanged();
    const d_Ref_AnyC previous = point.getPreviousAbstractPoint();
    ST4_PNTINFO left{};
    if (moved) {
        const std::uint32_t previousKey = previous.get_object_id().get_unique_id();
        left.ulPntNum = previousKey;
        // The former abstract point is looked up by number while that number is still valid. Its
        // point id is kept in left, since noteRenumbering can find the point only by that text
        // once the write may have changed its number.
        findRecordByKey(handle, &switchFilterOff, left, ST4_KEY_POINT_NUMBER, previousKey,
                        [](const ST4_PNTINFO& info) { return info.ulPntNum; },
                        "ST4_Find( OldAP ) : The previous AP of the moved TP cannot be found.", c_source, __LINE__);
    }
    ST4_COORD record{};
    // This branch is left before any full record is built, so a deleted point needs no blobs, no
    // raw data and no renumbering lookup.
    if ((point.getStatus() & TechnicalPointC::c_deleted) != 0) {
        // The record layer finds the record by its key and marks it; what
        // else the point holds (its references, its block) is not written.
        record.ulTPntNum = point.get_unique_id();
        const short result = ST4_DeleteTechnicalPoint(handle, record);
        if (result != ST4_OK) {
            getRet(result, "ST4_DeleteTechnicalPoint()", 40002, c_source, __LINE__);
        }
        return;
    }
    BlobsT blobs;
    coordinateToRecord(point, record, blobs);
    // An abstract point may have been renumbered by an earlier update in the same storage; without
    // this step the record would still name the old number.
    applyRenumbering(point, record);
    // As a rewrite, this also sends data that already has a record when the container or the
    // position changed.
    const RawDataT raw(point, true);
    const PositionC position = point.getPosition();
    const short result = ST4_Update(handle, record, raw.dataOrNull(), raw.given ? &position : nullptr);
    if (result != ST4_OK) {
        getRet(result, "ST4_Update()", 40002, c_source, __LINE__);
    }
    raw.takeNumber(point, record, m_storage.getDatabaseRef());
    // Done only after the update, because it is the write that can give the former abstract point
    // another number.
    if (moved) {
        noteRenumbering(previous, left.szPointId);
    }
}

void ST4TechPointMapperC::noteRenumbering(const d_Ref_AnyC& previous, const char* pointId)
{
    const short handle = m_storage.getProjectHandle();
    ST4_PNTINFO found{};
    putNarrowField(pointId, found.szPointId, c_source, __LINE__);
    ST4_ITERATORSTATE state{};
    // Searches by the text of the id, which survives the move, and not by the number, which may be
    // the very thing that changed.
    const short result = ST4_Find(handle, found, state, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0);
    if (result != ST4_OK) {
        getRet(result, "ST4_Find( OldAP ) : Cannot change pkey of AP after move of TP.", 30002, c_source, __LINE__);
    }
    const std::uint32_t previousKey = previous.get_object_id().get_unique_id();
    // The abstract point kept its number, so there is nothing to pass on.
    if (found.ulPntNum == previousKey) {
        return;
    }
    if (previous.is_loaded()) {
        // Only an object still in state New gets the number directly. The map entry below is made
        // in either case, for points that still refer to the old number.
        if (d_ObjectC* loaded = previous.get_object(); loaded != nullptr && loaded->get_state() == d_ObjectC::New) {
            loaded->set_object_id(ObjectIdC(m_storage.getDatabaseRef(), DCI_AbstractPoint, found.ulPntNum));
        }
    }
    // An entry for the same old number is overwritten, so the latest number counts. For example,
    // the entry 12 to 57 makes applyRenumbering turn 12 into 57 in later writes.
    m_storage.getAbstractPointRenumbering()[previousKey] = found.ulPntNum;
}

long ST4TechPointMapperC::remove(const ObjectIdC& id)
{
    ST4_COORD record{};
    // The key alone identifies the record to remove; all other fields stay zero.
    record.ulTPntNum = id.get_unique_id();
    removeRecordByKey(m_storage, m_classId, id, record, c_source);
    return 0;
}

d_ObjectC* ST4TechPointMapperC::read(const ObjectIdC& id)
{
    // Held for the whole read, so the cache entry used in place below is not touched by others who
    // take the same lock.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    MapperCheckerC::checkForUpdate(m_storage, m_classId, id);
    if (const ST4StorageCacheC::EntryC* cached = m_storage.getCache()->get(id)) {
        // Read in place: the image and its parts stay the cache's.
        const ST4_PNTCOORD* both = cached->imageAs<ST4_PNTCOORD>();
        // The cache may hold either form: a combined image supplies its coordinate half, and
        // otherwise the image is tried as a plain coordinate record.
        const ST4_COORD* coordinate = both != nullptr ? &both->stCoord : cached->imageAs<ST4_COORD>();
        // An image of neither form belongs to another kind of object and cannot become a technical
        // point.
        if (coordinate == nullptr) {
            DbErrorC::throwSpecializedError(20005, "", "", c_source, __LINE__);
        }
        // The caller receives the new object and has to manage it; the unique_ptr protects it only
        // up to this point.
        return recordToObject(*coordinate, id).release();
    }
    const short handle = m_storage.getProjectHandle();
    ST4_COORD coordinate{};
    coordinate.ulTPntNum = id.get_unique_id();
    // The parts the record layer read go however the read ends.
    struct ReadPartsT {
        short handle;
        ST4_COORD& record;
        // Declared before the search, so it also runs when the search throws. On success it runs
        // after the return value is made, so the point is built while the record's parts still
        // exist.
        ~ReadPartsT() { freeRecordBlobs<ST4CoordRecordTraitsT>(handle, record); }
    } const parts{handle, coordinate};
    // The lambda hands over the key of the record that was found, next to the key that was asked
    // for.
    findRecordByKey(handle, &switchFilterOff, coordinate, ST4_KEY_POINT_NUMBER, id.get_unique_id(),
                    [](const ST4_COORD& found) { return found.ulTPntNum; },
                    uniqueIdText(id.get_unique_id()) + "ST4_Find()", c_source, __LINE__);
    return recordToObject(coordinate, id).release();
}

void ST4TechPointMapperC::printDBG()
{
    printRecordTable<TraitsT>(
        m_storage, c_primaryKey, &switchFilterOff,
        ">>>>>> STORED POINTS >>>>>\n\n"
        "PntNum | PointID | InfFlg | APntNum | MdbRecNum | BLB |AvgFlg| TPStat | CSysK | DatmK | HghtK | QuCls | ApNum "
        "| InstG |  Time    |    X     |    Y     |    Z      \n",
        [](const ST4_PNTCOORD& view) {
            const ST4_PNTINFO& info = view.stPntInfo;
            const ST4_COORD& c = view.stCoord;
            // Shows one bit as a letter, or as a dot when it is not set. The status column prints
            // bits 4, 0, 1, 2 and 3 in this order, so status 0x05 appears as .D.S. in the table.
            const auto flag = [](std::uint32_t word, unsigned bit, char shown) {
                return (word & (1u << bit)) != 0 ? shown : '.';
            };
            // The two tag characters are shown only if neither is zero, since %c would otherwise
            // write a zero byte into the output.
            const bool named = c.acMdbTag[0] != 0 && c.acMdbTag[1] != 0;
            // The arguments have to match the format in number, order and type. The casts to
            // unsigned long fit %lu whatever width the record's fields have.
            std::printf("%6lu | %-7s | %c%c%c%c%c  |  %6lu | o%c%c+%5lu |  %c  |  %c%c  | %c%c%c%c%c  |  %2u   |  %2u   "
                        "|  %2u   |  %2u   |  %3u  |  %3u  | % 8.3f | % 8.3f | % 8.3f | % 8.3f \n",
                        static_cast<unsigned long>(info.ulPntNum), info.szPointId, flag(info.usInfFlags, 14, 'A'),
                        flag(info.usInfFlags, 15, 'T'), flag(info.usInfFlags, 1, 'R'), flag(info.usInfFlags, 0, 'D'),
                        flag(info.usInfFlags, 2, 'I'), static_cast<unsigned long>(c.ulAPntNum),
                        named ? c.acMdbTag[0] : '.', named ? c.acMdbTag[1] : '.',
                        static_cast<unsigned long>(c.ulMdbRecNum), c.pBlob != nullptr ? 'B' : '-',
                        flag(c.ucAvgFlags, 0, 'N'), flag(c.ucAvgFlags, 1, 'A'), flag(c.ulTPntStatus, 4, 'R'),
                        flag(c.ulTPntStatus, 0, 'D'), flag(c.ulTPntStatus, 1, 'X'), flag(c.ulTPntStatus, 2, 'S'),
                        flag(c.ulTPntStatus, 3, '+'), unsigned(c.ucCoordSysKind), unsigned(c.ucCoordClass),
                        unsigned(c.ucHeightKind), unsigned(c.ucQualityClass), unsigned(c.ulApplNum),
                        unsigned(c.ucInstrGroup), c.dTime, c.dX, c.dY, c.dZ);
        },
        173);
}

void ST4TechPointMapperC::mapCoordinateSystem(const PositionC& position, std::uint8_t* crs)
{
    const CoordinateReferenceSystemC& system = position.getCRS();
    // The byte order is datum, system, height, and unpackCoordinateSystem has to read it the same
    // way; changing only one of them would misread stored points.
    crs[0] = static_cast<std::uint8_t>(system.getDatumKind());
    crs[1] = static_cast<std::uint8_t>(system.getSystemKind());
    crs[2] = static_cast<std::uint8_t>(system.getHeightKind());
}

CoordinateReferenceSystemC ST4TechPointMapperC::unpackCoordinateSystem(const std::uint8_t* crs)
{
    // The constructor takes the system kind first, while the record stores the datum kind first,
    // hence the index 1 before 0.
    return CoordinateReferenceSystemC(CoordinateReferenceSystemC::CoordSystemKindT(crs[1]),
                                      CoordinateReferenceSystemC::GeodeticDatumKindT(crs[0]),
                                      CoordinateReferenceSystemC::HeightKindT(crs[2]));
}

void ST4TechPointMapperC::mapGeoidBlock(const PositionC& position, const ST4CoordinateBlockT<>& block)
{
    const CoordinatePointC& coords = position.getCoords();
    // The block's members refer to fields of the record, so these assignments change the record
    // itself.
    block.ord1 = coords.getOrd1();
    block.ord2 = coords.getOrd2();
    block.ord3 = coords.getOrd3();
    const UndulationMementoC& undulation = position.getUndulationMemento();
    block.undulation = undulation.getUndulation();
    block.undulationDatum = static_cast<std::uint8_t>(undulation.getGeodeticDatum());
}

void ST4TechPointMapperC::mapParameterBlockBack(const ST4CoordinateBlockT<true>& block, CoordinatePointC& point)
{
    // Uses only the ordinates; the undulation in the same block is read separately by
    // recordToObject.
    point = CoordinatePointC(block.ord1, block.ord2, block.ord3);
}

void ST4TechPointMapperC::mapTransformationBlock(const PositionC& position, const ST4QualityBlockT<>& block)
{
    const CoordinateQualityC& quality = position.getQuality();
    const QMatrixC& q = quality.getQMatrix();
    block.flags = static_cast<std::uint8_t>(quality.getStatus());
    // Place 0 holds the mean error, and places 1 to 6 the upper triangle of the 3 by 3 matrix row
    // by row: 11, 12, 13, 22, 23, 33.
    block.values[0] = quality.getMeanError();
    block.values[1] = q.getElem11();
    block.values[2] = q.getElem12();
    block.values[3] = q.getElem13();
    block.values[4] = q.getElem22();
    block.values[5] = q.getElem23();
    block.values[6] = q.getElem33();
}

void ST4TechPointMapperC::mapTransformationBlockBack(const ST4QualityBlockT<true>& block, QMatrixC& qMatrix,
                                                     float& meanError, std::uint8_t& flags)
{
    flags = block.flags;
    meanError = block.values[0];
    // The places have to mirror mapTransformationBlock exactly. The matrix is filled element by
    // element, so a shifted index would go unnoticed and only give wrong quality values.
    qMatrix.setElem11(block.values[1]);
    qMatrix.setElem12(block.values[2]);
    qMatrix.setElem13(block.values[3]);
    qMatrix.setElem22(block.values[4]);
    qMatrix.setElem23(block.values[5]);
    qMatrix.setElem33(block.values[6]);
}

}  // namespace ODM
