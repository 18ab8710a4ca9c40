/*
 * Copies a correction set into its record and rebuilds it from there. Most values come from the
 * set's data object, but the modification time belongs to the set itself and so takes its own way
 * in both directions. Several record fields have only numbered names, which makes the pairing of
 * objectToRecord and recordToObject the one place here where their meaning is fixed. Changing one
 * without the other would misread records already stored.
 */
#include "ODB/Odb_Dbs/ODM_ST4RexaCorrectionMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4RexaCorrectionExtentImpl.h"

#include <cstdio>

namespace ODM {

namespace {

const ST4StorageC::MapperEntryT<ST4RexaCorrectionMapperC> kRexaCorrectionMapperEntry(DCI_RexaCorrection);

}  // namespace

ExtentImplI* ST4RexaCorrectionMapperC::createExtentImpl()
{
    // Taken before the storage members are read, and held until the extent has been constructed
    // from them.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4RexaCorrectionExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4RexaCorrectionMapperC::objectToRecord(RexaCorrectionC& correction, ST4_REXA_CORRECTION& record,
                                              BlobsT& /*blobs*/)
{
    correction.sync_references();
    record = ST4_REXA_CORRECTION{};
    record.ulSetNum = correction.get_unique_id();
    const RexaCorrectionDataC data = correction.getRexaCorrectionData();
    // Flags above bit 15 are cut off here: 0x12345 would be kept as 0x2345, and recordToObject
    // would return that smaller value.
    record.usAttr = std::uint16_t(data.getCorrectionFlag());
    record.dCreateTime = data.getCreationTime();
    // Taken from the set and not from `data`, which is why recordToObject hands dValue1 to the
    // RexaCorrectionC constructor instead of the data object.
    record.dValue1 = correction.getModificationTime();
    record.dRefRadius = data.getReferenceRadius();
    record.dValue3 = data.getOffsetCentralMeridian();
    record.dValue4 = data.getScaleFactorCentralMeridian();
    record.dDryTemp = data.getDryTemp();
    record.dValue6 = data.getWetTemp();
    record.dValue7 = data.getPressure();
    record.dValue8 = data.getRefractionCoefficient();
    record.fAtmosPpm = data.getAtmoshericPPM();
    // The index decides the meaning: 0 projection, 1 height reduction, 2 individual.
    // recordToObject passes them on in the same order.
    record.afValues[0] = data.getProjectionPPM();
    record.afValues[1] = data.getHeightReductionPPM();
    record.afValues[2] = data.getIndividualPPM();
}

std::unique_ptr<RexaCorrectionC> ST4RexaCorrectionMapperC::recordToObject(const ST4_REXA_CORRECTION& record,
                                                                          const ObjectIdC& id)
{
    // Positional arguments: the flags come last here although they are the first data value
    // stored, and dValue1 is left out because it is no part of the data.
    const RexaCorrectionDataC data(record.dCreateTime, record.dRefRadius, record.dValue3, record.dValue4,
                                   record.dDryTemp, record.dValue6, record.dValue7, record.dValue8, record.fAtmosPpm,
                                   record.afValues[0], record.afValues[1], record.afValues[2],
                                   RexaCorrectionDataC::RexaCorrectionFlagT(record.usAttr));
    return std::make_unique<RexaCorrectionC>(id, data, record.dValue1);
}

void ST4RexaCorrectionMapperC::printDBG()
{
    // The heading names the columns in the order the lambda prints them, so both must change
    // together.
    printRecords(">>>>>> STORED REXA CORRECTIONS >>>>>\n\n"
                 "SetNum | RefRadius | DryTemp   | AtmosPPM  | CreaTime \n",
                 [](const ST4_REXA_CORRECTION& record) {
                     std::printf("  %3lu  | %4.4f | %4.4f | %4.4f | %4.4f \n",
                                 static_cast<unsigned long>(record.ulSetNum), record.dRefRadius, record.dDryTemp,
                                 double(record.fAtmosPpm), record.dCreateTime);
                 },
                 54);
}

}  // namespace ODM
