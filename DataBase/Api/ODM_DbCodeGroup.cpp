/*
 * Gives callers a handle to a code group. The accessors pass straight to the CodeGroupC behind
 * GetImpl(), and both creators hand over to the record template's create().
 */
#include "Api/ODM_DbCodeGroup.h"

#include "Api/ODM_DbCodeGroupExtent.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbCodeGroupHandlesEntered = registerKindHandles<DbCodeGroupKindT>();

}  // namespace

DbCodeGroupC::DbCodeGroupC(const char16_t* name) : DbRecordT(new CodeGroupC(name)) {}

DbCodeGroupC* DbCodeGroupC::CreateCodeGroup(DbDatabaseC* database)
{
    return create(database);
}

DbCodeGroupC* DbCodeGroupC::CreateCodeGroup(DbDatabaseC* database, DbCodeGroupC* source)
{
    return create(database, source);
}

const char16_t* DbCodeGroupC::GetName() const
{
    return GetImpl()->getName();
}

void DbCodeGroupC::SetName(const char16_t* name)
{
    GetImpl()->setName(name);
}

unsigned char DbCodeGroupC::GetStatus() const
{
    return GetImpl()->getStatus();
}

void DbCodeGroupC::ModifyStatus(unsigned char set, unsigned char clear)
{
    // Status 0x01 with set 0x06 and clear 0x02 becomes 0x07, then 0x05.
    GetImpl()->modifyStatus(set, clear);
}

}  // namespace ODM
