/*
 * Forwards the correction record's calls to its implementation object, handing out the correction
 * values as copies wrapped in handles and the modification time as a plain number.
 */
#include "Api/ODM_DbRexaCorrection.h"

#include "Api/ODM_DbRexaCorrectionExtent.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbRexaCorrectionHandlesEntered = registerKindHandles<DbRexaCorrectionKindT>();

}  // namespace

DbRexaCorrectionC* DbRexaCorrectionC::CreateRexaCorrection(DbDatabaseC* database)
{
    return create(database);
}

DbRexaCorrectionC* DbRexaCorrectionC::CreateRexaCorrection(DbDatabaseC* database, DbRexaCorrectionC* source)
{
    return create(database, source);
}

SDI::RexaCorrectionDataC DbRexaCorrectionC::GetRexaCorrectionData() const
{
    return SDI::RexaCorrectionDataC(new RexaCorrectionDataC(GetImpl()->getRexaCorrectionData()));
}

void DbRexaCorrectionC::SetRexaCorrectionData(const SDI::RexaCorrectionDataC& data)
{
    // The handle is dereferenced here, so it must hold a data object.
    GetImpl()->setRexaCorrectionData(*data.GetImpl());
}

double DbRexaCorrectionC::GetModificationTime() const
{
    return GetImpl()->getModificationTime();
}

// The time comes from the caller; SetRexaCorrectionData is not given one.
void DbRexaCorrectionC::SetModificationTime(double time)
{
    GetImpl()->setModificationTime(time);
}

}  // namespace ODM
