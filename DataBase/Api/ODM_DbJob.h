#pragma once
// The job record of a job database: its names, texts, times, averaging and
// tolerance settings, kinds and initial map rectangles. A database holds
// exactly one (DbDatabaseC::GetJobObject); the job kind has no extent,
// iterator, filter or sort criterion of its own.
//
// Every setter marks the record modified before it stores the value. A text
// over its limit raises 20027, an empty name 20028; the record is then left
// as it was.
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_Job.h"

#include <cstdint>

namespace ODM {

class DbApplicationFilterC;
class DbCodeDescriptorFilterC;
class DbDatabaseC;
class DbJobC;
class DbJobImportMementoC;
class DbJobRefC;
class DbTechnicalPointFilterC;
class DbTransformationSetRefC;

struct DbJobKindT {
    using Impl = JobC;
    using Record = DbJobC;
    using Ref = DbJobRefC;
    static constexpr bool c_hasFilters = false;
    static constexpr const char* c_name = "Job";
};

class DbJobC : public DbRecordT<DbJobKindT> {
public:
    using KindT = JobC::KindT;
    using SubKindT = JobC::SubKindT;
    using AveragingModeEnumT = JobC::AveragingModeEnumT;

    static constexpr unsigned MAX_JOB_NAME_SIZE = JobC::MAX_JOB_NAME_SIZE;
    static constexpr unsigned MAX_CREATOR_SIZE = JobC::MAX_CREATOR_SIZE;
    static constexpr unsigned MAX_FIELD_PARTY_SIZE = JobC::MAX_FIELD_PARTY_SIZE;
    static constexpr unsigned MAX_CLIENT_SIZE = JobC::MAX_CLIENT_SIZE;
    static constexpr unsigned MAX_STREET_SIZE = JobC::MAX_STREET_SIZE;
    static constexpr unsigned MAX_MAP_REFERENCE_SIZE = JobC::MAX_MAP_REFERENCE_SIZE;
    static constexpr unsigned MAX_COMMENT_SIZE = JobC::MAX_COMMENT_SIZE;

    using DbRecordT::DbRecordT;

    // A job record in `database` (30018 not open for writing, 20047 without
    // an active transaction), empty or with `source`'s attributes.
    static DbJobC* CreateJob(DbDatabaseC* database);
    static DbJobC* CreateJob(DbDatabaseC* database, DbJobC* source);

    void SetName(const char16_t* name);
    [[nodiscard]] const char16_t* GetName() const;
    void SetCreator(const char16_t* creator);
    [[nodiscard]] const char16_t* GetCreator() const;
    void SetFieldParty(const char16_t* fieldParty);
    [[nodiscard]] const char16_t* GetFieldParty() const;
    void SetClient(const char16_t* client);
    [[nodiscard]] const char16_t* GetClient() const;
    void SetStreet(const char16_t* street);
    [[nodiscard]] const char16_t* GetStreet() const;
    void SetMapReference(const char16_t* mapReference);
    [[nodiscard]] const char16_t* GetMapReference() const;
    void SetComment(const char16_t* comment);
    [[nodiscard]] const char16_t* GetComment() const;
    void SetCodelistName(const char16_t* codelistName);
    [[nodiscard]] const char16_t* GetCodelistName() const;

    void SetTimeZone(float hours);
    [[nodiscard]] float GetTimeZone() const;
    void SetLeapSeconds(char seconds);
    [[nodiscard]] char GetLeapSeconds() const;
    void SetCreationTime(double time);
    [[nodiscard]] double GetCreationTime() const;
    void SetLastModificationTime(double time);
    [[nodiscard]] double GetLastModificationTime() const;
    void SetAvgLimitPos(float metres);
    [[nodiscard]] float GetAvgLimitPos() const;
    void SetAvgLimitHgt(float metres);
    [[nodiscard]] float GetAvgLimitHgt() const;
    void SetInterseptionCircle(double metres);
    [[nodiscard]] double GetInterseptionCircle() const;
    void SetKind(KindT kind);
    [[nodiscard]] KindT GetKind() const;
    void SetSubKind(SubKindT subKind);
    [[nodiscard]] SubKindT GetSubKind() const;
    void SetAveragingMode(AveragingModeEnumT mode);
    [[nodiscard]] AveragingModeEnumT GetAveragingMode() const;
    // A code descriptor sort key.
    void SetCodeDescriptorSorting(std::int32_t sorting);
    [[nodiscard]] std::int32_t GetCodeDescriptorSorting() const;
    void SetCodelistManagerTemplateId(unsigned long id);
    [[nodiscard]] unsigned long GetCodelistManagerTemplateId() const;
    void SetAbsDiffLimitEasting(float metres);
    [[nodiscard]] float GetAbsDiffLimitEasting() const;
    void SetAbsDiffLimitNorthing(float metres);
    [[nodiscard]] float GetAbsDiffLimitNorthing() const;
    void SetAbsDiffLimitHeight(float metres);
    [[nodiscard]] float GetAbsDiffLimitHeight() const;
    void SetAbsDiffLimitCartesian_X(float metres);
    [[nodiscard]] float GetAbsDiffLimitCartesian_X() const;
    void SetAbsDiffLimitCartesian_Y(float metres);
    [[nodiscard]] float GetAbsDiffLimitCartesian_Y() const;
    void SetAbsDiffLimitCartesian_Z(float metres);
    [[nodiscard]] float GetAbsDiffLimitCartesian_Z() const;
    void SetInitialRectangleWGS84(const RectangleC& rectangle);
    [[nodiscard]] RectangleC GetInitialRectangleWGS84() const;
    void SetInitialRectangleLocal(const RectangleC& rectangle);
    [[nodiscard]] RectangleC GetInitialRectangleLocal() const;
    void SetInitialRectangleLocal2(const RectangleC& rectangle);
    [[nodiscard]] RectangleC GetInitialRectangleLocal2() const;
    // Set when the job was read from a database of another data format or
    // semantics version.
    [[nodiscard]] bool GetVersionFailureFlag() const;
    [[nodiscard]] bool GetSemanticFailureFlag() const;

    // (flags OR set) AND NOT clear: a bit in both ends cleared.
    void ModifyStatusFlag(unsigned short set, unsigned short clear);
    [[nodiscard]] unsigned short GetStatusFlag() const;
    void ModifyDatumForAveraging(unsigned char set, unsigned char clear);
    [[nodiscard]] unsigned char GetDatumForAveraging() const;

    // The size of the job's open database; 0 for a transient job.
    [[nodiscard]] unsigned long GetSize() const;

    // Empty the memento's map before and after an import.
    static void PrepareImport(DbJobImportMementoC& memento);
    static void FinishImport(DbJobImportMementoC& memento);
    // The code list of `source` into `destination`: every code group (one
    // of the same name there stands for it, else it is copied), then the
    // code descriptors that pass `filter` (null: all), each once per
    // memento, with their attribute descriptors. A descriptor whose
    // shortcut the destination holds counts in `found` and is neither
    // copied nor mapped; one whose code id and intended use it holds counts
    // in `found` and maps to that one; the others are copied and count in
    // `copied`. Answers the number of objects copied. 20003 for a null job.
    [[nodiscard]] static unsigned long ImportCodeDescriptors(DbDatabaseC* source, DbDatabaseC* destination,
                                                             DbJobImportMementoC& memento, unsigned long& copied,
                                                             unsigned long& found, DbCodeDescriptorFilterC* filter);
    // The technical points of `source` that pass `filter` (null: all, the
    // deleted ones too) into `destination`, each once per memento with its
    // values, GNSS data and block, and with its abstract point, which
    // points sharing one in the source share in the destination (one of
    // the same point id there is not reused). The copies name the copy of
    // their creator application when the memento maps it, else none; a
    // block naming points or vectors names their copies. Answers the
    // number of objects copied. 20003 for a null job; 20001, before
    // anything is selected, when codes are asked for.
    [[nodiscard]] static unsigned long ImportTechnicalPoints(DbDatabaseC* source, DbDatabaseC* destination,
                                                             DbJobImportMementoC& memento,
                                                             DbTechnicalPointFilterC* filter, bool withCodes);
    // Copies the set into `destination` with its ellipsoid, models,
    // projection and transformations (each with its control point pairs, a
    // hybrid's parts included), each record once per memento: the number
    // of records copied, 0 for a null set; 20033 for a null destination.
    [[nodiscard]] static unsigned long ImportTransformationSet(const DbTransformationSetRefC& set,
                                                               DbDatabaseC* destination,
                                                               DbJobImportMementoC& memento);
    // The applications of `source` that pass `filter` (null: all) into
    // `destination`, each once per memento with its instrument, set-up and
    // blocks and everything it logged but its free codes; references in
    // the copies and their blocks name the copies. Answers the number of
    // objects copied. 20003 for a null job; 20001, before anything is
    // selected, when codes are asked for.
    [[nodiscard]] static unsigned long ImportApplications(DbDatabaseC* source, DbDatabaseC* destination,
                                                          DbJobImportMementoC& memento, DbApplicationFilterC* filter,
                                                          bool withCodes);
};

}  // namespace ODM
