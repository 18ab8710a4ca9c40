/*
 * Keeps the texts of a job in bounded strings and its other values in one struct, and passes
 * changes to base class helpers: assignText for texts, assignValue for single values,
 * modifyStatusWord for flag bits. Loading fills the texts through takeText instead. The two
 * failure flags have no setter but lie in m_values, so assignment copies them too. Only getSize
 * looks beyond the object, to the storage of its database.
 */
#include "ODB/Odb_Ool/ODM_Job.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"

namespace ODM {

namespace {

constexpr const char* kJobSource = "DataBase/ODB/Odb_Ool/ODM_Job";

}  // namespace

// When a takeText raises, the body of ~JobC does not run, so a job that failed to load records no
// before image. Unlike setName, this constructor has no test of its own for an empty name.
JobC::JobC(const ObjectIdC& storedId, const TextsT& texts, const ValuesT& values)
    : PersistentObjectT(storedId), m_values(values)
{
    takeText(m_name, texts.name, "", kJobSource, __LINE__);
    takeText(m_creator, texts.creator, "", kJobSource, __LINE__);
    takeText(m_fieldParty, texts.fieldParty, "", kJobSource, __LINE__);
    takeText(m_client, texts.client, "", kJobSource, __LINE__);
    takeText(m_street, texts.street, "", kJobSource, __LINE__);
    takeText(m_mapReference, texts.mapReference, "", kJobSource, __LINE__);
    takeText(m_comment, texts.comment, "", kJobSource, __LINE__);
    takeText(m_codelistName, texts.codelistName, "", kJobSource, __LINE__);
}

JobC& JobC::operator=(const JobC& other)
{
    // Assigning a job to itself does nothing, so it does not mark the job modified either.
    if (&other != this) {
        // Marked while the members still hold their old values: if this raises, nothing has been
        // overwritten yet.
        mark_modified();
        PersistentObjectT::operator=(other);
        m_name = other.m_name;
        m_creator = other.m_creator;
        m_fieldParty = other.m_fieldParty;
        m_client = other.m_client;
        m_street = other.m_street;
        m_mapReference = other.m_mapReference;
        m_comment = other.m_comment;
        m_codelistName = other.m_codelistName;
        m_values = other.m_values;
    }
    return *this;
}

JobC::~JobC()
{
    // Must happen in this body, since the texts and m_values are destroyed before the base
    // destructor starts.
    record_before_image();
}

void JobC::setName(const char16_t* name)
{
    // Tested before assignText, so a refused name leaves the old one in place. A name of 33
    // characters passes this test and is left to assignText, which raises 20027.
    if (wideTextLength(name) == 0) {
        DbErrorC::throwSpecializedError(20028, "", "", kJobSource, __LINE__);
    }
    assignText(m_name, name, "", kJobSource, __LINE__);
}

void JobC::setCreator(const char16_t* creator)
{
    assignText(m_creator, creator, "", kJobSource, __LINE__);
}

void JobC::setFieldParty(const char16_t* fieldParty)
{
    assignText(m_fieldParty, fieldParty, "", kJobSource, __LINE__);
}

void JobC::setClient(const char16_t* client)
{
    assignText(m_client, client, "", kJobSource, __LINE__);
}

void JobC::setStreet(const char16_t* street)
{
    assignText(m_street, street, "", kJobSource, __LINE__);
}

void JobC::setMapReference(const char16_t* mapReference)
{
    assignText(m_mapReference, mapReference, "", kJobSource, __LINE__);
}

void JobC::setComment(const char16_t* comment)
{
    assignText(m_comment, comment, "", kJobSource, __LINE__);
}

void JobC::setCodelistName(const char16_t* codelistName)
{
    // The limit is MAX_JOB_NAME_SIZE, 32, with which m_codelistName is declared; a code list name
    // has no constant of its own.
    assignText(m_codelistName, codelistName, "", kJobSource, __LINE__);
}

void JobC::setTimeZone(float timeZone)
{
    assignValue(m_values.timeZone, timeZone);
}

void JobC::setLeapSeconds(int8_t leapSeconds)
{
    assignValue(m_values.leapSeconds, leapSeconds);
}

void JobC::setCreationTime(double time)
{
    assignValue(m_values.creationTime, time);
}

void JobC::setLastModificationTime(double time)
{
    // Not compared with the creation time; keeping the two in order is up to the caller.
    assignValue(m_values.lastModificationTime, time);
}

void JobC::setAvgLimitPos(float limit)
{
    assignValue(m_values.avgLimitPos, limit);
}

void JobC::setAvgLimitHgt(float limit)
{
    assignValue(m_values.avgLimitHgt, limit);
}

void JobC::setInterseptionCircle(double radius)
{
    assignValue(m_values.interseptionCircle, radius);
}

void JobC::setKind(KindT kind)
{
    assignValue(m_values.kind, kind);
}

void JobC::setSubKind(SubKindT subKind)
{
    assignValue(m_values.subKind, subKind);
}

void JobC::setCodelistManagerTemplateId(uint32_t id)
{
    assignValue(m_values.codelistManagerTemplateId, id);
}

void JobC::modifyStatusFlag(uint16_t set, uint16_t clear)
{
    // With the flags at 0x0004, set 0x0003 and clear 0x0001 give 0x0006: bit 0 is named in both
    // and ends cleared. The masks have sixteen bits, so they cannot name a bit that getStatusFlag
    // would cut off.
    modifyStatusWord<uint32_t>(m_values.statusFlag, set, clear);
}

void JobC::setAveragingMode(AveragingModeEnumT mode)
{
    assignValue(m_values.averagingMode, mode);
}

void JobC::modifyDatumForAveraging(uint8_t set, uint8_t clear)
{
    // The same rule with masks of eight bits: 0x05 with set 0x02 and clear 0x04 becomes 0x03.
    modifyStatusWord<uint32_t>(m_values.datumForAveraging, set, clear);
}

void JobC::setCodeDescriptorSorting(int32_t sorting)
{
    assignValue(m_values.codeDescriptorSorting, sorting);
}

void JobC::setAbsDiffLimitEasting(float limit)
{
    assignValue(m_values.absDiffLimitEasting, limit);
}

void JobC::setAbsDiffLimitNorthing(float limit)
{
    assignValue(m_values.absDiffLimitNorthing, limit);
}

void JobC::setAbsDiffLimitHeight(float limit)
{
    assignValue(m_values.absDiffLimitHeight, limit);
}

void JobC::setAbsDiffLimitCartesian_X(float limit)
{
    assignValue(m_values.absDiffLimitCartesianX, limit);
}

void JobC::setAbsDiffLimitCartesian_Y(float limit)
{
    assignValue(m_values.absDiffLimitCartesianY, limit);
}

void JobC::setAbsDiffLimitCartesian_Z(float limit)
{
    assignValue(m_values.absDiffLimitCartesianZ, limit);
}

void JobC::setInitialRectangleWGS84(const RectangleC& rectangle)
{
    assignValue(m_values.initialRectangleWGS84, rectangle);
}

void JobC::setInitialRectangleLocal(const RectangleC& rectangle)
{
    assignValue(m_values.initialRectangleLocal, rectangle);
}

void JobC::setInitialRectangleLocal2(const RectangleC& rectangle)
{
    assignValue(m_values.initialRectangleLocal2, rectangle);
}

unsigned long JobC::getSize() const
{
    const DatabaseRefC database = get_object_id().get_database_ref();
    // Leaves before the storage is asked, since there is none to open for a null reference. A
    // result of 0 here means no database, not an empty one.
    if (database.is_null()) {
        return 0;
    }
    // Asked anew on each call and not kept in the job, so two calls may give different sizes.
    return d_DatabaseC::openStorageOf(database, __LINE__).getOpenDatabaseSize();
}

}  // namespace ODM
