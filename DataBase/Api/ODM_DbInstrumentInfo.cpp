/*
 * Exposes instrument records through their handle: creation goes to the shared create of the
 * record template, while the getters and setters forward to the internal object from GetImpl.
 * Loading the library also registers the family's handles through a static initialiser.
 */
#include "Api/ODM_DbInstrumentInfo.h"

#include "Api/ODM_DbInstrumentInfoExtent.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbInstrumentInfoHandlesEntered = registerKindHandles<DbInstrumentInfoKindT>();

}  // namespace

DbInstrumentInfoC* DbInstrumentInfoC::CreateInstrumentInfo(DbDatabaseC* database)
{
    return create(database);
}

DbInstrumentInfoC* DbInstrumentInfoC::CreateInstrumentInfo(DbDatabaseC* database, DbInstrumentInfoC* source)
{
    return create(database, source);
}

SDI::InstrumentInfoDataC DbInstrumentInfoC::GetInstrumentInfoData() const
{
    // A new data object is built from the record's, so changing the result alters the record only
    // after SetInstrumentInfoData.
    return SDI::InstrumentInfoDataC(new InstrumentInfoDataC(GetImpl()->getInstrumentInfoData()));
}

void DbInstrumentInfoC::SetInstrumentInfoData(const SDI::InstrumentInfoDataC& data)
{
    GetImpl()->setInstrumentInfoData(*data.GetImpl());
}

InstrumentInfoC::InstrumentGroupKindT DbInstrumentInfoC::GetInstrumentGroup() const
{
    return GetImpl()->getInstrumentGroup();
}

void DbInstrumentInfoC::SetInstrumentGroup(InstrumentInfoC::InstrumentGroupKindT group)
{
    GetImpl()->setInstrumentGroup(group);
}

}  // namespace ODM
