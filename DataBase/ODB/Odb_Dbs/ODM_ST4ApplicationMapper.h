#pragma once
// The class mapper of applications: one application record each, keyed by
// the application's unique id. The identifier is stored as UTF-8 of at
// most 96 bytes; the instrument information and total-station set-up as
// the unique ids they refer to (0 for none); the settings and result blocks
// as the record's two variable-length parts in their serialized form.
//
// Reading takes the record image from the storage's cache when an iterator
// has just read it there (its parts stay the cache's), else finds the
// record with the application filter switched off.
#include "ODB/Odb_Dbs/ODM_ClassMapperI.h"
#include "ODB/Odb_Dbs/ODM_ST4MapperBase.h"

#include <cstdint>
#include <memory>

struct ST4_APPLICATION;

namespace ODM {

class ApplicationC;

class ST4ApplicationMapperC : public ST4MapperBaseT<ClassMapperI> {
public:
    // The parts objectToRecord allocated; the record points into them.
    struct BlobsT {
        std::unique_ptr<std::uint8_t[]> settings;
        std::unique_ptr<std::uint8_t[]> result;
    };

    explicit ST4ApplicationMapperC(ST4StorageC& storage) : ST4MapperBaseT(storage, DCI_Application) {}

    void insert(d_ObjectC* object) override;
    [[nodiscard]] d_ObjectC* read(const ObjectIdC& id) override;
    void update(d_ObjectC* object) override;
    long remove(const ObjectIdC& id) override;
    [[nodiscard]] ExtentImplI* createExtentImpl() override;
    void printDBG() override;

    // Fills `record` (zeroed first) from the application, whose references
    // are synchronised first; 20027 for an identifier over 96 bytes.
    static void objectToRecord(ApplicationC& application, ST4_APPLICATION& record, BlobsT& blobs);
    // A new application (owned by the caller, clean) of `id` from a record.
    [[nodiscard]] std::unique_ptr<ApplicationC> recordToObject(const ST4_APPLICATION& record, const ObjectIdC& id);
};

}  // namespace ODM
