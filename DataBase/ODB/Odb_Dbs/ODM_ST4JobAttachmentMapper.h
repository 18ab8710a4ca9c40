#pragma once
// The class mapper of job attachments: one attachment record each, keyed by
// the attachment's unique id; the file path as a narrow text of at most 240
// characters, the identifier as UTF-8 of at most 48 bytes, the low byte of
// the kind and the generic block in its serialized form as the record's
// variable-length part.
#include "ODB/Odb_Dbs/ODM_ST4JobAttachmentIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"
#include "ODB/Odb_Ool/ODM_JobAttachment.h"

#include <cstdint>
#include <memory>

namespace ODM {

class ST4JobAttachmentMapperC : public ST4RecordMapperT<ST4JobAttachmentMapperC, ST4_ATTACHMENT> {
public:
    using ObjectT = JobAttachmentC;
    using RecordT = ST4_ATTACHMENT;
    using TraitsT = ST4JobAttachmentRecordTraitsT;
    // The part objectToRecord allocated; the record points into it.
    struct BlobsT {
        std::unique_ptr<std::uint8_t[]> block;
    };
    static constexpr DomainClassIDEnumT c_classId = DCI_JobAttachment;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_ATTACH_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4JobAttachmentMapper";
    static constexpr const char* c_iteratorImplName = "ST4JobAttachmentIteratorImplC";
    static constexpr const char* c_extentName = "ST4JobAttachmentExtentImplC";

    explicit ST4JobAttachmentMapperC(ST4StorageC& storage) : ST4RecordMapperT(storage, c_classId) {}

    [[nodiscard]] ExtentImplI* createExtentImpl() override;
    void printDBG() override;

    // Fills `record` (zeroed first) from the attachment, whose block takes
    // the attachment's id first; 20027 for an identifier over 48 bytes or a
    // file path over 240 characters.
    static void objectToRecord(JobAttachmentC& attachment, ST4_ATTACHMENT& record, BlobsT& blobs);
    // A new attachment (owned by the caller, clean) of `id` from a record.
    [[nodiscard]] std::unique_ptr<JobAttachmentC> recordToObject(const ST4_ATTACHMENT& record, const ObjectIdC& id);
};

}  // namespace ODM
