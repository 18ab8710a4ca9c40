#pragma once
// The class mapper of the job header: the job is the project record of its
// job database, found by the database's name and written back under its
// project number (the low 16 bits of the job's unique id). Jobs are made
// and removed with their databases, never through the object layer: keys,
// inserts and removals are refused (20001). The texts go as UTF-8 (the
// comment of at most 192 bytes, the others of at most 96); the last
// modification time is the project's time of its last update, never
// written; the two failure flags are the record layer's, read only.
//
// A read that cannot get the project's time of its last update fails as
// a failed find does (the record layer's code through getRet, default
// 30002): the project is not open where the storage holds it, and a job
// read so would carry no last change.
//
// A rectangle is kept in a coordinate block: the datum, system and height
// kinds (one low byte each) and the two corners. The storage fills a new
// project's blocks with the same helper, so that a job reads back the
// rectangles it was made with.
#include "ODB/Odb_Dbs/ODM_ClassMapperI.h"
#include "ODB/Odb_Dbs/ODM_ST4MapperBase.h"
#include "ODB/Odb_Dbs/St4/ST4_Types.h"

#include <memory>

namespace ODM {

class JobC;
class RectangleC;

class ST4JobMapperC : public ST4MapperBaseT<ClassMapperI> {
public:
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4JobMapper";

    explicit ST4JobMapperC(ST4StorageC& storage);

    // 20001: a job comes with its database.
    void reservePrimaryKey(unsigned short count) override;
    [[nodiscard]] ObjectIdC newObjectId() override;
    // Nothing to give back.
    void freePrimaryKey(const ObjectIdC& id) override;
    void insert(d_ObjectC* object) override;
    [[nodiscard]] long remove(const ObjectIdC& id) override;
    // The job of the open database, found by the database's name.
    [[nodiscard]] d_ObjectC* read(const ObjectIdC& id) override;
    // Rewrites the project record of the job's project number.
    void update(d_ObjectC* object) override;
    // The job has no extent: null.
    [[nodiscard]] ExtentImplI* createExtentImpl() override { return nullptr; }

    // Fills `record` (zeroed first); 20027 for a text over its field.
    static void objectToRecord(const JobC& job, ST4_PROJECT& record);
    // A new job (owned by the caller, clean) of `id` from a record, with
    // that last modification time; 20027 for a text over its attribute,
    // 30009 for one that is not UTF-8.
    [[nodiscard]] static std::unique_ptr<JobC> recordToObject(const ST4_PROJECT& record, const ObjectIdC& id,
                                                              double lastModificationTime = 0.0);

    // A rectangle in a coordinate block and back.
    static void rectangleToBlock(const RectangleC& rectangle, ST4_RECTBLOCK& block);
    [[nodiscard]] static RectangleC blockToRectangle(const ST4_RECTBLOCK& block);
};

}  // namespace ODM
