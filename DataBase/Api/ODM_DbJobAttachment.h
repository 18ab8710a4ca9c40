#pragma once
// A record that ties an outside file (or a file-less entry) to a job: an
// identifier of at most 16 characters, a kind, a file path of at most 240
// characters and one generic result block with whatever the attaching
// application keeps about it. The job's file listing names the file of an
// attachment of kind 1 and an entry without name for one of kind 2.
//
// The attachment owns its block and observes it: the first change of the
// block marks the attachment modified. The block's handle belongs to the
// block; a block handed to SetGenericResult becomes the attachment's.
#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_JobAttachment.h"

#include <cstdint>

namespace ODM {

class DbJobAttachmentC;
class DbJobAttachmentRefC;
class DbJobAttachmentExtentC;
class DbJobAttachmentIteratorC;
class DbJobAttachmentSortCriterionC;
// Attachments have no filters: the extent's filter operations take this
// class, which is only declared.
class DbJobAttachmentFilterC;

struct DbJobAttachmentKindT {
    using Impl = JobAttachmentC;
    using Record = DbJobAttachmentC;
    using Ref = DbJobAttachmentRefC;
    using Extent = DbJobAttachmentExtentC;
    using Iterator = DbJobAttachmentIteratorC;
    using SortCriterion = DbJobAttachmentSortCriterionC;
    using Filter = DbJobAttachmentFilterC;
    static constexpr bool c_hasFilters = false;
    static constexpr const char* c_name = "JobAttachment";
};

class DbJobAttachmentC : public DbRecordT<DbJobAttachmentKindT> {
public:
    using KindT = JobAttachmentC::KindT;
    // By unique id, by identifier.
    enum SortCriterionEnumT : std::int32_t { SC_UniqueId = 0, SC_Identifier = 1 };

    using DbRecordT::DbRecordT;
    DbJobAttachmentC(const DbJobAttachmentC& other) = default;
    DbJobAttachmentC& operator=(const DbJobAttachmentC& other) = default;
    ~DbJobAttachmentC() override = default;

    // A new transient attachment with the same attributes and a copy of the
    // block, owned by the handle returned.
    [[nodiscard]] virtual DbJobAttachmentC* Clone() const;

    // A new attachment of the job, empty or as a copy of `source`: 30018
    // when the job is not open for writing, 20047 without an active
    // transaction of the calling task. The attachment owns the handle.
    static DbJobAttachmentC* CreateJobAttachment(DbDatabaseC* database);
    static DbJobAttachmentC* CreateJobAttachment(DbDatabaseC* database, DbJobAttachmentC* source);

    KindT GetKind() const;
    void SetKind(KindT kind);
    const char16_t* GetIdentifier() const;
    // More than 16 characters raise 20027 and change nothing.
    void SetIdentifier(const char16_t* identifier);
    const char* GetFilePath() const;
    // More than 240 characters raise 20027 and change nothing; null empties
    // the path.
    void SetFilePath(const char* filePath);

    // The block; when there is none, the attachment is marked modified and
    // an empty one named `resultType` (capacity 15000) is made. The name of
    // a block already there is not compared.
    [[nodiscard]] DbGenericResultC* GetGenericResult(const char* resultType);
    // The attachment is marked modified, its block destroyed and `block`
    // taken over (null removes the block); the current block changes
    // nothing. 20020, and nothing taken, for a capacity over 15000.
    void SetGenericResult(DbGenericResultC* block);
    // The block or null, without making one.
    [[nodiscard]] const DbGenericResultC* PeekGenericResult() const;
};

}  // namespace ODM
