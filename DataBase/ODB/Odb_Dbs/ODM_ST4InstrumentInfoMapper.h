#pragma once
// The class mapper of instrument infos: one instrument info record each,
// keyed by the info's unique id. The instrument name is stored as UTF-8 of
// at most 48 bytes, the type, family, serial number and EDM serial number
// as narrow texts of at most 16 characters, the instrument group as its
// low byte. The record has no variable-length part and no reference.
#include "ODB/Odb_Dbs/ODM_ST4InstrumentInfoIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"
#include "ODB/Odb_Ool/ODM_InstrumentInfo.h"

#include <memory>

namespace ODM {

class ST4InstrumentInfoMapperC : public ST4RecordMapperT<ST4InstrumentInfoMapperC, ST4_INSTRUMENT_INFO> {
public:
    using ObjectT = InstrumentInfoC;
    using RecordT = ST4_INSTRUMENT_INFO;
    using TraitsT = ST4InstrumentInfoRecordTraitsT;
    // An instrument info record holds no parts.
    struct BlobsT {};
    static constexpr DomainClassIDEnumT c_classId = DCI_InstrumentInfo;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_INSTRINFO_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4InstrumentInfoMapper";
    static constexpr const char* c_iteratorImplName = "ST4InstrumentInfoIteratorImplC";
    static constexpr const char* c_extentName = "ST4InstrumentInfoExtentImplC";

    explicit ST4InstrumentInfoMapperC(ST4StorageC& storage) : ST4RecordMapperT(storage, c_classId) {}

    [[nodiscard]] ExtentImplI* createExtentImpl() override;
    // The table of every instrument info record on standard output (nothing
    // without an open job).
    void printDBG() override;

    // Fills `record` (zeroed first); 20027 for a name over 48 bytes or a
    // type, family, serial number or EDM serial number over 16 characters.
    static void objectToRecord(InstrumentInfoC& info, ST4_INSTRUMENT_INFO& record, BlobsT& blobs);
    // A new instrument info (owned by the caller, clean) of `id`.
    [[nodiscard]] static std::unique_ptr<InstrumentInfoC> recordToObject(const ST4_INSTRUMENT_INFO& record,
                                                                         const ObjectIdC& id);
};

}  // namespace ODM
