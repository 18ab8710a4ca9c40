#pragma once
// A complete coordinate system of a database: its kind, a name of at most
// 32 characters, a modification time the caller keeps, eight status bits
// that carry no meaning here, the target datum, how control point
// residuals are distributed, and its parts by reference. The set only
// refers to its parts: a part must lie in the set's database (20015
// otherwise, nothing changed); a null reference clears one. Sets have no
// filters: Select, Count, SelectElement and ExistsElement of the extent work
// over every set, and a set is found by its name (sort key 1, Find).
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_TransformationSet.h"

#include <cstdint>

namespace ODM {

class DbTransformationSetC;
class DbTransformationSetRefC;
class DbTransformationSetExtentC;
class DbTransformationSetIteratorC;
class DbTransformationSetSortCriterionC;
// The kind has no filters: its extent's filter operations take this class,
// which is only declared.
class DbTransformationSetFilterC;
class DbEllipsoidRefC;
class DbGeoidModelRefC;
class DbTESSELModelRefC;
class DbProjectionRefC;
class DbTransformationRefC;

struct DbTransformationSetKindT {
    using Impl = TransformationSetC;
    using Record = DbTransformationSetC;
    using Ref = DbTransformationSetRefC;
    using Extent = DbTransformationSetExtentC;
    using Iterator = DbTransformationSetIteratorC;
    using SortCriterion = DbTransformationSetSortCriterionC;
    using Filter = DbTransformationSetFilterC;
    static constexpr bool c_hasFilters = false;
    static constexpr const char* c_name = "TransformationSet";
};

class DbTransformationSetC : public DbRecordT<DbTransformationSetKindT> {
public:
    // Stored as given; coordinate conversion and the applications give
    // them their meaning.
    using KindT = TransformationSetC::KindT;
    using ResidualDistributionKindT = TransformationSetC::ResidualDistributionKindT;
    using GeodeticDatumKindT = TransformationSetC::GeodeticDatumKindT;
    // By unique id, by name.
    enum SortCriterionEnumT : std::int32_t { SC_UniqueId = 0, SC_Name = 1 };

    using DbRecordT::DbRecordT;
    // A transient set of these values without parts; a name over 32
    // characters raises 20027.
    DbTransformationSetC(KindT kind, const char16_t* name, std::uint8_t status, GeodeticDatumKindT targetDatum,
                         double modificationTime, ResidualDistributionKindT residualDistributionKind);
    // A transient copy with every part.
    DbTransformationSetC(const DbTransformationSetC& other) = default;
    // Every attribute and part of `other`: a stored target is marked
    // modified, and a part in another database raises 20015, nothing
    // changed.
    DbTransformationSetC& operator=(const DbTransformationSetC& other) = default;
    ~DbTransformationSetC() override = default;

    // A new transient copy, owned by the handle returned.
    [[nodiscard]] virtual DbTransformationSetC* Clone() const;

    // A new set of the database, with the defaults or as a copy of `source`
    // whose parts in another database than `database` are null (the parts
    // themselves are not copied: DbJobC::ImportTransformationSet copies a
    // whole system): 30018 when the database is not open for writing, 20047
    // without an active transaction of the calling task. The set owns the
    // handle.
    static DbTransformationSetC* CreateTransformationSet(DbDatabaseC* database);
    static DbTransformationSetC* CreateTransformationSet(DbDatabaseC* database, DbTransformationSetC* source);

    [[nodiscard]] KindT GetKind() const { return GetImpl()->getKind(); }
    void SetKind(KindT kind) { GetImpl()->setKind(kind); }
    [[nodiscard]] const char16_t* GetName() const { return GetImpl()->getName(); }
    // More than 32 characters raise 20027 and change nothing.
    void SetName(const char16_t* name) { GetImpl()->setName(name); }
    [[nodiscard]] double GetModificationTime() const { return GetImpl()->getModificationTime(); }
    void SetModificationTime(double time) { GetImpl()->setModificationTime(time); }
    [[nodiscard]] std::uint8_t GetStatus() const { return GetImpl()->getStatus(); }
    // Status becomes (status OR set) AND NOT clear.
    void ModifyStatus(std::uint8_t set, std::uint8_t clear) { GetImpl()->modifyStatus(set, clear); }
    [[nodiscard]] GeodeticDatumKindT GetTargetDatum() const { return GetImpl()->getTargetDatum(); }
    void SetTargetDatum(GeodeticDatumKindT datum) { GetImpl()->setTargetDatum(datum); }
    [[nodiscard]] ResidualDistributionKindT GetResidualDistributionKind() const
    {
        return GetImpl()->getResidualDistributionKind();
    }
    void SetResidualDistributionKind(ResidualDistributionKindT kind) { GetImpl()->setResidualDistributionKind(kind); }

    // The parts: the getters give new references (null when none is set).
    void SetReferenceEllipsoid(const DbEllipsoidRefC& ellipsoid);
    [[nodiscard]] DbEllipsoidRefC GetReferenceEllipsoid() const;
    void SetGeoidModel(const DbGeoidModelRefC& model);
    [[nodiscard]] DbGeoidModelRefC GetGeoidModel() const;
    void SetTESSELModel(const DbTESSELModelRefC& model);
    [[nodiscard]] DbTESSELModelRefC GetTESSELModel() const;
    void SetProjection(const DbProjectionRefC& projection);
    [[nodiscard]] DbProjectionRefC GetProjection() const;
    void SetDatumTransformation(const DbTransformationRefC& transformation);
    [[nodiscard]] DbTransformationRefC GetDatumTransformation() const;
    void SetProjectedTransformation(const DbTransformationRefC& transformation);
    [[nodiscard]] DbTransformationRefC GetProjectedTransformation() const;
    void SetLocalTransformation(const DbTransformationRefC& transformation);
    [[nodiscard]] DbTransformationRefC GetLocalTransformation() const;
};

}  // namespace ODM
