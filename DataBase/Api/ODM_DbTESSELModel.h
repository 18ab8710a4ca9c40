#pragma once
// A TESSEL model of the coordinate systems of a database: a name of at
// most 32 characters, the grid-correction file the job uses and the file
// it was made from (at most 240 bytes each, stored as given and never
// opened here; empty when no file is named), the kind of model (its
// meaning is coordinate conversion's) and a time stamp the caller keeps.
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_TESSELModel.h"

#include <cstdint>

namespace ODM {

class DbTESSELModelC;
class DbTESSELModelRefC;
class DbTESSELModelExtentC;
class DbTESSELModelIteratorC;
class DbTESSELModelSortCriterionC;
// TESSEL models have no filters: the extent's filter operations take this
// class, which is only declared.
class DbTESSELModelFilterC;

struct DbTESSELModelKindT {
    using Impl = TESSELModelC;
    using Record = DbTESSELModelC;
    using Ref = DbTESSELModelRefC;
    using Extent = DbTESSELModelExtentC;
    using Iterator = DbTESSELModelIteratorC;
    using SortCriterion = DbTESSELModelSortCriterionC;
    using Filter = DbTESSELModelFilterC;
    static constexpr bool c_hasFilters = false;
    static constexpr const char* c_name = "TESSELModel";
};

class DbTESSELModelC : public DbRecordT<DbTESSELModelKindT> {
public:
    // By unique id, by name.
    enum SortCriterionEnumT : std::int32_t { SC_UniqueId = 0, SC_Name = 1 };
    using TESSELModelKindT = TESSELModelC::TESSELModelKindT;

    using DbRecordT::DbRecordT;
    // A transient model; a name over 32 characters or a file name over 240
    // bytes raises 20027 (the name checked first, then the file names).
    // Null file names are empty.
    DbTESSELModelC(const char16_t* name, const char* fileName, const char* originalFileName,
                   TESSELModelKindT modelKind, double lastModified);
    DbTESSELModelC(const DbTESSELModelC& other) = default;
    // The values of `other`; a stored target is marked modified.
    DbTESSELModelC& operator=(const DbTESSELModelC& other) = default;
    ~DbTESSELModelC() override = default;

    // A new model of the database, with the defaults or as a copy of
    // `source` (file names byte for byte): 30018 when the database is not
    // open for writing, 20047 without an active transaction of the calling
    // task. The model owns the handle.
    static DbTESSELModelC* CreateTESSELModel(DbDatabaseC* database);
    static DbTESSELModelC* CreateTESSELModel(DbDatabaseC* database, DbTESSELModelC* source);

    [[nodiscard]] const char16_t* GetName() const { return GetImpl()->getName(); }
    // More than 32 characters raise 20027 and change nothing.
    void SetName(const char16_t* name) { GetImpl()->setName(name); }
    // The record's own buffers.
    [[nodiscard]] const char* GetFileName() const { return GetImpl()->getFileName(); }
    [[nodiscard]] const char* GetOriginalFileName() const { return GetImpl()->getOriginalFileName(); }
    // More than 240 bytes raise 20027 and change nothing; null empties it.
    void SetFileName(const char* fileName) { GetImpl()->setFileName(fileName); }
    void SetOriginalFileName(const char* fileName) { GetImpl()->setOriginalFileName(fileName); }
    [[nodiscard]] TESSELModelKindT GetModelKind() const { return GetImpl()->getModelKind(); }
    void SetModelKind(TESSELModelKindT kind) { GetImpl()->setModelKind(kind); }
    [[nodiscard]] double GetLastModified() const { return GetImpl()->getLastModified(); }
    void SetLastModified(double time) { GetImpl()->setLastModified(time); }
};

}  // namespace ODM
