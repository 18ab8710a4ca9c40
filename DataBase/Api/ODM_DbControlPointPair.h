#pragma once
// A control point pair of a transformation's determination: the same point
// in the source and in the destination system, the residual left at the
// destination point, eight status bits that carry no meaning here, and the
// transformation it belongs to, which must lie in the pair's database
// (20015 otherwise, nothing changed). The pairs of a transformation are
// reached through its DbControlPointPairSetC. A point of a pair is a value
// (DbTransformationControlPointC): a pair's getters give copies.
#include "API_Base.h"
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_AnyFilter.h"
#include "ODB/Odb_Ool/ODM_ControlPointPair.h"
#include "ODB/Odb_Ool/ODM_TransformationControlPoint.h"

#include <cstdint>

namespace ODM {

class DbControlPointPairC;
class DbControlPointPairRefC;
class DbControlPointPairExtentC;
class DbControlPointPairIteratorC;
class DbControlPointPairSortCriterionC;
class DbControlPointPairFilterC;
class DbControlPointPairFilterListC;
class DbTransformationRefC;

// One point of a pair: a point id of at most 16 characters, the coordinate
// class (50 by default), reference system, coordinates and quality.
class DbTransformationControlPointC : public API::BaseC {
public:
    using CoordinateClassEnumT = TransformationControlPointC::CoordinateClassEnumT;
    static constexpr unsigned MAX_POINT_ID_SIZE = TransformationControlPointC::MAX_POINT_ID_SIZE;

    DbTransformationControlPointC();
    // A point id over 16 characters raises 20027.
    DbTransformationControlPointC(const char16_t* pointId, CoordinateClassEnumT coordinateClass,
                                  const CoordinateReferenceSystemC& crs, const CoordinatePointC& coordinatePoint,
                                  const CoordinateQualityC& coordinateQuality);
    // Wraps `impl` and takes it over.
    explicit DbTransformationControlPointC(API::ImplObjectC* impl) : API::BaseC(impl) {}
    DbTransformationControlPointC(const DbTransformationControlPointC& other);
    DbTransformationControlPointC& operator=(const DbTransformationControlPointC& other);
    ~DbTransformationControlPointC() override = default;

    [[nodiscard]] const char16_t* GetPointId() const { return GetImpl()->getPointId(); }
    // More than 16 characters raise 20027; the old id stays.
    void SetPointId(const char16_t* pointId) { GetImpl()->setPointId(pointId); }
    [[nodiscard]] CoordinateClassEnumT GetCoordinateClass() const { return GetImpl()->getCoordinateClass(); }
    void SetCoordinateClass(CoordinateClassEnumT coordinateClass) { GetImpl()->setCoordinateClass(coordinateClass); }
    [[nodiscard]] CoordinateReferenceSystemC GetCoordinateReferenceSystem() const
    {
        return GetImpl()->getCoordinateReferenceSystem();
    }
    void SetCoordinateReferenceSystem(const CoordinateReferenceSystemC& crs)
    {
        GetImpl()->setCoordinateReferenceSystem(crs);
    }
    [[nodiscard]] CoordinatePointC GetCoordinatePoint() const { return GetImpl()->getCoordinatePoint(); }
    void SetCoordinatePoint(const CoordinatePointC& point) { GetImpl()->setCoordinatePoint(point); }
    [[nodiscard]] CoordinateQualityC GetCoordinateQuality() const { return GetImpl()->getCoordinateQuality(); }
    void SetCoordinateQuality(const CoordinateQualityC& quality) { GetImpl()->setCoordinateQuality(quality); }

    // 20003 without control point.
    [[nodiscard]] TransformationControlPointC* GetImpl() const;
};

struct DbControlPointPairKindT {
    using Impl = ControlPointPairC;
    using Record = DbControlPointPairC;
    using Ref = DbControlPointPairRefC;
    using Extent = DbControlPointPairExtentC;
    using Iterator = DbControlPointPairIteratorC;
    using SortCriterion = DbControlPointPairSortCriterionC;
    using Filter = DbControlPointPairFilterC;
    using FilterList = DbControlPointPairFilterListC;
    static constexpr bool c_hasFilters = true;
    static constexpr std::int32_t c_filterBase = FT_ControlPointPairList;
    static constexpr const char* c_name = "ControlPointPair";
};

class DbControlPointPairC : public DbRecordT<DbControlPointPairKindT> {
public:
    // By unique id, by the transformation's number.
    enum SortCriterionEnumT : std::int32_t { SC_UniqueId = 0, SC_Transformation = 1 };

    using DbRecordT::DbRecordT;
    // A transient pair of these values.
    DbControlPointPairC(const DbTransformationRefC& transformation, std::uint8_t status,
                        const DbTransformationControlPointC& sourcePoint,
                        const DbTransformationControlPointC& destinationPoint,
                        const CoordinatePointC& destinationResidual);
    // A transient copy, the transformation included.
    DbControlPointPairC(const DbControlPointPairC& other) = default;
    // Every attribute of `other`: a stored target is marked modified, and a
    // transformation in another database raises 20015, nothing changed.
    DbControlPointPairC& operator=(const DbControlPointPairC& other) = default;
    ~DbControlPointPairC() override = default;

    // A new transient copy, owned by the handle returned.
    [[nodiscard]] virtual DbControlPointPairC* Clone() const;

    // A new pair of the database, with the defaults or as a copy of `source`
    // (a transformation in another database than `database` null): 30018
    // when the database is not open for writing, 20047 without an active
    // transaction of the calling task. The pair owns the handle.
    static DbControlPointPairC* CreateControlPointPair(DbDatabaseC* database);
    static DbControlPointPairC* CreateControlPointPair(DbDatabaseC* database, DbControlPointPairC* source);

    // A transformation of another database raises 20015; the pair is left
    // as it was.
    void SetTransformation(DbTransformationRefC transformation);
    // A new reference, null when none is set.
    [[nodiscard]] DbTransformationRefC GetTransformation() const;
    // Status becomes (status OR set) AND NOT clear.
    void ModifyStatus(std::uint8_t set, std::uint8_t clear) { GetImpl()->modifyStatus(set, clear); }
    [[nodiscard]] std::uint8_t GetStatus() const { return static_cast<std::uint8_t>(GetImpl()->getStatus()); }
    void SetSourcePoint(const DbTransformationControlPointC& point) { GetImpl()->setSourcePoint(*point.GetImpl()); }
    [[nodiscard]] DbTransformationControlPointC GetSourcePoint() const;
    void SetDestinationPoint(const DbTransformationControlPointC& point)
    {
        GetImpl()->setDestinationPoint(*point.GetImpl());
    }
    [[nodiscard]] DbTransformationControlPointC GetDestinationPoint() const;
    void SetDestinationResidual(const CoordinatePointC& residual) { GetImpl()->setDestinationResidual(residual); }
    [[nodiscard]] CoordinatePointC GetDestinationResidual() const { return GetImpl()->getDestinationResidual(); }
};

}  // namespace ODM
