/*
 * Forwards the attributes of a point result to its PointResultC, turning references and blocks
 * into handles on the way out and back into implementation objects on the way in. Loading the
 * library also registers the kind's handle makers. Those makers construct the handles with new, so
 * the kind's handle classes must be complete here, which is why the extent header is included
 * although no method uses an extent.
 */
#include "Api/ODM_DbPointResult.h"

#include "Api/ODM_DbPointResultExtent.h"
#include "Api/ODM_DbRefValue.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbPointResultHandlesEntered = registerKindHandles<DbPointResultKindT>();

}  // namespace

DbPointResultC* DbPointResultC::CreatePointResult(DbDatabaseC* database)
{
    return create(database);
}

DbPointResultC* DbPointResultC::CreatePointResult(DbDatabaseC* database, DbPointResultC* source)
{
    return create(database, source);
}

const char* DbPointResultC::GetRoleName() const
{
    return GetImpl()->getRoleName();
}

void DbPointResultC::SetRoleName(const char* roleName)
{
    GetImpl()->setRoleName(roleName);
}

double DbPointResultC::GetTimeStamp() const
{
    return GetImpl()->getTimeStamp();
}

void DbPointResultC::SetTimeStamp(double timeStamp)
{
    GetImpl()->setTimeStamp(timeStamp);
}

unsigned long DbPointResultC::GetSequenceNumber() const
{
    return GetImpl()->getSequenceNumber();
}

void DbPointResultC::SetSequenceNumber(unsigned long sequenceNumber)
{
    // The cast keeps the low 32 bits: where unsigned long has 64 bits, 4294967297 is stored as 1
    // and no error is raised by the cast.
    GetImpl()->setSequenceNumber(static_cast<std::uint32_t>(sequenceNumber));
}

DbTechnicalPointRefC DbPointResultC::GetTechnicalPoint() const
{
    return refHandleOf<DbTechnicalPointRefC>(GetImpl()->getTechnicalPoint());
}

void DbPointResultC::SetTechnicalPoint(const DbTechnicalPointRefC& point)
{
    GetImpl()->setTechnicalPoint(point.GetReference());
}

DbApplicationRefC DbPointResultC::GetApplication() const
{
    return refHandleOf<DbApplicationRefC>(GetImpl()->getApplication());
}

void DbPointResultC::SetApplication(const DbApplicationRefC& application)
{
    GetImpl()->setApplication(application.GetReference());
}

unsigned short DbPointResultC::GetPointResultFlag() const
{
    return GetImpl()->getPointResultFlag();
}

void DbPointResultC::ModifyPointResultFlag(unsigned short setMask, unsigned short clearMask)
{
    // For example, flag 0x0005 with setMask 0x0002 and clearMask 0x0003 becomes 0x0007 and then
    // 0x0004, since clearing comes last.
    GetImpl()->modifyPointResultFlag(setMask, clearMask);
}

DbGenericResultC* DbPointResultC::GetGenericPointResData(const char* name)
{
    // Even a read through this call can change the record when no block exists; use
    // PeekGenericPointResData just to look.
    return blockHandleOf(GetImpl()->getGenericPointResData(name));
}

void DbPointResultC::SetGenericPointResData(DbGenericResultC* block)
{
    GetImpl()->setGenericPointResData(blockImplOf(block));
}

const DbGenericResultC* DbPointResultC::PeekGenericPointResData() const
{
    return blockHandleOf(GetImpl()->peekGenericPointResData());
}

}  // namespace ODM
