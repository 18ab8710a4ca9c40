/*
 * Maps the calls of a feature result handle onto the result object behind it. Loading the library
 * also runs registerKindHandles for the family, so the constant that triggers it has to stay
 * although no method reads it. References are unwrapped with GetReference on the way in and
 * wrapped by refHandleOf on the way out; blocks go through GetImpl and blockHandleOf in the same
 * way.
 */
#include "Api/ODM_DbFeatureResult.h"

#include "Api/ODM_DbFeatureResultExtent.h"
#include "Api/ODM_DbRefValue.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbFeatureResultHandlesEntered = registerKindHandles<DbFeatureResultKindT>();

}  // namespace

DbFeatureResultC* DbFeatureResultC::CreateFeatureResult(DbDatabaseC* database)
{
    return create(database);
}

DbFeatureResultC* DbFeatureResultC::CreateFeatureResult(DbDatabaseC* database, DbFeatureResultC* source)
{
    return create(database, source);
}

DbApplicationRefC DbFeatureResultC::GetApplication() const
{
    return refHandleOf<DbApplicationRefC>(GetImpl()->getApplication());
}

void DbFeatureResultC::SetApplication(const DbApplicationRefC& application)
{
    GetImpl()->setApplication(application.GetReference());
}

DbFeatureRefC DbFeatureResultC::GetFeature() const
{
    return refHandleOf<DbFeatureRefC>(GetImpl()->getFeature());
}

void DbFeatureResultC::SetFeature(const DbFeatureRefC& feature)
{
    GetImpl()->setFeature(feature.GetReference());
}

const char* DbFeatureResultC::GetRoleName() const
{
    return GetImpl()->getRoleName();
}

void DbFeatureResultC::SetRoleName(const char* roleName)
{
    GetImpl()->setRoleName(roleName);
}

std::uint32_t DbFeatureResultC::GetSequenceNumber() const
{
    return GetImpl()->getSequenceNumber();
}

void DbFeatureResultC::SetSequenceNumber(std::uint32_t number)
{
    GetImpl()->setSequenceNumber(number);
}

double DbFeatureResultC::GetTimeStamp() const
{
    return GetImpl()->getTimeStamp();
}

void DbFeatureResultC::SetTimeStamp(double timeStamp)
{
    GetImpl()->setTimeStamp(timeStamp);
}

std::uint16_t DbFeatureResultC::GetFeatureResultFlag() const
{
    return GetImpl()->getFeatureResultFlag();
}

void DbFeatureResultC::ModifyFeatureResultFlag(std::uint16_t set, std::uint16_t clear)
{
    // A bit named in both masks ends up cleared: flag 0x1 with set 0x2 and clear 0x3 gives (0x1 |
    // 0x2) & ~0x3 = 0.
    GetImpl()->modifyFeatureResultFlag(set, clear);
}

DbGenericResultC* DbFeatureResultC::GetGenericFeatureResData(const char* name)
{
    return blockHandleOf(GetImpl()->getGenericFeatureResData(name));
}

void DbFeatureResultC::SetGenericFeatureResData(DbGenericResultC* block)
{
    // A null handle has no object to unwrap, so null itself is passed on, which removes the block.
    GetImpl()->setGenericFeatureResData(block != nullptr ? block->GetImpl() : nullptr);
}

const DbGenericResultC* DbFeatureResultC::PeekGenericFeatureResData() const
{
    return blockHandleOf(GetImpl()->peekGenericFeatureResData());
}

}  // namespace ODM
