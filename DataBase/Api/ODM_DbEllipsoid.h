#pragma once
// A reference ellipsoid of the coordinate systems of a database: a name of
// at most 32 characters, the semi-major axis in metres, the flattening f
// itself, a time stamp the caller keeps and eight status bits that carry
// no meaning here. No value is checked for plausibility.
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_Ellipsoid.h"

#include <cstdint>

namespace ODM {

class DbEllipsoidC;
class DbEllipsoidRefC;
class DbEllipsoidExtentC;
class DbEllipsoidIteratorC;
class DbEllipsoidSortCriterionC;
// Ellipsoids have no filters: the extent's filter operations take this
// class, which is only declared.
class DbEllipsoidFilterC;

struct DbEllipsoidKindT {
    using Impl = EllipsoidC;
    using Record = DbEllipsoidC;
    using Ref = DbEllipsoidRefC;
    using Extent = DbEllipsoidExtentC;
    using Iterator = DbEllipsoidIteratorC;
    using SortCriterion = DbEllipsoidSortCriterionC;
    using Filter = DbEllipsoidFilterC;
    static constexpr bool c_hasFilters = false;
    static constexpr const char* c_name = "Ellipsoid";
};

class DbEllipsoidC : public DbRecordT<DbEllipsoidKindT> {
public:
    // By unique id, by name.
    enum SortCriterionEnumT : std::int32_t { SC_UniqueId = 0, SC_Name = 1 };

    using DbRecordT::DbRecordT;
    // A transient ellipsoid; a name over 32 characters raises 20027.
    DbEllipsoidC(const char16_t* name, double semiMajorAxis, double flattening, double lastModified,
                 std::uint8_t status);
    DbEllipsoidC(const DbEllipsoidC& other) = default;
    // The values of `other`; a stored target is marked modified.
    DbEllipsoidC& operator=(const DbEllipsoidC& other) = default;
    ~DbEllipsoidC() override = default;

    // A new ellipsoid of the database, with the defaults or as a copy of
    // `source`: 30018 when the database is not open for writing, 20047
    // without an active transaction of the calling task. The ellipsoid
    // owns the handle.
    static DbEllipsoidC* CreateEllipsoid(DbDatabaseC* database);
    static DbEllipsoidC* CreateEllipsoid(DbDatabaseC* database, DbEllipsoidC* source);

    [[nodiscard]] const char16_t* GetName() const { return GetImpl()->getName(); }
    // More than 32 characters raise 20027 and change nothing.
    void SetName(const char16_t* name) { GetImpl()->setName(name); }
    [[nodiscard]] double GetSemiMajorAxis() const { return GetImpl()->getSemiMajorAxis(); }
    void SetSemiMajorAxis(double axis) { GetImpl()->setSemiMajorAxis(axis); }
    [[nodiscard]] double GetFlattening() const { return GetImpl()->getFlattening(); }
    void SetFlattening(double flattening) { GetImpl()->setFlattening(flattening); }
    [[nodiscard]] double GetLastModified() const { return GetImpl()->getLastModified(); }
    void SetLastModified(double time) { GetImpl()->setLastModified(time); }
    [[nodiscard]] std::uint8_t GetStatus() const { return GetImpl()->getStatus(); }
    // Status becomes (status OR set) AND NOT clear.
    void ModifyStatus(std::uint8_t set, std::uint8_t clear) { GetImpl()->modifyStatus(set, clear); }
};

}  // namespace ODM
