/*
 * Translates total-station measurements between the object layer and their stored records.
 * objectToRecord flattens a measurement into numbers, a UTF-8 name and a serialized result block;
 * recordToObject rebuilds the object from the same fields, so the two must change together. The
 * buffer behind the record's variable-length part belongs to the separate BlobsT argument, which
 * has to outlive the record's use. A namespace-scope entry ties the mapper to its class id.
 */
#include "ODB/Odb_Dbs/ODM_ST4RexaMeasurementMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4RecordBlob.h"
#include "ODB/Odb_Dbs/ODM_ST4RexaMeasurementExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4TextField.h"
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_RexaCalibration.h"
#include "ODB/Odb_Ool/ODM_RexaCorrection.h"
#include "ODB/Odb_Ool/ODM_RexaInstrumentSetup.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"

#include <cstdio>

namespace ODM {

namespace {

constexpr unsigned kMeasurementNameSize = 16;
// Three UTF-8 bytes for each of 16 characters give 3 * 16 = 48. Characters that take four bytes
// fill the field sooner: 16 of them would need 64.
constexpr unsigned int kST4RexaMeasurementMapperNameBytes = 3 * kMeasurementNameSize;

// Nothing below uses this object by name; constructing it during static initialization is what
// pairs the class id with the mapper type.
const ST4StorageC::MapperEntryT<ST4RexaMeasurementMapperC> kRexaMeasurementMapperEntry(DCI_RexaMeasurement);

using DataT = RexaMeasDataC;

}  // namespace

ExtentImplI* ST4RexaMeasurementMapperC::createExtentImpl()
{
    // Held until the return, so the project handle and database reference are read, and the extent
    // built from them, under one hold of the storage mutex.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4RexaMeasurementExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4RexaMeasurementMapperC::objectToRecord(RexaMeasurementC& measurement, ST4_REXA_MEASUREMENT& record,
                                               BlobsT& blobs)
{
    const DataT data = measurement.getRexaMeasData();
    record = ST4_REXA_MEASUREMENT{};
    // Comes before the synchronisation and the blob: when the name does not fit, the error leaves
    // the measurement's references and `blobs` as they were.
    putUtf8Field(WStringC<kMeasurementNameSize>(data.getReflectorName()), record.szText, kST4RexaMeasurementMapperNameBytes, c_source, __LINE__);
    measurement.sync_references();
    record.ulMeasNum = measurement.get_unique_id();
    record.ulApplNum = measurement.getApplication().get_object_id().get_unique_id();
    record.ulSetupNum = measurement.getRexaInstrumentSetup().get_object_id().get_unique_id();
    record.ulCorrNum = measurement.getRexaCorrection().get_object_id().get_unique_id();
    record.ulCalNum = measurement.getRexaCalibration().get_object_id().get_unique_id();
    record.ulTPntNum = measurement.getResultTechPoint().get_object_id().get_unique_id();
    record.ulState = std::uint32_t(data.getMeasurementStatus());
    record.dTime = data.getTimeStamp();
    // The numbered fields get their meaning from these assignments and the constructor call in
    // recordToObject; moving a value here without the same move there would misread stored
    // records.
    record.dValue1 = data.getHorizontalAngle();
    record.dValue2 = data.getVerticalAngle();
    // The cast keeps the low eight bits, so a kind survives only in the range 0 to 255; 258 would
    // be stored as 2. The same holds for the other byte fields below.
    record.ucAttr3 = std::uint8_t(data.getFaceKind());
    record.dValue4 = data.getSlopeDistance();
    record.ucAttr5 = std::uint8_t(data.getSlopeDistanceSource());
    record.dValue6 = data.getHorizontalDistance();
    record.ucAttr7 = std::uint8_t(data.getHorizontalDistanceSource());
    record.dValue8 = data.getHeightDiff();
    record.fValue9 = data.getReflectorHeight();
    record.ucAttr10 = std::uint8_t(data.getReflectorHeightSource());
    record.fValue11 = data.getReflectorConstant();
    record.dValue12 = data.getOffsetUp();
    record.dValue13 = data.getOffsetRight();
    record.dValue14 = data.getOffsetLength();
    record.ucAttr15 = std::uint8_t(data.getOffsetSource());
    record.dValue16 = data.getInclinationLength();
    record.dValue17 = data.getInclinationCross();
    record.fValue18 = data.getAbsDistanceAccuracy();
    record.fValue19 = data.getRelDistanceAccuracy();
    record.fValue20 = data.getTargetCenteringPositionAccuracy();
    record.fValue21 = data.getTargetCenteringHeightAccuracy();
    record.ucAttr22 = std::uint8_t(data.getReflectorKind());
    record.ucMpuMode = std::uint8_t(measurement.getMeasurementPurpose());
    record.ucDisMode = std::uint8_t(data.getEDMKind());
    record.ucEdmMode = std::uint8_t(data.getEDMMode());
    record.ucAtrMode = std::uint8_t(data.getLockonMode());
    // blockToBlob returns the owning buffer and writes its length into the record, so the zeroing
    // has to come earlier. Filling the same `blobs` again frees the previous buffer, which an
    // older record may still point to.
    blobs.data = blockToBlob(measurement.peekMeasurementResult(), record.usBlobLen);
    record.pBlob = blobs.data.get();
}

std::unique_ptr<RexaMeasurementC> ST4RexaMeasurementMapperC::recordToObject(const ST4_REXA_MEASUREMENT& record,
                                                                            const ObjectIdC& id)
{
    const DatabaseRefC database = m_storage.getDatabaseRef();
    // Held by a unique_ptr until the constructor call, so an exception while decoding the name or
    // building the references still frees the block.
    std::unique_ptr<GenericResultC> block =
        blobToBlock(record.pBlob, record.usBlobLen, database, RexaMeasurementC::c_blockCapacity);
    const auto name = getUtf8Field<kMeasurementNameSize>(record.szText, sizeof record.szText, c_source, __LINE__);
    const d_RefC<TechnicalPointC> point(ObjectIdC(database, DCI_TechnicalPoint, record.ulTPntNum));
    const d_RefC<RexaInstrumentSetupC> setup(ObjectIdC(database, DCI_RexaInstrumentSetup, record.ulSetupNum));
    const d_RefC<RexaCalibrationC> calibration(ObjectIdC(database, DCI_RexaCalibration, record.ulCalNum));
    const d_RefC<ApplicationC> application(ObjectIdC(database, DCI_Application, record.ulApplNum));
    const d_RefC<RexaCorrectionC> correction(ObjectIdC(database, DCI_RexaCorrection, record.ulCorrNum));
    // The arguments do not follow the field numbers: fValue11, the reflector constant, comes after
    // dValue17, and the source kinds run 10, 5, 7, 15 for reflector height, slope distance,
    // horizontal distance and offset. Many neighbours share a type, so the compiler would not
    // notice a swap.
    const DataT data(name.wcstr(), record.dTime, record.dValue1, record.dValue2, record.dValue4, record.dValue6,
                     record.dValue8, record.fValue9, record.dValue12, record.dValue13, record.dValue14,
                     record.dValue16, record.dValue17, record.fValue11, record.fValue18, record.fValue19,
                     record.fValue20, record.fValue21, DataT::DataSourceKindT(record.ucAttr10),
                     DataT::DataSourceKindT(record.ucAttr5), DataT::DataSourceKindT(record.ucAttr7),
                     DataT::DataSourceKindT(record.ucAttr15), DataT::EDMKindT(record.ucDisMode),
                     DataT::ReflectorKindT(record.ucAttr22), DataT::EDMModeT(record.ucEdmMode),
                     DataT::LockonModeEnumT(record.ucAtrMode), DataT::StatusT(record.ulState),
                     DataT::FaceKindT(record.ucAttr3));
    // The measurement takes the block over as it is made.
    return std::make_unique<RexaMeasurementC>(id, point, setup, calibration, application, correction, data,
                                              RexaMeasurementC::MeasurementPurposeKindT(record.ucMpuMode),
                                              block.release());
}

void ST4RexaMeasurementMapperC::printDBG()
{
    printRecords(">>>>>> STORED REXA MEASUREMENTS >>>>>\n\n"
                 "MeasrN | ApplN | ReTPN | CaliN | CorrN | InsSN | State | LockonMo | DisMo | EDMMo | MPuMo | "
                 "Time \n",
                 [](const ST4_REXA_MEASUREMENT& record) {
                     // Arguments follow the heading's column order, technical point third and
                     // set-up sixth. The casts make the fixed-width fields match %lu and %u
                     // whatever their underlying types are.
                     std::printf("  %3lu  |  %3lu  |  %3lu  |  %3lu  |  %3lu  |  %3lu  |  %4lu |  %4u |  %4u |  "
                                 "%4u |  %4u | %4.4f \n",
                                 static_cast<unsigned long>(record.ulMeasNum),
                                 static_cast<unsigned long>(record.ulApplNum),
                                 static_cast<unsigned long>(record.ulTPntNum),
                                 static_cast<unsigned long>(record.ulCalNum),
                                 static_cast<unsigned long>(record.ulCorrNum),
                                 static_cast<unsigned long>(record.ulSetupNum),
                                 static_cast<unsigned long>(record.ulState), unsigned(record.ucAtrMode),
                                 unsigned(record.ucDisMode), unsigned(record.ucEdmMode), unsigned(record.ucMpuMode),
                                 record.dTime);
                 },
                 98);
}

}  // namespace ODM
