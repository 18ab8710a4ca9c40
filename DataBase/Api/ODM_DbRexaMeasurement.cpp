/*
 * Translates between the handles callers use and the typed references, values and result block of
 * the measurement's implementation object. Measured values and references are handed out as
 * copies, so changing them does nothing to the measurement until they are set again. The result
 * block is the exception: its handle stands for the block the measurement owns, and a change made
 * through it reaches the measurement directly.
 */
#include "Api/ODM_DbRexaMeasurement.h"

#include "Api/ODM_DbRefValue.h"
#include "Api/ODM_DbRexaMeasurementExtent.h"
#include "Api/ODM_DbRexaMeasurementSet.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbRexaMeasurementHandlesEntered = registerKindHandles<DbRexaMeasurementKindT>();

}  // namespace

DbRexaMeasurementC* DbRexaMeasurementC::CreateRexaMeasurement(DbDatabaseC* database)
{
    return create(database);
}

DbRexaMeasurementC* DbRexaMeasurementC::CreateRexaMeasurement(DbDatabaseC* database, DbRexaMeasurementC* source)
{
    return create(database, source);
}

SDI::RexaMeasDataC DbRexaMeasurementC::GetRexaMeasData() const
{
    return SDI::RexaMeasDataC(new RexaMeasDataC(GetImpl()->getRexaMeasData()));
}

void DbRexaMeasurementC::SetRexaMeasData(const SDI::RexaMeasDataC& data)
{
    GetImpl()->setRexaMeasData(*data.GetImpl());
}

// The purpose type is an alias of the implementation's own enum, so it passes both ways without a
// conversion.
DbRexaMeasurementC::MeasurementPurposeKindT DbRexaMeasurementC::GetMeasurementPurpose() const
{
    return GetImpl()->getMeasurementPurpose();
}

void DbRexaMeasurementC::SetMeasurementPurpose(MeasurementPurposeKindT purpose)
{
    GetImpl()->setMeasurementPurpose(purpose);
}

DbRexaInstrumentSetupRefC DbRexaMeasurementC::GetRexaInstrumentSetup() const
{
    return refHandleOf<DbRexaInstrumentSetupRefC>(GetImpl()->getRexaInstrumentSetup());
}

void DbRexaMeasurementC::SetRexaInstrumentSetup(const DbRexaInstrumentSetupRefC& setup)
{
    GetImpl()->setRexaInstrumentSetup(setup.GetReference());
}

DbRexaCalibrationRefC DbRexaMeasurementC::GetRexaCalibration() const
{
    return refHandleOf<DbRexaCalibrationRefC>(GetImpl()->getRexaCalibration());
}

void DbRexaMeasurementC::SetRexaCalibration(const DbRexaCalibrationRefC& calibration)
{
    GetImpl()->setRexaCalibration(calibration.GetReference());
}

DbRexaCorrectionRefC DbRexaMeasurementC::GetRexaCorrection() const
{
    return refHandleOf<DbRexaCorrectionRefC>(GetImpl()->getRexaCorrection());
}

void DbRexaMeasurementC::SetRexaCorrection(const DbRexaCorrectionRefC& correction)
{
    GetImpl()->setRexaCorrection(correction.GetReference());
}

DbApplicationRefC DbRexaMeasurementC::GetApplication() const
{
    return refHandleOf<DbApplicationRefC>(GetImpl()->getApplication());
}

void DbRexaMeasurementC::SetApplication(const DbApplicationRefC& application)
{
    GetImpl()->setApplication(application.GetReference());
}

DbTechnicalPointRefC DbRexaMeasurementC::GetResultTechPoint() const
{
    return refHandleOf<DbTechnicalPointRefC>(GetImpl()->getResultTechPoint());
}

void DbRexaMeasurementC::SetResultTechPoint(const DbTechnicalPointRefC& point)
{
    GetImpl()->setResultTechPoint(point.GetReference());
}

// The name matters only when a block has to be made: asked for "A" on a measurement without a
// block and then for "B", both calls give the block named "A".
DbGenericResultC* DbRexaMeasurementC::GetMeasurementResult(const char* name)
{
    return blockHandleOf(GetImpl()->getMeasurementResult(name));
}

// Suited to plain reading, since GetMeasurementResult can modify the measurement just by being
// called.
const DbGenericResultC* DbRexaMeasurementC::PeekMeasurementResult() const
{
    return blockHandleOf(GetImpl()->peekMeasurementResult());
}

void DbRexaMeasurementC::SetMeasurementResult(DbGenericResultC* block)
{
    // Null is refused before the block is touched, because the call below goes through the pointer
    // to reach its implementation.
    if (block == nullptr) {
        raiseKindHandleError(20003, "SetMeasurementResult: a measurement's block cannot be taken away\n",
                             DbRexaMeasurementKindT::c_name, "", __LINE__);
    }
    // Ownership passes with the implementation, so after success the caller must not delete the
    // block. A block of capacity 15000 is taken; one of 15001 is refused and stays with the
    // caller.
    GetImpl()->setMeasurementResult(block->GetImpl());
}

}  // namespace ODM
