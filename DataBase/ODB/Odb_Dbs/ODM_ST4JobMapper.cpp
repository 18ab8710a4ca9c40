/*
 * Maps a job to the project record of its database. A job can be read and updated through this
 * mapper, while reserving keys, creating ids, inserting and removing raise an error. Reading takes
 * the record from the storage's cache or else looks it up by file name, adds the separately kept
 * modification time and builds the job; updating fills a fresh record and writes it. The static
 * conversions at the end serve these two paths and must stay in step with each other.
 */
#include "ODB/Odb_Dbs/ODM_ST4JobMapper.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_MapperChecker.h"
#include "ODB/Odb_Dbs/ODM_ST4CodeDescriptorExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4ReturnCodes.h"
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Dbs/ODM_ST4StorageCache.h"
#include "ODB/Odb_Dbs/ODM_ST4TextField.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Ool/ODM_Job.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"
#include "os/FixedText.h"


namespace ODM {

namespace {

// One byte limit shared by the short texts, three bytes per character of the longest job name,
// although each text first goes into a string of its own maximum size.
constexpr unsigned int kTextBytes = 3 * JobC::MAX_JOB_NAME_SIZE;
constexpr unsigned int kCommentBytes = 3 * JobC::MAX_COMMENT_SIZE;
// The sort keys of code descriptors a job names.
constexpr std::int32_t kCodeDescriptorSortKeys = 5;

const ST4StorageC::MapperEntryT<ST4JobMapperC> kJobMapperEntry(DCI_Job);

// Does not return, which lets the methods below with a result end without a return statement. The
// caller passes its own line, so the error points at the operation that was called.
[[noreturn]] void notImplemented(unsigned long line)
{
    DbErrorC::throwSpecializedError(20001, "", "", ST4JobMapperC::c_source, line);
}

// The sort key of code descriptors stored as the key type of their index.
std::int32_t sortingFromKeyType(std::int32_t keyType)
{
    // Inverts toKeyType by trying the sort keys 1 to 5: if the stored key type equals toKeyType(3)
    // and no lower key gives the same, the result is 3. This way the mapping is written down in
    // one place only.
    for (std::int32_t key = 1; key <= kCodeDescriptorSortKeys; ++key) {
        if (ST4CodeDescriptorFamilyT::toKeyType(key) == keyType) {
            return key;
        }
    }
    // Sort key 0 is not tried in the loop; it is the answer for a stored key type that none of the
    // five gives.
    return 0;
}

// Takes the caller's line so that a text error names the field being read, not this helper.
template <unsigned N>
WStringC<N> textOf(const char* field, std::size_t size, unsigned long line)
{
    return getUtf8Field<N>(field, size, ST4JobMapperC::c_source, line);
}

}  // namespace

ST4JobMapperC::ST4JobMapperC(ST4StorageC& storage) : ST4MapperBaseT(storage, DCI_Job) {}

void ST4JobMapperC::reservePrimaryKey(unsigned short /*count*/)
{
    notImplemented(__LINE__);
}

ObjectIdC ST4JobMapperC::newObjectId()
{
    notImplemented(__LINE__);
}

// Does nothing instead of raising an error like its neighbours, so freeing a job's id is harmless
// to callers.
void ST4JobMapperC::freePrimaryKey(const ObjectIdC& /*id*/) {}

void ST4JobMapperC::insert(d_ObjectC* /*object*/)
{
    notImplemented(__LINE__);
}

long ST4JobMapperC::remove(const ObjectIdC& /*id*/)
{
    notImplemented(__LINE__);
}

// Returns a new job that the caller owns, whether the record came from the cache or from the
// database.
d_ObjectC* ST4JobMapperC::read(const ObjectIdC& id)
{
    // Held to the end of the method, since a cached record is used in place and must not be
    // dropped from the cache meanwhile.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    MapperCheckerC::checkForUpdate(m_storage, m_classId, id);
    const ST4StorageCacheC::EntryC* cached = m_storage.getCache()->get(id);
    // Comes before the calls to the record layer below; the project handle is fetched after it,
    // inside the lambda.
    m_storage.activateWorkDB();
    // Shared by both paths. The modification time is not part of the record, so it is asked for
    // even when the record itself was cached.
    const auto toObject = [&](const ST4_PROJECT& record) {
        double lastUpdate = 0.0;
        const short result = ST4_GetPrjUpdate(m_storage.getProjectHandle(), &lastUpdate);
        if (result != ST4_OK) {
            getRet(result, "ST4_GetPrjUpdate()", 30002, c_source, __LINE__);
        }
        return recordToObject(record, id, lastUpdate).release();
    };
    if (cached != nullptr) {
        // The cached image is read in place.
        const ST4_PROJECT* record = cached->imageAs<ST4_PROJECT>();
        // Null when the entry does not yield a project record; that is an error, not a reason to
        // read from the database.
        if (record == nullptr) {
            DbErrorC::throwSpecializedError(20005, "", "", c_source, __LINE__);
        }
        return toObject(*record);
    }
    // Serves as search record and as result: the file name is what the search goes by, and
    // ST4_Find fills in the rest. The project number keeps the low 16 bits of the id, so 65537
    // would become 1.
    ST4_PROJECT found{};
    found.usProjectNum = std::uint16_t(id.get_unique_id());
    OS::copyText(found.szFileName, m_storage.getDatabaseName());
    const short result = ST4_Find(found, ST4_KEY_FILENAME, ST4_COMP_EQUAL, 0);
    if (result != ST4_OK) {
        getRet(result, "ST4_Find()", 30002, c_source, __LINE__);
    }
    return toObject(found);
}

void ST4JobMapperC::update(d_ObjectC* object)
{
    MapperCheckerC::checkObject(m_storage, m_classId, object);
    // The file name, the two mismatch flags and the modification time are not set from the job;
    // the first three go to ST4_Update as zero, and the last has no field in this conversion.
    ST4_PROJECT record{};
    objectToRecord(objectOfClass<JobC>(object, c_source, __LINE__), record);
    m_storage.activateWorkDB();
    const short result = ST4_Update(record);
    if (result != ST4_OK) {
        getRet(result, "ST4_Update()", 40002, c_source, __LINE__);
    }
}

void ST4JobMapperC::objectToRecord(const JobC& job, ST4_PROJECT& record)
{
    // Clears whatever the caller's record held, so fields not set below are zero.
    record = ST4_PROJECT{};
    putUtf8Field(WStringC<JobC::MAX_JOB_NAME_SIZE>(job.getName()), record.szName, kTextBytes, c_source, __LINE__);
    putUtf8Field(WStringC<JobC::MAX_CREATOR_SIZE>(job.getCreator()), record.szCreator, kTextBytes, c_source,
                 __LINE__);
    putUtf8Field(WStringC<JobC::MAX_FIELD_PARTY_SIZE>(job.getFieldParty()), record.szFieldParty, kTextBytes, c_source,
                 __LINE__);
    putUtf8Field(WStringC<JobC::MAX_CLIENT_SIZE>(job.getClient()), record.szClient, kTextBytes, c_source, __LINE__);
    putUtf8Field(WStringC<JobC::MAX_STREET_SIZE>(job.getStreet()), record.szStreet, kTextBytes, c_source, __LINE__);
    putUtf8Field(WStringC<JobC::MAX_MAP_REFERENCE_SIZE>(job.getMapReference()), record.szMapReference, kTextBytes,
                 c_source, __LINE__);
    putUtf8Field(WStringC<JobC::MAX_COMMENT_SIZE>(job.getComment()), record.szComment, kCommentBytes, c_source,
                 __LINE__);
    putUtf8Field(WStringC<JobC::MAX_JOB_NAME_SIZE>(job.getCodelistName()), record.szCodelistName, kTextBytes,
                 c_source, __LINE__);
    record.usProjectNum = std::uint16_t(job.get_unique_id());
    record.usStatusFlag = job.getStatusFlag();
    record.usKind = std::uint16_t(job.getKind());
    record.usSubKind = std::uint16_t(job.getSubKind());
    record.fTimeZone = job.getTimeZone();
    // Stored as an unsigned byte and read back through a signed one, so -1 is stored as 255 and
    // returns as -1. Values from -128 to 127 survive the round trip.
    record.ucLeapSeconds = std::uint8_t(job.getLeapSeconds());
    record.ucAveragingMode = std::uint8_t(job.getAveragingMode());
    record.ucDatumForAveraging = job.getDatumForAveraging();
    record.fAvgLimitPos = job.getAvgLimitPos();
    record.fAvgLimitHgt = job.getAvgLimitHgt();
    record.fAbsDiffLimitEasting = job.getAbsDiffLimitEasting();
    record.fAbsDiffLimitNorthing = job.getAbsDiffLimitNorthing();
    record.fAbsDiffLimitHeight = job.getAbsDiffLimitHeight();
    record.fAbsDiffLimitCartesianX = job.getAbsDiffLimitCartesian_X();
    record.fAbsDiffLimitCartesianY = job.getAbsDiffLimitCartesian_Y();
    record.fAbsDiffLimitCartesianZ = job.getAbsDiffLimitCartesian_Z();
    record.dIntersectionCircle = job.getInterseptionCircle();
    // The record holds the key type of the index, not the job's sort key; recordToObject turns it
    // back with sortingFromKeyType.
    record.lCodeDescriptorSorting = ST4CodeDescriptorFamilyT::toKeyType(job.getCodeDescriptorSorting());
    record.dCreationTime = job.getCreationTime();
    record.ulCodelistManagerTemplateId = job.getCodelistManagerTemplateId();
    rectangleToBlock(job.getInitialRectangleWGS84(), record.stRectWGS84);
    rectangleToBlock(job.getInitialRectangleLocal(), record.stRectLocal);
    rectangleToBlock(job.getInitialRectangleLocal2(), record.stRectLocal2);
}

std::unique_ptr<JobC> ST4JobMapperC::recordToObject(const ST4_PROJECT& record, const ObjectIdC& id,
                                                    double lastModificationTime)
{
    // Each text is decoded into a local that lives to the end of the method, so what wcstr()
    // returns stays valid until the job has been built.
    const auto name = textOf<JobC::MAX_JOB_NAME_SIZE>(record.szName, sizeof record.szName, __LINE__);
    const auto creator = textOf<JobC::MAX_CREATOR_SIZE>(record.szCreator, sizeof record.szCreator, __LINE__);
    const auto fieldParty =
        textOf<JobC::MAX_FIELD_PARTY_SIZE>(record.szFieldParty, sizeof record.szFieldParty, __LINE__);
    const auto client = textOf<JobC::MAX_CLIENT_SIZE>(record.szClient, sizeof record.szClient, __LINE__);
    const auto street = textOf<JobC::MAX_STREET_SIZE>(record.szStreet, sizeof record.szStreet, __LINE__);
    const auto mapReference =
        textOf<JobC::MAX_MAP_REFERENCE_SIZE>(record.szMapReference, sizeof record.szMapReference, __LINE__);
    const auto comment = textOf<JobC::MAX_COMMENT_SIZE>(record.szComment, sizeof record.szComment, __LINE__);
    const auto codelistName =
        textOf<JobC::MAX_JOB_NAME_SIZE>(record.szCodelistName, sizeof record.szCodelistName, __LINE__);
    JobC::TextsT texts;
    texts.name = name.wcstr();
    texts.creator = creator.wcstr();
    texts.fieldParty = fieldParty.wcstr();
    texts.client = client.wcstr();
    texts.street = street.wcstr();
    texts.mapReference = mapReference.wcstr();
    texts.comment = comment.wcstr();
    texts.codelistName = codelistName.wcstr();
    JobC::ValuesT values;
    values.timeZone = record.fTimeZone;
    // The signed cast restores negative values; without it a stored 255 would become 255 seconds
    // wherever the target is wide enough.
    values.leapSeconds = std::int8_t(record.ucLeapSeconds);
    values.creationTime = record.dCreationTime;
    // Comes from the caller, as the record has no value for it.
    values.lastModificationTime = lastModificationTime;
    values.avgLimitPos = record.fAvgLimitPos;
    values.avgLimitHgt = record.fAvgLimitHgt;
    values.interseptionCircle = record.dIntersectionCircle;
    values.kind = JobC::KindT(record.usKind);
    values.subKind = JobC::SubKindT(record.usSubKind);
    values.codelistManagerTemplateId = record.ulCodelistManagerTemplateId;
    values.statusFlag = record.usStatusFlag;
    values.averagingMode = JobC::AveragingModeEnumT(record.ucAveragingMode);
    values.datumForAveraging = record.ucDatumForAveraging;
    // A key type that matches none of the sort keys 1 to 5 gives 0 here, not an error.
    values.codeDescriptorSorting = sortingFromKeyType(record.lCodeDescriptorSorting);
    values.absDiffLimitEasting = record.fAbsDiffLimitEasting;
    values.absDiffLimitNorthing = record.fAbsDiffLimitNorthing;
    values.absDiffLimitHeight = record.fAbsDiffLimitHeight;
    values.absDiffLimitCartesianX = record.fAbsDiffLimitCartesianX;
    values.absDiffLimitCartesianY = record.fAbsDiffLimitCartesianY;
    values.absDiffLimitCartesianZ = record.fAbsDiffLimitCartesianZ;
    values.initialRectangleWGS84 = blockToRectangle(record.stRectWGS84);
    values.initialRectangleLocal = blockToRectangle(record.stRectLocal);
    values.initialRectangleLocal2 = blockToRectangle(record.stRectLocal2);
    // These two flags go one way, from the record to the job. A nonzero value does not stop the
    // read: the job is still built and carries the failure.
    values.versionFailure = record.usFormatMismatch != 0;
    values.semanticFailure = record.usMeaningMismatch != 0;
    return std::make_unique<JobC>(id, texts, values);
}

// Flattens a rectangle into three bytes for its reference system and two corners, bottom left
// first. The kinds are cut to their low bytes.
void ST4JobMapperC::rectangleToBlock(const RectangleC& rectangle, ST4_RECTBLOCK& block)
{
    block = ST4_RECTBLOCK{};
    const CoordinateReferenceSystemC& crs = rectangle.getCRS();
    // The byte order is datum, system, height. blockToRectangle relies on it, so changing it would
    // misread blocks already stored.
    block.aucCoordSys[0] = std::uint8_t(crs.getDatumKind());
    block.aucCoordSys[1] = std::uint8_t(crs.getSystemKind());
    block.aucCoordSys[2] = std::uint8_t(crs.getHeightKind());
    const CoordinatePointC& bottomLeft = rectangle.getBottomLeft();
    const CoordinatePointC& topRight = rectangle.getTopRight();
    block.stCorner1.dX = bottomLeft.getOrd1();
    block.stCorner1.dY = bottomLeft.getOrd2();
    block.stCorner1.dZ = bottomLeft.getOrd3();
    block.stCorner2.dX = topRight.getOrd1();
    block.stCorner2.dY = topRight.getOrd2();
    block.stCorner2.dZ = topRight.getOrd3();
}

RectangleC ST4JobMapperC::blockToRectangle(const ST4_RECTBLOCK& block)
{
    using CrsT = CoordinateReferenceSystemC;
    // The constructor wants the system before the datum, hence index 1 before 0. Stored bytes 2,
    // 1, 3 mean datum 2, system 1, height 3 and are passed as 1, 2, 3.
    const CrsT crs(CrsT::CoordSystemKindT(block.aucCoordSys[1]), CrsT::GeodeticDatumKindT(block.aucCoordSys[0]),
                   CrsT::HeightKindT(block.aucCoordSys[2]));
    // Corner 1 is the bottom left and corner 2 the top right, as rectangleToBlock wrote them; they
    // are passed on without being compared or sorted.
    return RectangleC(crs, CoordinatePointC(block.stCorner1.dX, block.stCorner1.dY, block.stCorner1.dZ),
                      CoordinatePointC(block.stCorner2.dX, block.stCorner2.dY, block.stCorner2.dZ));
}

}  // namespace ODM
