#pragma once
// The class mapper of code descriptors: one code descriptor record each,
// keyed by the descriptor's unique id. The code id is stored as UTF-8 of at
// most 48 bytes, the description of at most 96 (an empty description as
// the one character U+FFFF, read back as empty); the code group as the
// unique id it refers to (0 for none); the shortcut as its number only;
// the display attributes as the record's eight display values. The record
// has no variable-length part; a code descriptor's attribute descriptors
// are records of their own.
//
// Reading finds the record with the code descriptor filter switched off,
// so that no selection's filter hides it.
#include "ODB/Odb_Dbs/ODM_ST4CodeDescriptorIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"
#include "ODB/Odb_Ool/ODM_CodeDescriptor.h"

#include <memory>

namespace ODM {

class ST4CodeDescriptorMapperC : public ST4RecordMapperT<ST4CodeDescriptorMapperC, ST4_CODE_DESCRIPTOR> {
public:
    using ObjectT = CodeDescriptorC;
    using RecordT = ST4_CODE_DESCRIPTOR;
    using TraitsT = ST4CodeDescriptorRecordTraitsT;
    // A code descriptor record holds no parts.
    struct BlobsT {};
    static constexpr DomainClassIDEnumT c_classId = DCI_CodeDescriptor;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_CODEDESCR_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4CodeDescriptorMapper";
    static constexpr const char* c_iteratorImplName = "ST4CodeDescriptorIteratorImplC";

    explicit ST4CodeDescriptorMapperC(ST4StorageC& storage) : ST4RecordMapperT(storage, c_classId) {}

    [[nodiscard]] ExtentImplI* createExtentImpl() override;
    void printDBG() override;

    // Fills `record` (zeroed first) from the descriptor, whose code group
    // reference is synchronised first; 20027 for a code id over 48 bytes or
    // a description over 96.
    static void objectToRecord(CodeDescriptorC& descriptor, ST4_CODE_DESCRIPTOR& record, BlobsT& blobs);
    // A new code descriptor (owned by the caller, clean) of `id`.
    [[nodiscard]] std::unique_ptr<CodeDescriptorC> recordToObject(const ST4_CODE_DESCRIPTOR& record,
                                                                  const ObjectIdC& id);
    [[nodiscard]] static short switchFilterOff(short handle) { return ST4_SetCodeDescrFilterActive(handle, 0); }
};

}  // namespace ODM
