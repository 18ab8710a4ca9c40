/*
 * Carries a calibration from object to record and back. objectToRecord and recordToObject are
 * mirror images: a field written by one is read by the other, so a change to either needs the same
 * change in its partner. The instrument info travels as an id alone and becomes a reference again
 * on reading. createExtentImpl supplies the extent over these records, and printDBG lists a few of
 * their fields.
 */
#include "ODB/Odb_Dbs/ODM_ST4RexaCalibrationMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4RexaCalibrationExtentImpl.h"
#include "ODB/Odb_Ool/ODM_InstrumentInfo.h"

#include <cstdio>

namespace ODM {

namespace {

const ST4StorageC::MapperEntryT<ST4RexaCalibrationMapperC> kRexaCalibrationMapperEntry(DCI_RexaCalibration);

}  // namespace

ExtentImplI* ST4RexaCalibrationMapperC::createExtentImpl()
{
    // The lock is a local made before the return, so it covers reading the project handle and
    // database reference as well as building the extent.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4RexaCalibrationExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4RexaCalibrationMapperC::objectToRecord(RexaCalibrationC& calibration, ST4_REXA_CALIBRATION& record,
                                               BlobsT& /*blobs*/)
{
    calibration.sync_references();
    record = ST4_REXA_CALIBRATION{};
    record.ulCalNum = calibration.get_unique_id();
    // The id keeps its 32 bits in a signed field, and recordToObject casts it back: 3000000000 is
    // held as -1294967296 and returns as 3000000000.
    record.lInfNum = std::int32_t(calibration.getInstrumentInfo().get_object_id().get_unique_id());
    const RexaCalibrationDataC data = calibration.getRexaCalibrationData();
    record.dCreateTime = data.getCreationTime();
    record.dValue1 = data.getCompensatorLongitudinalIndexError();
    record.dValue2 = data.getCompensatorTransversalIndexError();
    record.dVtIdxErr = data.getVerticalIndexError();
    record.dValue4 = data.getHzCollimationError();
    record.dTiltAxErr = data.getTiltingAxisError();
    record.dValue6 = data.getHorizontalLockonError();
    record.dValue7 = data.getVerticalLockonError();
}

std::unique_ptr<RexaCalibrationC> ST4RexaCalibrationMapperC::recordToObject(const ST4_REXA_CALIBRATION& record,
                                                                            const ObjectIdC& id)
{
    const d_RefC<InstrumentInfoC> instrument(
        ObjectIdC(m_storage.getDatabaseRef(), DCI_InstrumentInfo, std::uint32_t(record.lInfNum)));
    // The arguments are matched by position and are all plain numbers, so two swapped ones would
    // still compile and silently exchange calibration values.
    const RexaCalibrationDataC data(record.dCreateTime, record.dValue1, record.dValue2, record.dVtIdxErr,
                                    record.dValue4, record.dTiltAxErr, record.dValue6, record.dValue7);
    return std::make_unique<RexaCalibrationC>(id, data, instrument);
}

void ST4RexaCalibrationMapperC::printDBG()
{
    printRecords(">>>>>> STORED REXA CALIBRATIONS >>>>>\n\n"
                 "CalNum | InfNum | VtIdxErr  | TiltAxErr | CreaTime \n",
                 [](const ST4_REXA_CALIBRATION& record) {
                     // The instrument id passes through uint32_t before widening; otherwise a
                     // negative field would be sign-extended where long has 64 bits and print as a
                     // huge number.
                     std::printf("  %3lu  |  %3lu   | %4.4f | %4.4f | %4.4f \n",
                                 static_cast<unsigned long>(record.ulCalNum),
                                 static_cast<unsigned long>(std::uint32_t(record.lInfNum)), record.dVtIdxErr,
                                 record.dTiltAxErr, record.dCreateTime);
                 },
                 51);
}

}  // namespace ODM
