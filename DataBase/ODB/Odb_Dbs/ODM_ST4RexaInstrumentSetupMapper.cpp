/*
 * Stores an instrument set-up as one flat record and restores it. The four objects it refers to
 * are reduced to unique ids by referenceField and turned back into typed references on reading,
 * where the class of each comes from the code because the record doesn't hold it. Status and data
 * sources are narrowed to bytes and cast back to their enumerations. As several fields have only
 * numbered names, objectToRecord and recordToObject must agree on each one.
 */
#include "ODB/Odb_Dbs/ODM_ST4RexaInstrumentSetupMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4RexaInstrumentSetupExtentImpl.h"
#include "ODB/Odb_Ool/ODM_InstrumentInfo.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"

#include <cstdio>

namespace ODM {

namespace {

const ST4StorageC::MapperEntryT<ST4RexaInstrumentSetupMapperC> kRexaInstrumentSetupMapperEntry(DCI_RexaInstrumentSetup);

using SourceT = RexaSetupDataC::DataSourceKindT;

// A stored reference field holds the unique id as it is.
std::int32_t referenceField(const d_Ref_AnyC& reference)
{
    // The cast keeps the bit pattern, which recordToObject undoes with a cast to uint32_t. An id
    // of 4294967295 becomes -1 in the record and 4294967295 again on reading.
    return std::int32_t(reference.get_object_id().get_unique_id());
}

}  // namespace

ExtentImplI* ST4RexaInstrumentSetupMapperC::createExtentImpl()
{
    // Guards both the reads of the storage members and the construction, as the local lives until
    // the function returns.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4RexaInstrumentSetupExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4RexaInstrumentSetupMapperC::objectToRecord(RexaInstrumentSetupC& setup, ST4_INSTRUMENT_SETUP& record,
                                                   BlobsT& /*blobs*/)
{
    // Has to come before the referenceField calls below, which read the ids out of the references.
    setup.sync_references();
    record = ST4_INSTRUMENT_SETUP{};
    record.ulSetupNum = setup.get_unique_id();
    record.lInfNum = referenceField(setup.getInstrumentInfo());
    record.lTPntNum = referenceField(setup.getStationTechPoint());
    // lAttr1 is the source station and lAttr2 the back side. recordToObject relies on this
    // assignment when it passes them to the constructor.
    record.lAttr1 = referenceField(setup.getSourceStationTechPoint());
    record.lAttr2 = referenceField(setup.getBackSideTechPoint());
    const RexaSetupDataC data = setup.getRexaSetupData();
    record.ucAttr3 = data.getSetupMethod();
    // Only a status from 0 to 255 survives the byte: 258 would be stored as 2 and read back as the
    // status with value 2.
    record.ucSetupState = std::uint8_t(data.getSetupStatus());
    record.dCreateTime = data.getCreationTime();
    // The modification time belongs to the set-up, not to its data, so it returns through the
    // RexaInstrumentSetupC constructor.
    record.dValue1 = setup.getModificationTime();
    record.dOrientCorr = data.getHorizOrientationCorrection();
    record.ucOrientCorrState = std::uint8_t(data.getHorizOrientationCorrSource());
    record.dValue2 = data.getDeltaAzimuthCorrection();
    record.ucAttr4 = std::uint8_t(data.getDeltaAzimuthCorrSource());
    record.dValue3 = data.getDeltaAngleRightCorrection();
    record.dValue4 = data.getStdDevOrientationCorr();
    record.fValue5 = data.getInstrumentHeight();
    record.ucAttr5 = std::uint8_t(data.getInstrHeightSource());
    record.fValue6 = data.getStationCenteringPositionAccuracy();
    record.fValue7 = data.getStationCenteringHeightAccuracy();
}

std::unique_ptr<RexaInstrumentSetupC> ST4RexaInstrumentSetupMapperC::recordToObject(
    const ST4_INSTRUMENT_SETUP& record, const ObjectIdC& id)
{
    const DatabaseRefC database = m_storage.getDatabaseRef();
    // Builds a technical-point reference from a stored id. Zero is not treated specially: it gives
    // a reference whose unique id is 0.
    const auto point = [&database](std::int32_t field) {
        return d_RefC<TechnicalPointC>(ObjectIdC(database, DCI_TechnicalPoint, std::uint32_t(field)));
    };
    const d_RefC<InstrumentInfoC> instrument(ObjectIdC(database, DCI_InstrumentInfo, std::uint32_t(record.lInfNum)));
    // The constructor's order differs from the order of storing: status and method follow the
    // creation time, and the three sources stand together at the end, for orientation, delta
    // azimuth and instrument height in that order.
    const RexaSetupDataC data(record.dCreateTime, RexaSetupDataC::InstrumentSetupStatusT(record.ucSetupState), record.ucAttr3, record.dOrientCorr,
                              record.dValue2, record.dValue3, record.dValue4, record.fValue5, record.fValue6,
                              record.fValue7, SourceT(record.ucOrientCorrState), SourceT(record.ucAttr4),
                              SourceT(record.ucAttr5));
    // The three points share one type, so the compiler can't catch a swap: station, source
    // station, back side.
    return std::make_unique<RexaInstrumentSetupC>(id, data, record.dValue1, point(record.lTPntNum),
                                                  point(record.lAttr1), point(record.lAttr2), instrument);
}

void ST4RexaInstrumentSetupMapperC::printDBG()
{
    printRecords(">>>>>> STORED INSTRUMENT SETUPS >>>>>\n\n"
                 "SetNum | InfNum | TPnNum | ISSt | CreaTime  | OrientCor | OrCoS \n",
                 [](const ST4_INSTRUMENT_SETUP& record) {
                     // Ids go through uint32_t first so that a negative field prints as the id it
                     // stands for. Of the three technical points only the station is listed.
                     std::printf("  %3lu  |  %3lu   |  %3lu   | %4u | %04.4f | %04.4f | %4u \n",
                                 static_cast<unsigned long>(record.ulSetupNum),
                                 static_cast<unsigned long>(std::uint32_t(record.lInfNum)),
                                 static_cast<unsigned long>(std::uint32_t(record.lTPntNum)),
                                 unsigned(record.ucSetupState), record.dCreateTime, record.dOrientCorr,
                                 unsigned(record.ucOrientCorrState));
                 },
                 64);
}

}  // namespace ODM
