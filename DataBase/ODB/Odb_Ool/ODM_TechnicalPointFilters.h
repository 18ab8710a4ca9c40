#pragma once
// The filters of technical points (types 1 to 13). They hold criteria the
// storage turns into conditions on the point records; only the application
// filter, and a filter the storage cannot translate, is tested on loaded
// points. Three have a test of their own in memory - coordinate system,
// application, rectangle; the others answer false. The rectangle and the
// distance sort filters are spatial (the storage's spatial sort takes only
// those).
//
// Texts (point ids) hold at most 16 characters; a longer one is refused
// (20027) and the filter keeps its value. An index not below the count of
// a list is refused with 20031.
#include "ODB/Odb_Ool/ODM_AbstractPoint.h"
#include "ODB/Odb_Ool/ODM_FilterItemList.h"
#include "ODB/Odb_Ool/ODM_RecordFilter.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include "ODM_Position.h"
#include "ODM_WString.h"

#include <array>
#include <cstdint>

namespace ODM {

// What CheckConsistency finds in a rectangle or a distance sort filter.
enum TechPointCheckResultT : int32_t {
    TPC_Consistent = 0,
    // A reference system of coordinate system kind 0 or 4.
    TPC_InvalidSystemKind = 1,
    // A rectangle's minimum above its maximum in the first or second coordinate.
    TPC_MinimumAboveMaximum = 2,
};

// The base of the filters whose object test the storage never asks: false.
using TechPointRecordFilterC = RecordFilterT<TechnicalPointC>;

class TechPointIdFilterC : public TechPointRecordFilterC {
public:
    using PointIdT = WStringC<AbstractPointC::MAX_POINT_ID_SIZE>;

    // "*" with wildcards.
    TechPointIdFilterC();
    TechPointIdFilterC(const char16_t* comparison, bool useWildcards);
    TechPointIdFilterC(const TechPointIdFilterC& other) = default;
    TechPointIdFilterC& operator=(const TechPointIdFilterC& other) = default;

    const char16_t* getComparisonString() const { return m_wstrComparison.wcstr(); }
    void setComparisonString(const char16_t* comparison);
    bool getUseWildcardsFlag() const { return m_useWildcards; }
    void setUseWildcardsFlag(bool useWildcards) { m_useWildcards = useWildcards; }

    [[nodiscard]] AnyFilterC* clone() const override;

private:
    PointIdT m_wstrComparison;
    bool m_useWildcards = true;
};

class TechPointStatusFilterC : public TechPointRecordFilterC {
public:
    // Bits of `positiveMask` must be set, bits of `negativeMask` clear.
    TechPointStatusFilterC(uint32_t positiveMask, uint32_t negativeMask);
    TechPointStatusFilterC(const TechPointStatusFilterC& other) = default;
    TechPointStatusFilterC& operator=(const TechPointStatusFilterC& other) = default;

    uint32_t getPositiveMask() const { return m_positiveMask; }
    void setPositiveMask(uint32_t mask) { m_positiveMask = mask; }
    uint32_t getNegativeMask() const { return m_negativeMask; }
    void setNegativeMask(uint32_t mask) { m_negativeMask = mask; }

    [[nodiscard]] AnyFilterC* clone() const override;

private:
    uint32_t m_positiveMask;
    uint32_t m_negativeMask;
};

class TechPointCoordinateClassFilterC : public TechPointRecordFilterC {
public:
    // Bit 0 selects coordinate class 50, bits 1 to 7 classes 15 to 45.
    explicit TechPointCoordinateClassFilterC(uint32_t mask);
    TechPointCoordinateClassFilterC(const TechPointCoordinateClassFilterC& other) = default;
    TechPointCoordinateClassFilterC& operator=(const TechPointCoordinateClassFilterC& other) = default;

    uint32_t getCoordinateClass() const { return m_mask; }
    void setCoordinateClass(uint32_t mask) { m_mask = mask; }

    [[nodiscard]] AnyFilterC* clone() const override;

private:
    uint32_t m_mask;
};

class TechPointMainPointFilterC : public TechPointRecordFilterC {
public:
    TechPointMainPointFilterC();
    TechPointMainPointFilterC(const TechPointMainPointFilterC& other) = default;
    TechPointMainPointFilterC& operator=(const TechPointMainPointFilterC& other) = default;

    [[nodiscard]] AnyFilterC* clone() const override;
};

class TechPointIdRangeFilterC : public TechPointRecordFilterC {
public:
    using PointIdT = TechPointIdFilterC::PointIdT;

    // From U+0001 to U+FFFF: every id.
    TechPointIdRangeFilterC();
    TechPointIdRangeFilterC(const char16_t* startPointId, const char16_t* endPointId);
    TechPointIdRangeFilterC(const TechPointIdRangeFilterC& other) = default;
    TechPointIdRangeFilterC& operator=(const TechPointIdRangeFilterC& other) = default;

    const char16_t* getStartPointId() const { return m_wstrStartPt.wcstr(); }
    void setStartPointId(const char16_t* pointId);
    const char16_t* getEndPointId() const { return m_wstrEndPt.wcstr(); }
    void setEndPointId(const char16_t* pointId);

    [[nodiscard]] AnyFilterC* clone() const override;

private:
    PointIdT m_wstrStartPt;
    PointIdT m_wstrEndPt;
};

// Passes a point whose reference system has the filter's height, datum and
// system kinds, each kind not compared when its ignore flag is set.
class TechPointCoordinateSystemFilterC : public FilterC<TechnicalPointC> {
public:
    TechPointCoordinateSystemFilterC();
    TechPointCoordinateSystemFilterC(const CoordinateReferenceSystemC& crs, bool ignoreHeightKind,
                                     bool ignoreDatumKind, bool ignoreSystemKind);
    TechPointCoordinateSystemFilterC(const TechPointCoordinateSystemFilterC& other) = default;
    TechPointCoordinateSystemFilterC& operator=(const TechPointCoordinateSystemFilterC& other) = default;

    const CoordinateReferenceSystemC& getCoordinateReferenceSystem() const { return m_crs; }
    void setCoordinateReferenceSystem(const CoordinateReferenceSystemC& crs) { m_crs = crs; }
    bool getIgnoreHeightKindFlag() const { return m_ignoreHeightKind; }
    void setIgnoreHeightKindFlag(bool ignore) { m_ignoreHeightKind = ignore; }
    bool getIgnoreDatumKindFlag() const { return m_ignoreDatumKind; }
    void setIgnoreDatumKindFlag(bool ignore) { m_ignoreDatumKind = ignore; }
    bool getIgnoreSystemKindFlag() const { return m_ignoreSystemKind; }
    void setIgnoreSystemKindFlag(bool ignore) { m_ignoreSystemKind = ignore; }

    using FilterC::meets_condition;
    // 20003 for null.
    [[nodiscard]] bool meets_condition(const TechnicalPointC* point) const override;
    [[nodiscard]] AnyFilterC* clone() const override;

private:
    CoordinateReferenceSystemC m_crs;
    bool m_ignoreHeightKind = false;
    bool m_ignoreDatumKind = false;
    bool m_ignoreSystemKind = false;
};

class TechPointTimeRangeFilterC : public TechPointRecordFilterC {
public:
    // From 0.0 to 1.7e+308: every time.
    TechPointTimeRangeFilterC();
    TechPointTimeRangeFilterC(double startDateTime, double endDateTime);
    TechPointTimeRangeFilterC(const TechPointTimeRangeFilterC& other) = default;
    TechPointTimeRangeFilterC& operator=(const TechPointTimeRangeFilterC& other) = default;

    double getStartDateTime() const { return m_startDateTime; }
    void setStartDateTime(double dateTime) { m_startDateTime = dateTime; }
    double getEndDateTime() const { return m_endDateTime; }
    void setEndDateTime(double dateTime) { m_endDateTime = dateTime; }

    [[nodiscard]] AnyFilterC* clone() const override;

private:
    double m_startDateTime;
    double m_endDateTime;
};

// Passes the points one application created (by the application's unique
// id; class and job are not compared, so two null references match).
class TechPointApplicationFilterC : public FilterC<TechnicalPointC> {
public:
    TechPointApplicationFilterC();
    explicit TechPointApplicationFilterC(const d_RefC<ApplicationC>& application);
    TechPointApplicationFilterC(const TechPointApplicationFilterC& other) = default;
    TechPointApplicationFilterC& operator=(const TechPointApplicationFilterC& other) = default;

    d_RefC<ApplicationC> getApplication() const { return m_application; }
    void setApplication(const d_RefC<ApplicationC>& application) { m_application = application; }

    using FilterC::meets_condition;
    // 20003 for null.
    [[nodiscard]] bool meets_condition(const TechnicalPointC* point) const override;
    [[nodiscard]] AnyFilterC* clone() const override;

private:
    d_RefC<ApplicationC> m_application;
};

class TechPointCodeGroupFilterC : public TechPointRecordFilterC {
public:
    TechPointCodeGroupFilterC();
    explicit TechPointCodeGroupFilterC(const d_RefC<CodeGroupC>& codeGroup);
    TechPointCodeGroupFilterC(const TechPointCodeGroupFilterC& other) = default;
    TechPointCodeGroupFilterC& operator=(const TechPointCodeGroupFilterC& other) = default;

    void appendCodeGroup(const d_RefC<CodeGroupC>& codeGroup) { m_codeGroups.append(codeGroup); }
    int getCount() const { return m_codeGroups.getCount(); }
    [[nodiscard]] d_RefC<CodeGroupC> getCodeGroupAt(int index) const { return m_codeGroups.getAt(index); }
    void clearCodeGroups() { m_codeGroups.clear(); }

    [[nodiscard]] AnyFilterC* clone() const override;

private:
    FilterItemListT<d_RefC<CodeGroupC>> m_codeGroups;
};

class TechPointCodeDescriptorFilterC : public TechPointRecordFilterC {
public:
    TechPointCodeDescriptorFilterC();
    explicit TechPointCodeDescriptorFilterC(const d_RefC<CodeDescriptorC>& codeDescriptor);
    TechPointCodeDescriptorFilterC(const TechPointCodeDescriptorFilterC& other) = default;
    TechPointCodeDescriptorFilterC& operator=(const TechPointCodeDescriptorFilterC& other) = default;

    void appendCodeDescriptor(const d_RefC<CodeDescriptorC>& codeDescriptor)
    {
        m_codeDescriptors.append(codeDescriptor);
    }
    int getCount() const { return m_codeDescriptors.getCount(); }
    [[nodiscard]] d_RefC<CodeDescriptorC> getCodeDescriptorAt(int index) const
    {
        return m_codeDescriptors.getAt(index);
    }
    void clearCodeDescriptors() { m_codeDescriptors.clear(); }

    [[nodiscard]] AnyFilterC* clone() const override;

private:
    FilterItemListT<d_RefC<CodeDescriptorC>> m_codeDescriptors;
};

// Passes a point inside a rectangle, bounds included, whose coordinate
// class is not 50. With rectangles appended (at most three) the point must
// lie in one of those and the first rectangle does not count; cleared, the
// first counts again. Reference systems are not compared here.
class TechPointRectangleFilterC : public FilterC<TechnicalPointC> {
public:
    static constexpr uint32_t c_maxAppended = 3;

    enum ReturnCodeT : int32_t {
        RC_Done = 0,
        RC_AllRectanglesInUse = 1,
        RC_IndexOutOfRange = 2,
        RC_NullDestination = 3,
    };

    TechPointRectangleFilterC();
    explicit TechPointRectangleFilterC(const RectangleC& rectangle);
    TechPointRectangleFilterC(const TechPointRectangleFilterC& other) = default;
    TechPointRectangleFilterC& operator=(const TechPointRectangleFilterC& other) = default;

    // The first rectangle.
    const RectangleC& getRectangle() const { return m_rectangle; }
    void setRectangle(const RectangleC& rectangle) { m_rectangle = rectangle; }
    // RC_AllRectanglesInUse, nothing changed, when three are appended.
    [[nodiscard]] ReturnCodeT appendRectangle(const RectangleC& rectangle);
    // RC_NullDestination for a null `out` (whatever the index), then
    // RC_IndexOutOfRange at or past the count.
    [[nodiscard]] ReturnCodeT getRectangleAt(uint32_t index, RectangleC* out) const;
    uint32_t getNumOfRectangles() const { return m_appendedCount; }
    void clearRectangles() { m_appendedCount = 0; }
    // The rectangles that count, in order; the first finding.
    [[nodiscard]] TechPointCheckResultT checkConsistency() const;

    using FilterC::meets_condition;
    // 20003 for null.
    [[nodiscard]] bool meets_condition(const TechnicalPointC* point) const override;
    [[nodiscard]] bool isSpatialFilter() const override { return true; }
    [[nodiscard]] AnyFilterC* clone() const override;

private:
    RectangleC m_rectangle;
    std::array<RectangleC, c_maxAppended> m_appended;
    uint32_t m_appendedCount = 0;
};

// Orders points by their distance from a reference point.
class TechPointDistanceSortFilterC : public TechPointRecordFilterC {
public:
    TechPointDistanceSortFilterC(const CoordinateReferenceSystemC& crs, const CoordinatePointC& referencePoint);
    TechPointDistanceSortFilterC(const TechPointDistanceSortFilterC& other) = default;
    TechPointDistanceSortFilterC& operator=(const TechPointDistanceSortFilterC& other) = default;

    const CoordinateReferenceSystemC& getCRS() const { return m_crs; }
    void setCRS(const CoordinateReferenceSystemC& crs) { m_crs = crs; }
    const CoordinatePointC& getReferencePoint() const { return m_referencePoint; }
    void setReferencePoint(const CoordinatePointC& point) { m_referencePoint = point; }
    [[nodiscard]] TechPointCheckResultT checkConsistency() const;

    [[nodiscard]] bool isSpatialFilter() const override { return true; }
    [[nodiscard]] AnyFilterC* clone() const override;

private:
    CoordinateReferenceSystemC m_crs;
    CoordinatePointC m_referencePoint;
};

class TechPointInstrumentGroupFilterC : public TechPointRecordFilterC {
public:
    using InstrumentGroupKindT = PositionC::InstrumentGroupKindT;

    TechPointInstrumentGroupFilterC();
    // Without exclusion the listed groups pass, with it they are left out.
    TechPointInstrumentGroupFilterC(InstrumentGroupKindT group, bool exclusionMode);
    TechPointInstrumentGroupFilterC(const TechPointInstrumentGroupFilterC& other) = default;
    TechPointInstrumentGroupFilterC& operator=(const TechPointInstrumentGroupFilterC& other) = default;

    void appendInstrumentGroup(InstrumentGroupKindT group) { m_groups.append(group); }
    int getCount() const { return m_groups.getCount(); }
    [[nodiscard]] InstrumentGroupKindT getInstrumentGroupAt(int index) const { return m_groups.getAt(index); }
    void clearInstrumentGroups() { m_groups.clear(); }
    bool getExclusionMode() const { return m_exclusionMode; }
    void setExclusionMode(bool exclusionMode) { m_exclusionMode = exclusionMode; }

    [[nodiscard]] AnyFilterC* clone() const override;

private:
    FilterItemListT<InstrumentGroupKindT> m_groups;
    bool m_exclusionMode = false;
};

}  // namespace ODM
