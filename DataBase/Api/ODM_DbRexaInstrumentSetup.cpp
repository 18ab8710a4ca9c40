/*
 * Puts handles around the attributes of a set-up, which live in the implementation object reached
 * through GetImpl(). The set-up values and the references leave as new copies and enter by being
 * unwrapped, so a change to something read from the record has to be handed back through its
 * setter. The modification time travels as a plain double.
 */
#include "Api/ODM_DbRexaInstrumentSetup.h"

#include "Api/ODM_DbRefValue.h"
#include "Api/ODM_DbRexaInstrumentSetupExtent.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbRexaInstrumentSetupHandlesEntered = registerKindHandles<DbRexaInstrumentSetupKindT>();

}  // namespace

DbRexaInstrumentSetupC* DbRexaInstrumentSetupC::CreateRexaInstrumentSetup(DbDatabaseC* database)
{
    return create(database);
}

DbRexaInstrumentSetupC* DbRexaInstrumentSetupC::CreateRexaInstrumentSetup(DbDatabaseC* database,
                                                                          DbRexaInstrumentSetupC* source)
{
    return create(database, source);
}

SDI::RexaSetupDataC DbRexaInstrumentSetupC::GetRexaSetupData() const
{
    return SDI::RexaSetupDataC(new RexaSetupDataC(GetImpl()->getRexaSetupData()));
}

void DbRexaInstrumentSetupC::SetRexaSetupData(const SDI::RexaSetupDataC& data)
{
    // The data object behind the handle is passed by dereference, so an empty handle must not come
    // this far.
    GetImpl()->setRexaSetupData(*data.GetImpl());
}

double DbRexaInstrumentSetupC::GetModificationTime() const
{
    return GetImpl()->getModificationTime();
}

void DbRexaInstrumentSetupC::SetModificationTime(double time)
{
    GetImpl()->setModificationTime(time);
}

DbTechnicalPointRefC DbRexaInstrumentSetupC::GetStationTechPoint() const
{
    // A new reference is allocated on each call, so two calls give handles that can be re-pointed
    // independently of each other.
    return refHandleOf<DbTechnicalPointRefC>(GetImpl()->getStationTechPoint());
}

// The station, source-station and back-side points share one handle type, so the compiler cannot
// notice a point passed to the wrong setter.
void DbRexaInstrumentSetupC::SetStationTechPoint(const DbTechnicalPointRefC& point)
{
    GetImpl()->setStationTechPoint(point.GetReference());
}

DbTechnicalPointRefC DbRexaInstrumentSetupC::GetSourceStationTechPoint() const
{
    return refHandleOf<DbTechnicalPointRefC>(GetImpl()->getSourceStationTechPoint());
}

void DbRexaInstrumentSetupC::SetSourceStationTechPoint(const DbTechnicalPointRefC& point)
{
    GetImpl()->setSourceStationTechPoint(point.GetReference());
}

DbTechnicalPointRefC DbRexaInstrumentSetupC::GetBackSideTechPoint() const
{
    return refHandleOf<DbTechnicalPointRefC>(GetImpl()->getBackSideTechPoint());
}

void DbRexaInstrumentSetupC::SetBackSideTechPoint(const DbTechnicalPointRefC& point)
{
    GetImpl()->setBackSideTechPoint(point.GetReference());
}

DbInstrumentInfoRefC DbRexaInstrumentSetupC::GetInstrumentInfo() const
{
    return refHandleOf<DbInstrumentInfoRefC>(GetImpl()->getInstrumentInfo());
}

void DbRexaInstrumentSetupC::SetInstrumentInfo(const DbInstrumentInfoRefC& instrumentInfo)
{
    GetImpl()->setInstrumentInfo(instrumentInfo.GetReference());
}

}  // namespace ODM
