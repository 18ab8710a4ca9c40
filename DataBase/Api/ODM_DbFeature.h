#pragma once
// A feature of the job: a named geometric object (a line, an area, a road
// layer, a stringline, a reference line or plane, a terrain model) with its
// feature type, a geometry object shared by reference count, display
// attributes, a status word, its creator application, two time stamps and
// a generic result block of at most 4096 bytes. Its codes and its
// relations to parent and child features are the sets it owns.
//
// Every setter marks a stored feature modified before it stores the value,
// the geometry type's too, so a change of the type alone is written; an
// assignment marks it as well, refuses a creator application of another
// job than the target's (20015) and keeps the block's 4096-byte limit
// (20020). A refused setter changes nothing and marks nothing.
//
// Only the geometry types 1, 2, 4, 5, 6 and 15, or no geometry, can be
// stored: a commit of any other raises 20013 and writes nothing.
#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_Feature.h"

#include "GMP_GeometryBase.h"
#include "GMP_RefCountPtr.h"
#include "SDI_InstrumentInfo.h"

#include <cstdint>

namespace ODM {

class DbFeatureC;
class DbFeatureRefC;
class DbFeatureExtentC;
class DbFeatureIteratorC;
class DbFeatureSortCriterionC;
class DbFeatureFilterC;
class DbFeatureFilterListC;
class DbCodeInstanceSetC;
class DbFeatureRelationSetC;

struct DbFeatureKindT {
    using Impl = FeatureC;
    using Record = DbFeatureC;
    using Ref = DbFeatureRefC;
    using Extent = DbFeatureExtentC;
    using Iterator = DbFeatureIteratorC;
    using SortCriterion = DbFeatureSortCriterionC;
    using Filter = DbFeatureFilterC;
    using FilterList = DbFeatureFilterListC;
    static constexpr bool c_hasFilters = true;
    static constexpr std::int32_t c_filterBase = 1200;
    static constexpr const char* c_name = "Feature";
};

class DbFeatureC : public DbRecordT<DbFeatureKindT> {
public:
    // The applications give the kinds their meaning.
    using StoredPointKindT = std::int32_t;
    using _FeatureTypeT = unsigned char;
    // By unique id, feature id, creation time, modification time, creator
    // application and creation time, geometry type with feature type and
    // id; SC_SPATIAL: the job's spatial index over the features, which
    // needs a rectangle filter and the ascending order.
    enum SortCriterionEnumT : std::int32_t {
        SC_UniqueId = 0,
        SC_FeatureId = 1,
        SC_CreationTime = 2,
        SC_ModificationTime = 3,
        SC_CreatorApplication = 4,
        SC_GeometryType = 5,
        SC_SPATIAL = 6,
    };

    using DbRecordT::DbRecordT;
    DbFeatureC() = default;
    DbFeatureC(const DbFeatureC& other) = default;
    DbFeatureC& operator=(const DbFeatureC& other) = default;
    ~DbFeatureC() override = default;

    // A new feature of the job, with the defaults or as a copy of `source`
    // (a creator application of another job left out, the geometry shared,
    // the block copied): 30018 when the job is not open for writing, 20047
    // without an active transaction of the calling task. The feature owns
    // the handle.
    static DbFeatureC* CreateFeature(DbDatabaseC* database);
    static DbFeatureC* CreateFeature(DbDatabaseC* database, DbFeatureC* source);

    [[nodiscard]] const char16_t* GetFeatureId() const;
    // More than 16 characters raise 20027 and change nothing.
    void SetFeatureId(const char16_t* featureId);
    [[nodiscard]] DbApplicationRefC GetCreatorApplication() const;
    // 20015, nothing changed, for an application of another job.
    void SetCreatorApplication(const DbApplicationRefC& application);
    [[nodiscard]] double GetCreationTime() const;
    void SetCreationTime(double time);
    [[nodiscard]] double GetModificationTime() const;
    void SetModificationTime(double time);
    [[nodiscard]] unsigned char GetFeatureType() const;
    void SetFeatureType(unsigned char featureType);
    // Set by the caller; not derived from the geometry object.
    [[nodiscard]] GMP::GeometryBaseC::TypeT GetGeometryType() const;
    void SetGeometryType(GMP::GeometryBaseC::TypeT geometryType);
    // The same object, one more reference; null for none.
    [[nodiscard]] GMP::RefCountPtrC<GMP::GeometryBaseC> GetGeometry() const;
    // Shared, not copied: what the caller changes in the object until the
    // commit is what is stored. Null removes the geometry.
    void SetGeometry(const GMP::RefCountPtrC<GMP::GeometryBaseC>& geometry);
    // 0 for a feature not read from the job, 0xFFFFFFFF for one read.
    [[nodiscard]] std::uint32_t GetClosestGeometryPart() const;
    // Kept in 8 bits when stored.
    [[nodiscard]] StoredPointKindT GetStoredPointKind() const;
    void SetStoredPointKind(StoredPointKindT kind);
    [[nodiscard]] std::uint32_t GetStatus() const;
    // status = (status | set) & ~clear.
    void ModifyStatus(std::uint32_t set, std::uint32_t clear);
    [[nodiscard]] SDI::DisplayAttributesC GetDisplayAttributes() const;
    void SetDisplayAttributes(const SDI::DisplayAttributesC& displayAttributes);

    // The block; when there is none the feature is marked modified and an
    // empty one named `name` (capacity 4096) is made; the name of a block
    // already there is not looked at.
    [[nodiscard]] DbGenericResultC* GetGenericResult(const char* name);
    // The feature's block becomes `block` (taken over; null removes the
    // block) and the feature is marked modified. 20020 for a capacity over
    // 4096: nothing taken, nothing marked.
    void SetGenericResult(DbGenericResultC* block);
    [[nodiscard]] const DbGenericResultC* PeekGenericResult() const;

    // The code instances whose owner is this feature.
    [[nodiscard]] const DbCodeInstanceSetC* GetCodeInstanceSet() const;
    // The relations whose parent is this feature, by child sequence number.
    [[nodiscard]] const DbFeatureRelationSetC* GetChildrenFeatureRelationSet() const;
    // The relations whose child is this feature.
    [[nodiscard]] const DbFeatureRelationSetC* GetParentFeatureRelationSet() const;
};

}  // namespace ODM
