#pragma once
// The filters of features (kinds 1201 to 1208) and their list (1200), in
// which a feature must pass every filter. The storage turns all but the
// application filter into conditions the record layer tests while reading;
// the application filter is tested on each feature the record layer
// returns. Parameters are checked when a selection starts, the caller's
// filters left as they are: a status bit outside 0xEE86 and a geometry type
// bit above bit 16 raise 20006, more than 16 feature types 20012, a
// rectangle in a system of kind 0 or 4 20024. An index outside a list is
// refused with 20031.
#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbCodeDescriptorRef.h"
#include "Api/ODM_DbCodeGroupRef.h"
#include "Api/ODM_DbConcreteFilterT.h"
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbFilterListT.h"
#include "Api/ODM_DbFilterT.h"
#include "ODB/Odb_Ool/ODM_FeatureFilters.h"

#include "SDI_Position.h"

#include <cstdint>

namespace ODM {

class DbFeatureFilterC : public DbFilterT<DbFeatureKindT> {
public:
    using DbFilterT::DbFilterT;
};

// Kind 1201: every bit of the positive mask set in the status, none of the
// negative mask; a mask of 0 sets no condition.
class DbFeatureStatusFilterC : public DbConcreteFilterT<DbFeatureKindT, FeatureStatusFilterC> {
public:
    explicit DbFeatureStatusFilterC(std::uint32_t positiveMask = 0, std::uint32_t negativeMask = 0);
    using DbConcreteFilterT::DbConcreteFilterT;
    [[nodiscard]] DbFeatureStatusFilterC* Clone() const override { return new DbFeatureStatusFilterC(*this); }

    void SetPositiveMask(std::uint32_t mask);
    [[nodiscard]] std::uint32_t GetPositiveMask() const;
    void SetNegativeMask(std::uint32_t mask);
    [[nodiscard]] std::uint32_t GetNegativeMask() const;
};

// Kind 1202: the geometry type is one the mask selects (with exclusion:
// none of them). Bit n stands for geometry type n up to bit 12, bits 13 to
// 16 for types 14 to 17; types 13 and 18 have no bit. A mask of 0 sets no
// condition.
class DbFeatureGeometryTypeFilterC : public DbConcreteFilterT<DbFeatureKindT, FeatureGeometryTypeFilterC> {
public:
    explicit DbFeatureGeometryTypeFilterC(std::uint32_t geometryFilterType = 0, bool exclusionMode = false);
    using DbConcreteFilterT::DbConcreteFilterT;
    [[nodiscard]] DbFeatureGeometryTypeFilterC* Clone() const override
    {
        return new DbFeatureGeometryTypeFilterC(*this);
    }

    void SetGeometryFilterType(std::uint32_t geometryFilterType);
    [[nodiscard]] std::uint32_t GetGeometryFilterType() const;
    void SetExclusionMode(bool exclusionMode);
    [[nodiscard]] bool GetExclusionMode() const;
};

// Kind 1203: the feature type equals one of the listed types, each taken
// modulo 256 (with exclusion: none of them); an empty list sets no
// condition.
class DbFeatureTypeFilterC : public DbConcreteFilterT<DbFeatureKindT, FeatureTypeFilterC> {
public:
    // An empty list, inclusion mode.
    DbFeatureTypeFilterC();
    DbFeatureTypeFilterC(std::uint32_t featureType, bool exclusionMode);
    using DbConcreteFilterT::DbConcreteFilterT;
    [[nodiscard]] DbFeatureTypeFilterC* Clone() const override { return new DbFeatureTypeFilterC(*this); }

    void AppendFeatureType(std::uint32_t featureType);
    [[nodiscard]] int GetCount() const;
    [[nodiscard]] std::uint32_t GetFeatureTypeAt(int index) const;
    void ClearFeatureTypes();
    void SetExclusionMode(bool exclusionMode);
    [[nodiscard]] bool GetExclusionMode() const;
};

// Kind 1204: features in the rectangle's coordinate system and geodetic
// datum whose geometry envelope overlaps or touches the rectangle, its
// corners taken in either order; a feature without geometry passes.
class DbFeatureRectangleFilterC : public DbConcreteFilterT<DbFeatureKindT, FeatureRectangleFilterC> {
public:
    using CheckResultT = FeatureFilterCheckResultT;

    DbFeatureRectangleFilterC();
    explicit DbFeatureRectangleFilterC(const SDI::RectangleC& rectangle);
    using DbConcreteFilterT::DbConcreteFilterT;
    [[nodiscard]] DbFeatureRectangleFilterC* Clone() const override { return new DbFeatureRectangleFilterC(*this); }

    void SetRectangle(const SDI::RectangleC& rectangle);
    [[nodiscard]] SDI::RectangleC GetRectangle() const;
    // 1 for a system of kind 0 or 4, else 2 for a minimum above the
    // maximum in x or y, else 0.
    [[nodiscard]] CheckResultT CheckConsistency() const;
};

// Kind 1205: features with a code whose descriptor belongs to one of the
// listed groups; in a list that holds a code descriptor filter this one
// sets no condition.
class DbFeatureCodeGroupFilterC : public DbConcreteFilterT<DbFeatureKindT, FeatureCodeGroupFilterC> {
public:
    DbFeatureCodeGroupFilterC();
    explicit DbFeatureCodeGroupFilterC(const DbCodeGroupRefC& codeGroup);
    using DbConcreteFilterT::DbConcreteFilterT;
    [[nodiscard]] DbFeatureCodeGroupFilterC* Clone() const override { return new DbFeatureCodeGroupFilterC(*this); }

    void AppendCodeGroup(const DbCodeGroupRefC& codeGroup);
    [[nodiscard]] int GetCount() const;
    [[nodiscard]] DbCodeGroupRefC GetCodeGroupAt(int index) const;
    void ClearCodeGroups();
};

// Kind 1206: features with a code of one of the listed descriptors.
class DbFeatureCodeDescriptorFilterC : public DbConcreteFilterT<DbFeatureKindT, FeatureCodeDescriptorFilterC> {
public:
    DbFeatureCodeDescriptorFilterC();
    explicit DbFeatureCodeDescriptorFilterC(const DbCodeDescriptorRefC& codeDescriptor);
    using DbConcreteFilterT::DbConcreteFilterT;
    [[nodiscard]] DbFeatureCodeDescriptorFilterC* Clone() const override
    {
        return new DbFeatureCodeDescriptorFilterC(*this);
    }

    void AppendCodeDescriptor(const DbCodeDescriptorRefC& codeDescriptor);
    [[nodiscard]] int GetCount() const;
    [[nodiscard]] DbCodeDescriptorRefC GetCodeDescriptorAt(int index) const;
    void ClearCodeDescriptors();
};

// Kind 1207: an order by distance from a point that the job does not
// provide: both constructors raise 20001, so no such filter is made.
class DbFeatureDistanceSortFilterC : public DbConcreteFilterT<DbFeatureKindT, FeatureDistanceSortFilterC> {
public:
    using CheckResultT = FeatureFilterCheckResultT;

    DbFeatureDistanceSortFilterC();
    DbFeatureDistanceSortFilterC(const SDI::CoordinateReferenceSystemC& crs,
                                 const SDI::CoordinatePointC& referencePoint);
    using DbConcreteFilterT::DbConcreteFilterT;
    [[nodiscard]] DbFeatureDistanceSortFilterC* Clone() const override
    {
        return new DbFeatureDistanceSortFilterC(*this);
    }

    void SetCRS(const SDI::CoordinateReferenceSystemC& crs);
    [[nodiscard]] SDI::CoordinateReferenceSystemC GetCRS() const;
    void SetReferencePoint(const SDI::CoordinatePointC& referencePoint);
    [[nodiscard]] SDI::CoordinatePointC GetReferencePoint() const;
    [[nodiscard]] CheckResultT CheckConsistency() const;
};

// Kind 1208: features created by the application (compared by unique id);
// a filter without application passes the features without one.
class DbFeatureApplicationFilterC : public DbConcreteFilterT<DbFeatureKindT, FeatureApplicationFilterC> {
public:
    DbFeatureApplicationFilterC();
    explicit DbFeatureApplicationFilterC(DbApplicationRefC application);
    using DbConcreteFilterT::DbConcreteFilterT;
    [[nodiscard]] DbFeatureApplicationFilterC* Clone() const override
    {
        return new DbFeatureApplicationFilterC(*this);
    }
    // Whether `feature` passes; 20003 for null.
    [[nodiscard]] virtual bool Meets_condition(const DbFeatureC* feature) const;

    void SetApplication(DbApplicationRefC application);
    [[nodiscard]] DbApplicationRefC GetApplication() const;
};

class DbFeatureFilterListC : public DbFilterListT<DbFeatureKindT> {
public:
    using DbFilterListT::DbFilterListT;
    // A list that holds the caller's filters, which must outlive it.
    DbFeatureFilterListC() : DbFilterListT(false) {}
};

}  // namespace ODM
