/*
 * Puts a handle over a job record: the accessors fetch the wrapped JobC through GetImpl and pass
 * values on, leaving limits and change marks to that object. The import functions are static and
 * work between two databases; they unwrap the database, filter and memento handles and leave the
 * copying to JobC. One memento runs through an import, from PrepareImport over the import calls to
 * FinishImport, and carries the map from source objects to their copies.
 */
#include "Api/ODM_DbJob.h"

#include "Api/ODM_DbApplicationFilter.h"
#include "Api/ODM_DbCodeDescriptorFilter.h"
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbJobImportMemento.h"
#include "Api/ODM_DbJobRef.h"
#include "Api/ODM_DbTechnicalPointFilter.h"
#include "Api/ODM_DbTransformationSetRef.h"
#include "ODB/Odb_Ool/ODM_JobImportMemento.h"

namespace ODM {

namespace {

// The job's handles are made for its objects from the library's load on.
[[maybe_unused]] const bool g_jobHandlesEntered = registerKindHandles<DbJobKindT>();

}  // namespace

DbJobC* DbJobC::CreateJob(DbDatabaseC* database)
{
    return create(database);
}

DbJobC* DbJobC::CreateJob(DbDatabaseC* database, DbJobC* source)
{
    return create(database, source);
}

void DbJobC::SetName(const char16_t* text)
{
    GetImpl()->setName(text);
}

// The handle passes on the record's pointer without copying the text, as do the other text
// getters. Copy the text if it must outlast a change or the release of the record.
const char16_t* DbJobC::GetName() const
{
    return GetImpl()->getName();
}

void DbJobC::SetCreator(const char16_t* text)
{
    GetImpl()->setCreator(text);
}

const char16_t* DbJobC::GetCreator() const
{
    return GetImpl()->getCreator();
}

void DbJobC::SetFieldParty(const char16_t* text)
{
    GetImpl()->setFieldParty(text);
}

const char16_t* DbJobC::GetFieldParty() const
{
    return GetImpl()->getFieldParty();
}

void DbJobC::SetClient(const char16_t* text)
{
    GetImpl()->setClient(text);
}

const char16_t* DbJobC::GetClient() const
{
    return GetImpl()->getClient();
}

void DbJobC::SetStreet(const char16_t* text)
{
    GetImpl()->setStreet(text);
}

const char16_t* DbJobC::GetStreet() const
{
    return GetImpl()->getStreet();
}

void DbJobC::SetMapReference(const char16_t* text)
{
    GetImpl()->setMapReference(text);
}

const char16_t* DbJobC::GetMapReference() const
{
    return GetImpl()->getMapReference();
}

void DbJobC::SetComment(const char16_t* text)
{
    GetImpl()->setComment(text);
}

const char16_t* DbJobC::GetComment() const
{
    return GetImpl()->getComment();
}

void DbJobC::SetCodelistName(const char16_t* text)
{
    GetImpl()->setCodelistName(text);
}

const char16_t* DbJobC::GetCodelistName() const
{
    return GetImpl()->getCodelistName();
}

// Hours may carry a fraction: 5.5 stands for 5 hours 30 minutes and is exact in a float.
void DbJobC::SetTimeZone(float value)
{
    GetImpl()->setTimeZone(value);
}

float DbJobC::GetTimeZone() const
{
    return GetImpl()->getTimeZone();
}

void DbJobC::SetCreationTime(double value)
{
    GetImpl()->setCreationTime(value);
}

double DbJobC::GetCreationTime() const
{
    return GetImpl()->getCreationTime();
}

void DbJobC::SetLastModificationTime(double value)
{
    GetImpl()->setLastModificationTime(value);
}

double DbJobC::GetLastModificationTime() const
{
    return GetImpl()->getLastModificationTime();
}

// The value is not range-checked here. A limit such as 0.05 has no exact float form, so what comes
// back differs from the double 0.05; compare it as a float.
void DbJobC::SetAvgLimitPos(float value)
{
    GetImpl()->setAvgLimitPos(value);
}

float DbJobC::GetAvgLimitPos() const
{
    return GetImpl()->getAvgLimitPos();
}

void DbJobC::SetAvgLimitHgt(float value)
{
    GetImpl()->setAvgLimitHgt(value);
}

float DbJobC::GetAvgLimitHgt() const
{
    return GetImpl()->getAvgLimitHgt();
}

void DbJobC::SetInterseptionCircle(double value)
{
    GetImpl()->setInterseptionCircle(value);
}

double DbJobC::GetInterseptionCircle() const
{
    return GetImpl()->getInterseptionCircle();
}

void DbJobC::SetKind(KindT value)
{
    GetImpl()->setKind(value);
}

DbJobC::KindT DbJobC::GetKind() const
{
    return GetImpl()->getKind();
}

void DbJobC::SetSubKind(SubKindT value)
{
    GetImpl()->setSubKind(value);
}

DbJobC::SubKindT DbJobC::GetSubKind() const
{
    return GetImpl()->getSubKind();
}

void DbJobC::SetAveragingMode(AveragingModeEnumT value)
{
    GetImpl()->setAveragingMode(value);
}

DbJobC::AveragingModeEnumT DbJobC::GetAveragingMode() const
{
    return GetImpl()->getAveragingMode();
}

void DbJobC::SetCodeDescriptorSorting(std::int32_t value)
{
    GetImpl()->setCodeDescriptorSorting(value);
}

std::int32_t DbJobC::GetCodeDescriptorSorting() const
{
    return GetImpl()->getCodeDescriptorSorting();
}

void DbJobC::SetAbsDiffLimitEasting(float value)
{
    GetImpl()->setAbsDiffLimitEasting(value);
}

float DbJobC::GetAbsDiffLimitEasting() const
{
    return GetImpl()->getAbsDiffLimitEasting();
}

void DbJobC::SetAbsDiffLimitNorthing(float value)
{
    GetImpl()->setAbsDiffLimitNorthing(value);
}

float DbJobC::GetAbsDiffLimitNorthing() const
{
    return GetImpl()->getAbsDiffLimitNorthing();
}

void DbJobC::SetAbsDiffLimitHeight(float value)
{
    GetImpl()->setAbsDiffLimitHeight(value);
}

float DbJobC::GetAbsDiffLimitHeight() const
{
    return GetImpl()->getAbsDiffLimitHeight();
}

void DbJobC::SetAbsDiffLimitCartesian_X(float value)
{
    GetImpl()->setAbsDiffLimitCartesian_X(value);
}

float DbJobC::GetAbsDiffLimitCartesian_X() const
{
    return GetImpl()->getAbsDiffLimitCartesian_X();
}

void DbJobC::SetAbsDiffLimitCartesian_Y(float value)
{
    GetImpl()->setAbsDiffLimitCartesian_Y(value);
}

float DbJobC::GetAbsDiffLimitCartesian_Y() const
{
    return GetImpl()->getAbsDiffLimitCartesian_Y();
}

void DbJobC::SetAbsDiffLimitCartesian_Z(float value)
{
    GetImpl()->setAbsDiffLimitCartesian_Z(value);
}

float DbJobC::GetAbsDiffLimitCartesian_Z() const
{
    return GetImpl()->getAbsDiffLimitCartesian_Z();
}

void DbJobC::SetInitialRectangleWGS84(const RectangleC& rectangle)
{
    GetImpl()->setInitialRectangleWGS84(rectangle);
}

// The rectangle is returned by value, so to change the stored one, alter the result and hand it to
// the setter.
RectangleC DbJobC::GetInitialRectangleWGS84() const
{
    return GetImpl()->getInitialRectangleWGS84();
}

void DbJobC::SetInitialRectangleLocal(const RectangleC& rectangle)
{
    GetImpl()->setInitialRectangleLocal(rectangle);
}

RectangleC DbJobC::GetInitialRectangleLocal() const
{
    return GetImpl()->getInitialRectangleLocal();
}

void DbJobC::SetInitialRectangleLocal2(const RectangleC& rectangle)
{
    GetImpl()->setInitialRectangleLocal2(rectangle);
}

RectangleC DbJobC::GetInitialRectangleLocal2() const
{
    return GetImpl()->getInitialRectangleLocal2();
}

void DbJobC::SetLeapSeconds(char seconds)
{
    // Whether plain char is signed depends on the platform, so the cast fixes the signed 8-bit
    // form the record takes. 18 passes unchanged; where char is unsigned, 251 goes in as -5 and
    // the getter's cast turns it back into 251.
    GetImpl()->setLeapSeconds(static_cast<std::int8_t>(seconds));
}

char DbJobC::GetLeapSeconds() const
{
    return static_cast<char>(GetImpl()->getLeapSeconds());
}

// Ids must fit in 32 bits. Where unsigned long has 64, the cast drops the upper half: 4294967297
// would go in as 1. The getter only widens and loses nothing.
void DbJobC::SetCodelistManagerTemplateId(unsigned long id)
{
    GetImpl()->setCodelistManagerTemplateId(static_cast<std::uint32_t>(id));
}

unsigned long DbJobC::GetCodelistManagerTemplateId() const
{
    return GetImpl()->getCodelistManagerTemplateId();
}

bool DbJobC::GetVersionFailureFlag() const
{
    return GetImpl()->getVersionFailureFlag();
}

bool DbJobC::GetSemanticFailureFlag() const
{
    return GetImpl()->getSemanticFailureFlag();
}

// With flags 0x0001, set 0x0006 and clear 0x0002 the result is 0x0005: the OR gives 0x0007, then
// clearing takes out 0x0002. Bits named in neither argument keep their state.
void DbJobC::ModifyStatusFlag(unsigned short set, unsigned short clear)
{
    GetImpl()->modifyStatusFlag(set, clear);
}

unsigned short DbJobC::GetStatusFlag() const
{
    return GetImpl()->getStatusFlag();
}

// Follows the same rule as ModifyStatusFlag on 8 bits. To store an exact value, pass it as set and
// its complement as clear: 0x03 and 0xFC turn 0x10 into 0x13 and then 0x03.
void DbJobC::ModifyDatumForAveraging(unsigned char set, unsigned char clear)
{
    GetImpl()->modifyDatumForAveraging(set, clear);
}

unsigned char DbJobC::GetDatumForAveraging() const
{
    return GetImpl()->getDatumForAveraging();
}

unsigned long DbJobC::GetSize() const
{
    return GetImpl()->getSize();
}

// Call this before the first import and use the same memento for the calls that belong together.
// Its map keeps an object from being copied twice and lets later copies refer to earlier ones;
// emptying it in between loses both.
void DbJobC::PrepareImport(DbJobImportMementoC& memento)
{
    JobC::prepareImport(*memento.GetImpl());
}

void DbJobC::FinishImport(DbJobImportMementoC& memento)
{
    JobC::finishImport(*memento.GetImpl());
}

unsigned long DbJobC::ImportCodeDescriptors(DbDatabaseC* source, DbDatabaseC* destination,
                                            DbJobImportMementoC& memento, unsigned long& copied, unsigned long& found,
                                            DbCodeDescriptorFilterC* filter)
{
    // A method must not be called on a null handle, so null is tested here and passed on as a null
    // object. JobC then raises the error for a missing job or takes a missing filter as no
    // restriction. The memento is a reference and has no null case.
    return JobC::importCodeDescriptors(source != nullptr ? source->GetImpl() : nullptr,
                                       destination != nullptr ? destination->GetImpl() : nullptr,
                                       *memento.GetImpl(), copied, found,
                                       filter != nullptr ? filter->GetImpl() : nullptr);
}

unsigned long DbJobC::ImportTechnicalPoints(DbDatabaseC* source, DbDatabaseC* destination, DbJobImportMementoC& memento,
                                            DbTechnicalPointFilterC* filter, bool withCodes)
{
    // withCodes is passed on as it is, so the refusal of true comes from JobC. Technical points
    // take over their creator application only if the memento already maps it, which makes the
    // order of the import calls matter.
    return JobC::importTechnicalPoints(source != nullptr ? source->GetImpl() : nullptr,
                                       destination != nullptr ? destination->GetImpl() : nullptr, *memento.GetImpl(),
                                       filter != nullptr ? filter->GetImpl() : nullptr, withCodes);
}

unsigned long DbJobC::ImportTransformationSet(const DbTransformationSetRefC& set, DbDatabaseC* destination,
                                              DbJobImportMementoC& memento)
{
    // No source database is passed, since the set's own reference leads to the records to copy. A
    // null destination is still passed on, so that JobC can report it.
    return JobC::importTransformationSet(set.GetReference(), destination != nullptr ? destination->GetImpl() : nullptr,
                                         *memento.GetImpl());
}

unsigned long DbJobC::ImportApplications(DbDatabaseC* source, DbDatabaseC* destination, DbJobImportMementoC& memento,
                                         DbApplicationFilterC* filter, bool withCodes)
{
    return JobC::importApplications(source != nullptr ? source->GetImpl() : nullptr,
                                    destination != nullptr ? destination->GetImpl() : nullptr, *memento.GetImpl(),
                                    filter != nullptr ? filter->GetImpl() : nullptr, withCodes);
}

}  // namespace ODM
