/*
 * Passes each call on a technical point handle to the storage object behind GetImpl() and
 * translates the types on the way. References are unwrapped with GetReference() and wrapped again
 * on return, positions are copied into new handles, and result blocks go through blockHandleOf and
 * blockImplOf. The namespace constant enters the family's handles as a side effect of its
 * initialization, so it matters although nothing reads it.
 */
#include "Api/ODM_DbTechnicalPoint.h"

#include "Api/ODM_DbRefValue.h"
#include "Api/ODM_DbTechnicalPointExtent.h"

#include <cstdint>

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbTechnicalPointHandlesEntered = registerKindHandles<DbTechnicalPointKindT>();

}  // namespace

DbTechnicalPointC* DbTechnicalPointC::CreateTechnicalPoint(DbDatabaseC* database)
{
    return create(database);
}

DbTechnicalPointC* DbTechnicalPointC::CreateTechnicalPoint(DbDatabaseC* database, DbTechnicalPointC* source)
{
    return create(database, source);
}

bool DbTechnicalPointC::IsEqual(const DbTechnicalPointC& other, bool compareReferences) const
{
    return GetImpl()->isEqual(*other.GetImpl(), compareReferences);
}

DbAbstractPointRefC DbTechnicalPointC::GetAbstractPoint() const
{
    // The reference is copied into a new d_RefC, so pointing the returned handle elsewhere does
    // not move the point; SetAbstractPoint does that.
    return DbAbstractPointRefC(new d_RefC<AbstractPointC>(GetImpl()->getAbstractPoint()));
}

void DbTechnicalPointC::SetAbstractPoint(const DbAbstractPointRefC& abstractPoint)
{
    GetImpl()->setAbstractPoint(abstractPoint.GetReference());
}

SDI::PositionC DbTechnicalPointC::GetPosition() const
{
    // A copy again: a changed position takes effect only when it is handed back through
    // SetPosition.
    return SDI::PositionC(new PositionC(GetImpl()->getPosition()));
}

void DbTechnicalPointC::SetPosition(const SDI::PositionC& position)
{
    GetImpl()->setPosition(*position.GetImpl());
}

SDI::PositionC::CoordinateClassEnumT DbTechnicalPointC::GetCoordinateClass() const
{
    return GetImpl()->getCoordinateClass();
}

void DbTechnicalPointC::SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT coordinateClass)
{
    GetImpl()->setCoordinateClass(coordinateClass);
}

double DbTechnicalPointC::GetTimeStamp() const
{
    return GetImpl()->getTimeStamp();
}

void DbTechnicalPointC::SetTimeStamp(double timeStamp)
{
    GetImpl()->setTimeStamp(timeStamp);
}

DbApplicationRefC DbTechnicalPointC::GetCreatorApplication() const
{
    return refHandleOf<DbApplicationRefC>(GetImpl()->getCreatorApplication());
}

void DbTechnicalPointC::SetCreatorApplication(const DbApplicationRefC& application)
{
    GetImpl()->setCreatorApplication(application.GetReference());
}

unsigned long DbTechnicalPointC::GetStatus() const
{
    return GetImpl()->getStatus();
}

void DbTechnicalPointC::ModifyStatus(unsigned long set, unsigned long clear)
{
    // The status has 32 bits: a bit past them names none, and the point is
    // left as it was rather than pass over it.
    if (set > UINT32_MAX || clear > UINT32_MAX) {
        // This call must not return, because the casts below would drop the high bits: 0x100000001
        // would arrive as 1. Where unsigned long has 32 bits the condition is never true.
        raiseKindHandleError(20006, "", DbTechnicalPointKindT::c_name, "", __LINE__);
    }
    // Clearing comes last: status 0x1 with set 0x6 and clear 0x3 gives 0x7, then 0x4.
    GetImpl()->modifyStatus(static_cast<uint32_t>(set), static_cast<uint32_t>(clear));
}

unsigned short DbTechnicalPointC::GetAveragingStatus() const
{
    return GetImpl()->getAveragingStatus();
}

void DbTechnicalPointC::ModifyAveragingStatus(unsigned short set, unsigned short clear)
{
    GetImpl()->modifyAveragingStatus(set, clear);
}

bool DbTechnicalPointC::HasGPSMeasData() const
{
    return GetImpl()->hasGPSMeasData();
}

bool DbTechnicalPointC::GetGPSMeasData(SDI::GPSMeasDataC* out) const
{
    return GetImpl()->getGPSMeasData(out != nullptr ? out->GetImpl() : nullptr);
}

void DbTechnicalPointC::SetGPSMeasData(const SDI::GPSMeasDataC& data)
{
    GetImpl()->setGPSMeasData(*data.GetImpl());
}

DbGenericResultC* DbTechnicalPointC::GetGenericResult(const char* name)
{
    return blockHandleOf(GetImpl()->getGenericResult(name));
}

// Pointers obtained earlier from GetGenericResult or PeekGenericResult must not be used after this
// call, since the block they name is destroyed.
void DbTechnicalPointC::SetGenericResult(DbGenericResultC* block)
{
    GetImpl()->setGenericResult(blockImplOf(block));
}

// Const, unlike GetGenericResult, which may have to make a block and so change the point.
const DbGenericResultC* DbTechnicalPointC::PeekGenericResult() const
{
    return blockHandleOf(GetImpl()->peekGenericResult());
}

}  // namespace ODM
