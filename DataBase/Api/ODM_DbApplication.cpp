/*
 * Forwards the application record's calls to its ApplicationC and converts values on the way:
 * references and generic blocks are unwrapped going in and wrapped coming out, and wide integers
 * are narrowed to 32 bits. The child sets are reached through the handles of the record's own set
 * objects. Loading the library registers the family's handles. A stored record comes from
 * CreateApplication inside an active transaction, with a constructed transient record as a
 * possible source.
 */
#include "Api/ODM_DbApplication.h"

#include "Api/ODM_DbPointResultSet.h"
#include "Api/ODM_DbRefValue.h"
#include "Api/ODM_DbRexaInstrumentSetupRef.h"

#include "Api/ODM_DbAllIterator.h"
#include "Api/ODM_DbApplicationExtent.h"
#include "Api/ODM_DbFeatureResultSet.h"
#include "Api/ODM_DbRexaMeasurementSet.h"
#include "Api/ODM_DbWord32.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbApplicationHandlesEntered = registerKindHandles<DbApplicationKindT>();

}  // namespace

DbApplicationC::DbApplicationC(ApplDomainKindT domainKind, unsigned long applType)
    : DbRecordT(new ApplicationC(domainKind, word32Of(applType)))
{
}

DbApplicationC::DbApplicationC(const char16_t* applId, ApplDomainKindT domainKind, unsigned long applType)
    : DbRecordT(new ApplicationC(applId, domainKind, word32Of(applType)))
{
}

// Type 0 is the one type below 15000 that SetApplType can still replace, so the caller can give
// the new record its type afterwards.
DbApplicationC* DbApplicationC::CreateApplication(DbDatabaseC* database)
{
    return createWith(database, ApplDomainKindT{0}, uint32_t{0});
}

DbApplicationC* DbApplicationC::CreateApplication(DbDatabaseC* database, DbApplicationC* source)
{
    return create(database, source);
}

const char16_t* DbApplicationC::GetApplId() const
{
    return GetImpl()->getApplId();
}

void DbApplicationC::SetApplId(const char16_t* applId)
{
    GetImpl()->setApplId(applId);
}

unsigned long DbApplicationC::GetVersion() const
{
    return GetImpl()->getVersion();
}

// Where unsigned long has 64 bits the cast keeps the low 32: 0x100000001 is stored as 1.
void DbApplicationC::SetVersion(unsigned long version)
{
    GetImpl()->setVersion(static_cast<uint32_t>(version));
}

DbApplicationC::ApplDomainKindT DbApplicationC::GetApplDomainKind() const
{
    return GetImpl()->getApplDomainKind();
}

void DbApplicationC::SetApplDomainKind(ApplDomainKindT domainKind)
{
    GetImpl()->setApplDomainKind(domainKind);
}

unsigned long DbApplicationC::GetApplType() const
{
    return GetImpl()->getApplType();
}

// A record of type 0 accepts 20000; a later 14999 raises 20051 and leaves 20000 in place. A record
// of type 100 refuses even 20000.
void DbApplicationC::SetApplType(unsigned long applType)
{
    GetImpl()->setApplType(word32Of(applType));
}

unsigned long DbApplicationC::GetApplInfoFlag() const
{
    return GetImpl()->getApplInfoFlag();
}

// With flags 5, set 2 and clear 3, the OR gives 7 and removing bits 0 and 1 leaves 4.
void DbApplicationC::ModifyApplInfoFlag(unsigned long set, unsigned long clear)
{
    GetImpl()->modifyApplInfoFlag(static_cast<uint32_t>(set), static_cast<uint32_t>(clear));
}

unsigned long DbApplicationC::GetLinkedObjectStatus() const
{
    return GetImpl()->getLinkedObjectStatus();
}

void DbApplicationC::ModifyLinkedObjectStatus(unsigned long set, unsigned long clear)
{
    GetImpl()->modifyLinkedObjectStatus(static_cast<uint32_t>(set), static_cast<uint32_t>(clear));
}

double DbApplicationC::GetCreationTime() const
{
    return GetImpl()->getCreationTime();
}

void DbApplicationC::SetCreationTime(double time)
{
    GetImpl()->setCreationTime(time);
}

double DbApplicationC::GetModificationTime() const
{
    return GetImpl()->getModificationTime();
}

void DbApplicationC::SetModificationTime(double time)
{
    GetImpl()->setModificationTime(time);
}

// Not const because asking can change the record: a missing block is created. Use
// PeekGenericSettings just to look.
DbGenericResultC* DbApplicationC::GetGenericSettings(const char* name)
{
    return blockHandleOf(GetImpl()->getGenericSettings(name));
}

// After success the record owns the block and the caller must not delete it; after 20020 it is
// still the caller's. The old block is destroyed, so pointers to it obtained earlier must not be
// used again.
void DbApplicationC::SetGenericSettings(DbGenericResultC* block)
{
    GetImpl()->setGenericSettings(blockImplOf(block));
}

const DbGenericResultC* DbApplicationC::PeekGenericSettings() const
{
    return blockHandleOf(GetImpl()->peekGenericSettings());
}

DbGenericResultC* DbApplicationC::GetGenericResult(const char* name)
{
    return blockHandleOf(GetImpl()->getGenericResult(name));
}

// The ownership rules of SetGenericSettings hold here too, for the separate results block.
void DbApplicationC::SetGenericResult(DbGenericResultC* block)
{
    GetImpl()->setGenericResult(blockImplOf(block));
}

const DbGenericResultC* DbApplicationC::PeekGenericResult() const
{
    return blockHandleOf(GetImpl()->peekGenericResult());
}

DbInstrumentInfoRefC DbApplicationC::GetInstrumentInfo() const
{
    return refHandleOf<DbInstrumentInfoRefC>(GetImpl()->getInstrumentInfo());
}

void DbApplicationC::SetInstrumentInfo(const DbInstrumentInfoRefC& instrumentInfo)
{
    GetImpl()->setInstrumentInfo(instrumentInfo.GetReference());
}

DbRexaInstrumentSetupRefC DbApplicationC::GetInstrumentSetup() const
{
    return refHandleOf<DbRexaInstrumentSetupRefC>(GetImpl()->getInstrumentSetup());
}

void DbApplicationC::SetInstrumentSetup(const DbRexaInstrumentSetupRefC& instrumentSetup)
{
    GetImpl()->setInstrumentSetup(instrumentSetup.GetReference());
}

bool DbApplicationC::HasPointResults() const
{
    return GetImpl()->hasPointResults();
}

bool DbApplicationC::HasRexaMeasurements() const
{
    return GetImpl()->hasRexaMeasurements();
}

bool DbApplicationC::HasFeatureResults() const
{
    return GetImpl()->hasFeatureResults();
}

// The downcast is unchecked: it relies on the set's GetApiBase giving a DbPointResultSetC. The
// record owns the set, so the caller must not delete it. The two getters below work the same way.
const DbPointResultSetC* DbApplicationC::GetPointResultSet() const
{
    return static_cast<const DbPointResultSetC*>(GetImpl()->getPointResultSet()->GetApiBase());
}

const DbFeatureResultSetC* DbApplicationC::GetFeatureResultSet() const
{
    return static_cast<const DbFeatureResultSetC*>(GetImpl()->getFeatureResultSet()->GetApiBase());
}

const DbRexaMeasurementSetC* DbApplicationC::GetRexaMeasurementSet() const
{
    return static_cast<const DbRexaMeasurementSetC*>(GetImpl()->getRexaMeasurementSet()->GetApiBase());
}

// An excludeMask of 5 leaves out item types 1 and 3. A reused iterator keeps its earlier
// exclusions as well; to bring a kind back, clear its bit with ModifyExcludeMask before this call.
// The iterator must hold its implementation object, or GetImpl raises 20003.
void DbApplicationC::SelectAllRelatedItems(DbAllIteratorC& iterator, unsigned long excludeMask,
                                           DbAbortTesterI* abortTester)
{
    // The mask has a bit per item type; higher bits name no type.
    GetImpl()->selectAllRelatedItems(*iterator.GetImpl(), static_cast<uint32_t>(excludeMask), abortTester);
}

// With compareReferences false, records that differ only in their instrument or set-up reference
// count as equal.
bool DbApplicationC::IsEqual(const DbApplicationC& other, bool compareReferences) const
{
    return GetImpl()->isEqual(*other.GetImpl(), compareReferences);
}

}  // namespace ODM
