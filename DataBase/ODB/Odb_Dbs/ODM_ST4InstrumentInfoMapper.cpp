/*
 * Turns an instrument info into one flat record and back, and prints the stored records as a
 * table. Writing starts from a copy of the object's data and spreads it over typed fields and
 * general-purpose ones; reading collects the same fields into a new data value and builds the
 * object from it. The two directions agree by field position alone, so a change to one needs the
 * matching change in the other.
 */
#include "ODB/Odb_Dbs/ODM_ST4InstrumentInfoMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4InstrumentInfoExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4TextField.h"

#include <cstdio>
#include <string>

namespace ODM {

namespace {

constexpr unsigned kInstrumentNameSize = 16;
// Three bytes for each of the 16 characters, 48 in all: UTF-8 needs up to three bytes for a
// character of the basic plane.
constexpr unsigned int kST4InstrumentInfoMapperNameBytes = 3 * kInstrumentNameSize;

// Built during static initialization, which ties this mapper class to its class id; no other code
// here refers to it by name.
const ST4StorageC::MapperEntryT<ST4InstrumentInfoMapperC> kInstrumentInfoMapperEntry(DCI_InstrumentInfo);

}  // namespace

ExtentImplI* ST4InstrumentInfoMapperC::createExtentImpl()
{
    // Held while the project handle and the database reference are read, so that both belong to
    // the same state of the storage.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4InstrumentInfoExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4InstrumentInfoMapperC::objectToRecord(InstrumentInfoC& info, ST4_INSTRUMENT_INFO& record, BlobsT& /*blobs*/)
{
    const InstrumentInfoDataC data = info.getInstrumentInfoData();
    record = ST4_INSTRUMENT_INFO{};
    putUtf8Field(WStringC<kInstrumentNameSize>(data.getInstrumentName()), record.szInstrId, kST4InstrumentInfoMapperNameBytes, c_source, __LINE__);
    putNarrowField(data.getInstrumentType(), record.szInstrType, c_source, __LINE__);
    // The general text fields hold the family, the serial number and the EDM serial number in this
    // order; nothing in the record says which is which.
    putNarrowField(data.getInstrumentFamily(), record.szText1, c_source, __LINE__);
    putNarrowField(data.getInstrumentSerialNum(), record.szText2, c_source, __LINE__);
    putNarrowField(data.getEDMSerialNum(), record.szText3, c_source, __LINE__);
    info.sync_references();
    record.ulInfNum = info.get_unique_id();
    record.ulAttr1 = std::uint32_t(data.getInstrumentInfoStatus());
    // Keeps the low byte: a group value of 258 would come back as 2.
    record.ucInstrGroup = std::uint8_t(info.getInstrumentGroup());
    record.ulSysVersion = data.getInstrumentFwVersion();
    record.fAngleAccuracy = data.getAngleAccuracy();
    record.ulAttr2 = data.getEDMFwVersion();
    record.ulAttr3 = data.getLockonFwVersion();
    record.ulAttr4 = data.getQuickfindFwVersion();
}

std::unique_ptr<InstrumentInfoC> ST4InstrumentInfoMapperC::recordToObject(const ST4_INSTRUMENT_INFO& record,
                                                                          const ObjectIdC& id)
{
    const auto name = getUtf8Field<kInstrumentNameSize>(record.szInstrId, sizeof record.szInstrId, c_source, __LINE__);
    const char* type = getNarrowField(record.szInstrType, c_source, __LINE__);
    const char* family = getNarrowField(record.szText1, c_source, __LINE__);
    const char* serial = getNarrowField(record.szText2, c_source, __LINE__);
    const char* edmSerial = getNarrowField(record.szText3, c_source, __LINE__);
    // The constructor takes the angle accuracy before the firmware versions, and these are plain
    // numbers in a row, so the compiler would not notice two of them swapped.
    const InstrumentInfoDataC data(name.wcstr(), InstrumentInfoDataC::InstrumentInfoStatusT(record.ulAttr1), type,
                                   family, serial, edmSerial, record.fAngleAccuracy, record.ulSysVersion,
                                   record.ulAttr2, record.ulAttr3, record.ulAttr4);
    return std::make_unique<InstrumentInfoC>(id, data, InstrumentInfoC::InstrumentGroupKindT(record.ucInstrGroup));
}

void ST4InstrumentInfoMapperC::printDBG()
{
    printRecords(">>>>>> STORED INSTRUMENT INFOS >>>>>\n\n"
                 "InfNum | InsGr | InstId | InstTy | SysV | AngAccu \n",
                 [](const ST4_INSTRUMENT_INFO& record) {
                     // The name is printed as its stored UTF-8 bytes and the width counts bytes,
                     // so a name with non-ASCII characters shifts the columns after it.
                     std::printf("  %3lu  |  %2u   | %6s | %6s |  %2u  | %4.4f  \n",
                                 static_cast<unsigned long>(record.ulInfNum), unsigned(record.ucInstrGroup),
                                 record.szInstrId, record.szInstrType, unsigned(record.ulSysVersion),
                                 double(record.fAngleAccuracy));
                 },
                 50);
}

}  // namespace ODM
