#pragma once
// The class mapper of transformation sets (complete coordinate systems):
// one set record each, keyed by the set's unique id; the name as UTF-8 of
// at most 96 bytes, the time of the last change, the kind, status, target
// datum and residual distribution kind as their low bytes, and the seven
// parts as the unique ids they refer to (0 for none).
//
// Sets also live in the global transformation set of the work directory
// (project handle 0), which is read after making the storage's work
// directory current, so a set is read while no job is open.
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4TransformationSetIterator.h"
#include "ODB/Odb_Ool/ODM_TransformationSet.h"

#include <memory>

namespace ODM {

class ST4TransformationSetMapperC : public ST4RecordMapperT<ST4TransformationSetMapperC, ST4_TRFSET> {
public:
    using ObjectT = TransformationSetC;
    using RecordT = ST4_TRFSET;
    using TraitsT = ST4TransformationSetRecordTraitsT;
    // A set record holds no parts.
    struct BlobsT {};
    static constexpr DomainClassIDEnumT c_classId = DCI_TransformationSet;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_TRFSET_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4TransformationSetMapper";
    static constexpr const char* c_iteratorImplName = "ST4TransformationSetIteratorImplC";
    static constexpr const char* c_extentName = "ST4TransformationSetExtentImplC";

    explicit ST4TransformationSetMapperC(ST4StorageC& storage) : ST4RecordMapperT(storage, c_classId) {}

    [[nodiscard]] ExtentImplI* createExtentImpl() override;
    void printDBG() override;

    // Fills `record` (zeroed first) from the set, whose references are
    // synchronised first; 20027 for a name over 96 bytes.
    static void objectToRecord(TransformationSetC& set, ST4_TRFSET& record, BlobsT& blobs);
    // A new set (owned by the caller, clean) of `id` from a record: 20027
    // for a name of over 32 characters, 30009 for one that is not UTF-8.
    [[nodiscard]] std::unique_ptr<TransformationSetC> recordToObject(const ST4_TRFSET& record, const ObjectIdC& id);
};

}  // namespace ODM
