#pragma once
// A geoid model of the coordinate systems of a database: a name of at most
// 32 characters, the file that holds the model (at most 240 bytes, stored
// as given and never opened here; empty when no file is named), the kind
// of coordinate system and geodetic datum its undulations refer to, and a
// time stamp the caller keeps.
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_GeoidModel.h"

#include <cstdint>

namespace ODM {

class DbGeoidModelC;
class DbGeoidModelRefC;
class DbGeoidModelExtentC;
class DbGeoidModelIteratorC;
class DbGeoidModelSortCriterionC;
// Geoid models have no filters: the extent's filter operations take this
// class, which is only declared.
class DbGeoidModelFilterC;

struct DbGeoidModelKindT {
    using Impl = GeoidModelC;
    using Record = DbGeoidModelC;
    using Ref = DbGeoidModelRefC;
    using Extent = DbGeoidModelExtentC;
    using Iterator = DbGeoidModelIteratorC;
    using SortCriterion = DbGeoidModelSortCriterionC;
    using Filter = DbGeoidModelFilterC;
    static constexpr bool c_hasFilters = false;
    static constexpr const char* c_name = "GeoidModel";
};

class DbGeoidModelC : public DbRecordT<DbGeoidModelKindT> {
public:
    // By unique id, by name.
    enum SortCriterionEnumT : std::int32_t { SC_UniqueId = 0, SC_Name = 1 };
    using CoordSystemKindT = GeoidModelC::CoordSystemKindT;
    using GeodeticDatumKindT = GeoidModelC::GeodeticDatumKindT;

    using DbRecordT::DbRecordT;
    // A transient model; a name over 32 characters or a file name over 240
    // bytes raises 20027. A null file name is empty.
    DbGeoidModelC(const char16_t* name, const char* fileName, CoordSystemKindT systemKind, GeodeticDatumKindT datumKind,
                  double lastModified);
    DbGeoidModelC(const DbGeoidModelC& other) = default;
    // The values of `other`; a stored target is marked modified.
    DbGeoidModelC& operator=(const DbGeoidModelC& other) = default;
    ~DbGeoidModelC() override = default;

    // A new model of the database, with the defaults or as a copy of
    // `source` (file names byte for byte): 30018 when the database is not
    // open for writing, 20047 without an active transaction of the calling
    // task. The model owns the handle.
    static DbGeoidModelC* CreateGeoidModel(DbDatabaseC* database);
    static DbGeoidModelC* CreateGeoidModel(DbDatabaseC* database, DbGeoidModelC* source);

    [[nodiscard]] const char16_t* GetName() const { return GetImpl()->getName(); }
    // More than 32 characters raise 20027 and change nothing.
    void SetName(const char16_t* name) { GetImpl()->setName(name); }
    // The record's own buffer.
    [[nodiscard]] const char* GetFileName() const { return GetImpl()->getFileName(); }
    // More than 240 bytes raise 20027 and change nothing; null empties it.
    void SetFileName(const char* fileName) { GetImpl()->setFileName(fileName); }
    [[nodiscard]] CoordSystemKindT GetSystemKind() const { return GetImpl()->getSystemKind(); }
    void SetSystemKind(CoordSystemKindT kind) { GetImpl()->setSystemKind(kind); }
    [[nodiscard]] GeodeticDatumKindT GetDatumKind() const { return GetImpl()->getDatumKind(); }
    void SetDatumKind(GeodeticDatumKindT kind) { GetImpl()->setDatumKind(kind); }
    [[nodiscard]] double GetLastModified() const { return GetImpl()->getLastModified(); }
    void SetLastModified(double time) { GetImpl()->setLastModified(time); }
};

}  // namespace ODM
