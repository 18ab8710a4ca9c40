#pragma once
// The filters of features (1201 to 1208), combined in a feature filter list
// (base 1200) that holds at most one of each type. Filters are not
// persistent: their setters mark nothing.
//
// Seven of them only carry parameters: the storage turns them into its
// record-layer feature filter when a select or count is made, checks them
// then (a status mask bit outside 0xEE86, a geometry type mask bit above 16,
// more than 16 feature types, a rectangle or distance sort in a system of
// kind 0 or 4 are refused there, not here), and never asks their object
// test, which answers false. The application filter has no record-layer
// form: the storage tests each candidate feature with it.
#include "ODB/Odb_Ool/ODM_FilterItemList.h"
#include "ODB/Odb_Ool/ODM_RecordFilter.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include "ODM_Position.h"

#include <cstdint>

namespace ODM {

using FeatureRecordFilterC = RecordFilterT<FeatureC>;

// Features with every bit of the positive mask and none of the negative
// mask in their status; a mask of 0 sets no condition.
class FeatureStatusFilterC : public FeatureRecordFilterC {
public:
    FeatureStatusFilterC(uint32_t positiveMask, uint32_t negativeMask);
    FeatureStatusFilterC(const FeatureStatusFilterC& other) = default;

    uint32_t getPositiveMask() const { return m_positiveMask; }
    void setPositiveMask(uint32_t mask) { m_positiveMask = mask; }
    uint32_t getNegativeMask() const { return m_negativeMask; }
    void setNegativeMask(uint32_t mask) { m_negativeMask = mask; }

    [[nodiscard]] AnyFilterC* clone() const override;

private:
    uint32_t m_positiveMask;
    uint32_t m_negativeMask;
};

// Features whose geometry type the mask selects (with exclusion: does not
// select): bit n stands for geometry type n up to bit 12, for type n + 1
// from bit 13 to 16 (type 13 cannot be selected). A mask of 0 sets no
// condition.
class FeatureGeometryTypeFilterC : public FeatureRecordFilterC {
public:
    FeatureGeometryTypeFilterC(uint32_t geometryFilterType, bool exclusionMode);
    FeatureGeometryTypeFilterC(const FeatureGeometryTypeFilterC& other) = default;

    uint32_t getGeometryFilterType() const { return m_geometryFilterType; }
    void setGeometryFilterType(uint32_t mask) { m_geometryFilterType = mask; }
    bool getExclusionMode() const { return m_exclusionMode; }
    void setExclusionMode(bool exclusionMode) { m_exclusionMode = exclusionMode; }

    [[nodiscard]] AnyFilterC* clone() const override;

private:
    uint32_t m_geometryFilterType;
    bool m_exclusionMode;
};

// Features whose type (its low 8 bits) is one of the listed (with
// exclusion: none of them); an empty list sets no condition.
class FeatureTypeFilterC : public FeatureRecordFilterC {
public:
    FeatureTypeFilterC();
    FeatureTypeFilterC(uint32_t featureType, bool exclusionMode);
    FeatureTypeFilterC(const FeatureTypeFilterC& other) = default;

    void appendFeatureType(uint32_t featureType) { m_featureTypes.append(featureType); }
    void clearFeatureTypes() { m_featureTypes.clear(); }
    int getCount() const { return m_featureTypes.getCount(); }
    // 20031 for an index not below the count.
    [[nodiscard]] uint32_t getFeatureTypeAt(int index) const { return m_featureTypes.getAt(index); }
    bool getExclusionMode() const { return m_exclusionMode; }
    void setExclusionMode(bool exclusionMode) { m_exclusionMode = exclusionMode; }

    [[nodiscard]] AnyFilterC* clone() const override;

private:
    FilterItemListT<uint32_t> m_featureTypes;
    bool m_exclusionMode;
};

// What a rectangle or a distance sort's system is fit for.
enum FeatureFilterCheckResultT : int32_t {
    FCR_Consistent = 0,
    // A system of kind 0 or 4 (no plane position): the storage refuses it.
    FCR_InappropriateSystem = 1,
    // A corner's coordinate above the other's: selected as the normalised
    // rectangle.
    FCR_CornersSwapped = 2,
};

// Features in the rectangle's system whose geometry envelope overlaps or
// touches it; a feature without a stored geometry passes.
class FeatureRectangleFilterC : public FeatureRecordFilterC {
public:
    FeatureRectangleFilterC();
    explicit FeatureRectangleFilterC(const RectangleC& rectangle);
    FeatureRectangleFilterC(const FeatureRectangleFilterC& other) = default;

    RectangleC getRectangle() const { return m_rectangle; }
    void setRectangle(const RectangleC& rectangle) { m_rectangle = rectangle; }
    // Equal corner coordinates are consistent.
    [[nodiscard]] FeatureFilterCheckResultT checkConsistency() const;

    [[nodiscard]] bool isSpatialFilter() const override { return true; }
    [[nodiscard]] AnyFilterC* clone() const override;

private:
    RectangleC m_rectangle;
};

// Features with a code instance whose descriptor belongs to a listed group;
// an empty list sets no condition.
class FeatureCodeGroupFilterC : public FeatureRecordFilterC {
public:
    FeatureCodeGroupFilterC();
    explicit FeatureCodeGroupFilterC(const d_RefC<CodeGroupC>& codeGroup);
    FeatureCodeGroupFilterC(const FeatureCodeGroupFilterC& other) = default;

    void appendCodeGroup(const d_RefC<CodeGroupC>& codeGroup) { m_codeGroups.append(codeGroup); }
    void clearCodeGroups() { m_codeGroups.clear(); }
    int getCount() const { return m_codeGroups.getCount(); }
    // 20031 for an index not below the count.
    [[nodiscard]] d_RefC<CodeGroupC> getCodeGroupAt(int index) const { return m_codeGroups.getAt(index); }

    [[nodiscard]] AnyFilterC* clone() const override;

private:
    FilterItemListT<d_RefC<CodeGroupC>> m_codeGroups;
};

// Features with a code instance of a listed descriptor; an empty list sets
// no condition.
class FeatureCodeDescriptorFilterC : public FeatureRecordFilterC {
public:
    FeatureCodeDescriptorFilterC();
    explicit FeatureCodeDescriptorFilterC(const d_RefC<CodeDescriptorC>& codeDescriptor);
    FeatureCodeDescriptorFilterC(const FeatureCodeDescriptorFilterC& other) = default;

    void appendCodeDescriptor(const d_RefC<CodeDescriptorC>& codeDescriptor)
    {
        m_codeDescriptors.append(codeDescriptor);
    }
    void clearCodeDescriptors() { m_codeDescriptors.clear(); }
    int getCount() const { return m_codeDescriptors.getCount(); }
    // 20031 for an index not below the count.
    [[nodiscard]] d_RefC<CodeDescriptorC> getCodeDescriptorAt(int index) const
    {
        return m_codeDescriptors.getAt(index);
    }

    [[nodiscard]] AnyFilterC* clone() const override;

private:
    FilterItemListT<d_RefC<CodeDescriptorC>> m_codeDescriptors;
};

// Orders features by their distance from a reference point. The ordering
// is not provided: both constructors refuse with 20001 (not implemented);
// only a copy completes.
class FeatureDistanceSortFilterC : public FeatureRecordFilterC {
public:
    FeatureDistanceSortFilterC();
    FeatureDistanceSortFilterC(const CoordinateReferenceSystemC& crs, const CoordinatePointC& referencePoint);
    FeatureDistanceSortFilterC(const FeatureDistanceSortFilterC& other) = default;

    CoordinateReferenceSystemC getCRS() const { return m_crs; }
    void setCRS(const CoordinateReferenceSystemC& crs) { m_crs = crs; }
    CoordinatePointC getReferencePoint() const { return m_referencePoint; }
    void setReferencePoint(const CoordinatePointC& point) { m_referencePoint = point; }
    [[nodiscard]] FeatureFilterCheckResultT checkConsistency() const;

    [[nodiscard]] bool isSpatialFilter() const override { return true; }
    [[nodiscard]] AnyFilterC* clone() const override;

private:
    CoordinateReferenceSystemC m_crs;
    CoordinatePointC m_referencePoint;
};

// Features created by one application, compared by the application's
// unique id (class and job are not): a filter without application passes
// exactly the features without a creator application.
class FeatureApplicationFilterC : public FilterC<FeatureC> {
public:
    FeatureApplicationFilterC();
    explicit FeatureApplicationFilterC(const d_RefC<ApplicationC>& application);
    FeatureApplicationFilterC(const FeatureApplicationFilterC& other) = default;

    d_RefC<ApplicationC> getApplication() const { return m_application; }
    void setApplication(const d_RefC<ApplicationC>& application) { m_application = application; }

    using FilterC::meets_condition;
    // 20003 for null.
    [[nodiscard]] bool meets_condition(const FeatureC* feature) const override;
    [[nodiscard]] AnyFilterC* clone() const override;

private:
    d_RefC<ApplicationC> m_application;
};

}  // namespace ODM
