/*
 * Forwards the calibration record's calls to the implementation object behind GetImpl(): setters
 * unwrap the handle they are given, and getters of values and references wrap a fresh copy.
 */
#include "Api/ODM_DbRexaCalibration.h"

#include "Api/ODM_DbRefValue.h"
#include "Api/ODM_DbRexaCalibrationExtent.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbRexaCalibrationHandlesEntered = registerKindHandles<DbRexaCalibrationKindT>();

}  // namespace

DbRexaCalibrationC* DbRexaCalibrationC::CreateRexaCalibration(DbDatabaseC* database)
{
    return create(database);
}

DbRexaCalibrationC* DbRexaCalibrationC::CreateRexaCalibration(DbDatabaseC* database, DbRexaCalibrationC* source)
{
    return create(database, source);
}

SDI::RexaCalibrationDataC DbRexaCalibrationC::GetRexaCalibrationData() const
{
    // The values are copied into a new object, so editing the result leaves the calibration as it
    // was until SetRexaCalibrationData is called with it.
    return SDI::RexaCalibrationDataC(new RexaCalibrationDataC(GetImpl()->getRexaCalibrationData()));
}

void DbRexaCalibrationC::SetRexaCalibrationData(const SDI::RexaCalibrationDataC& data)
{
    GetImpl()->setRexaCalibrationData(*data.GetImpl());
}

// Pointing the returned handle at another instrument does not change the calibration;
// SetInstrumentInfo does.
DbInstrumentInfoRefC DbRexaCalibrationC::GetInstrumentInfo() const
{
    return refHandleOf<DbInstrumentInfoRefC>(GetImpl()->getInstrumentInfo());
}

void DbRexaCalibrationC::SetInstrumentInfo(const DbInstrumentInfoRefC& instrumentInfo)
{
    GetImpl()->setInstrumentInfo(instrumentInfo.GetReference());
}

}  // namespace ODM
