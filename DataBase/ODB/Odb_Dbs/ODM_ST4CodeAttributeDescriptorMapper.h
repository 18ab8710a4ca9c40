#pragma once
// The class mapper of code attribute descriptors: one attribute descriptor
// record each, keyed by the descriptor's unique id; the name as UTF-8 of at
// most 96 bytes, the status, the code descriptor as the unique id it
// refers to, and the value container (the values and the choice list) in
// its serialized form as the record's variable-length part.
//
// A descriptor whose values are not consistent is not written (40008).
#include "ODB/Odb_Dbs/ODM_ST4CodeAttributeDescriptorIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeDescriptor.h"

#include <cstdint>
#include <memory>

namespace ODM {

class ST4CodeAttributeDescriptorMapperC
    : public ST4RecordMapperT<ST4CodeAttributeDescriptorMapperC, ST4_ATTRIB_DESCRIPTOR> {
public:
    using ObjectT = CodeAttributeDescriptorC;
    using RecordT = ST4_ATTRIB_DESCRIPTOR;
    using TraitsT = ST4CodeAttributeDescriptorRecordTraitsT;
    // The part objectToRecord allocated; the record points into it.
    struct BlobsT {
        std::unique_ptr<std::uint8_t[]> container;
    };
    static constexpr DomainClassIDEnumT c_classId = DCI_CodeAttributeDescriptor;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_ATTRDESCR_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4CodeAttributeDescriptorMapper";
    static constexpr const char* c_iteratorImplName = "ST4CodeAttributeDescriptorIteratorImplC";
    static constexpr const char* c_extentName = "ST4CodeAttributeDescriptorExtentImplC";

    explicit ST4CodeAttributeDescriptorMapperC(ST4StorageC& storage) : ST4RecordMapperT(storage, c_classId) {}

    [[nodiscard]] ExtentImplI* createExtentImpl() override;
    void printDBG() override;

    // Fills `record` (zeroed first) from the descriptor, whose code
    // descriptor reference is synchronised first; 20027 for a name over 96
    // bytes, 40008 for a descriptor that is not consistent.
    static void objectToRecord(CodeAttributeDescriptorC& descriptor, ST4_ATTRIB_DESCRIPTOR& record, BlobsT& blobs);
    // A new attribute descriptor (owned by the caller, clean) of `id`.
    [[nodiscard]] std::unique_ptr<CodeAttributeDescriptorC> recordToObject(const ST4_ATTRIB_DESCRIPTOR& record,
                                                                           const ObjectIdC& id);
};

}  // namespace ODM
