#pragma once
// The filters of technical points (kinds 1 to 13) and their list (kind 0),
// in which a point must pass every filter. The storage turns all but the
// application filter into conditions the record layer tests while reading;
// the application filter is tested on each candidate it loads. Parameters
// are checked when a selection is made, before anything is read: a point id
// over 48 UTF-8 bytes 20027, status masks above bit 5 and class masks above
// 0xFF 20006, more than 7 instrument groups 20012, a rectangle or distance
// reference system of system kind 0 or 4 20024.
//
// Point ids hold at most 16 characters; a longer one is refused (20027) by
// the constructor and the setters, which then keep the old value. An index
// outside a list is refused with 20031.
#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbCodeDescriptorRef.h"
#include "Api/ODM_DbCodeGroupRef.h"
#include "Api/ODM_DbFilterListT.h"
#include "Api/ODM_DbFilterT.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "ODB/Odb_Ool/ODM_TechnicalPointFilters.h"

#include "SDI_Position.h"

namespace ODM {

class DbTechnicalPointFilterC : public DbFilterT<DbTechnicalPointKindT> {
public:
    using DbFilterT::DbFilterT;
};

// Kind 1: the point id equals the comparison string, or with wildcards
// matches it as a pattern of '*' and '?'. The default "*" with wildcards
// lets every point pass; an empty string sets no condition.
class DbTechPointIdFilterC : public DbTechnicalPointFilterC {
public:
    DbTechPointIdFilterC();
    DbTechPointIdFilterC(const char16_t* comparison, bool useWildcards);
    explicit DbTechPointIdFilterC(API::ImplObjectC* impl);
    DbTechPointIdFilterC(const DbTechPointIdFilterC& other);
    DbTechPointIdFilterC& operator=(const DbTechPointIdFilterC& other);
    [[nodiscard]] DbTechPointIdFilterC* Clone() const override;

    void SetComparisonString(const char16_t* comparison);
    [[nodiscard]] const char16_t* GetComparisonString() const;
    void SetUseWildcardsFlag(bool useWildcards);
    [[nodiscard]] bool GetUseWildcardsFlag() const;

private:
    [[nodiscard]] TechPointIdFilterC* typed() const;
};

// Kind 2: every bit of the positive mask set, none of the negative mask
// (bits 0 to 5); a mask of 0 sets no condition.
class DbTechPointStatusFilterC : public DbTechnicalPointFilterC {
public:
    DbTechPointStatusFilterC(unsigned long positiveMask, unsigned long negativeMask);
    explicit DbTechPointStatusFilterC(API::ImplObjectC* impl);
    DbTechPointStatusFilterC(const DbTechPointStatusFilterC& other);
    DbTechPointStatusFilterC& operator=(const DbTechPointStatusFilterC& other);
    [[nodiscard]] DbTechPointStatusFilterC* Clone() const override;

    void SetPositiveMask(unsigned long mask);
    [[nodiscard]] unsigned long GetPositiveMask() const;
    void SetNegativeMask(unsigned long mask);
    [[nodiscard]] unsigned long GetNegativeMask() const;

private:
    [[nodiscard]] TechPointStatusFilterC* typed() const;
};

// Kind 3: the coordinate class is one the mask names (bit 0 class 50, bits
// 1 to 7 classes 15, 20, ... 45); mask 0 sets no condition.
class DbTechPointCoordinateClassFilterC : public DbTechnicalPointFilterC {
public:
    explicit DbTechPointCoordinateClassFilterC(unsigned long classMask);
    explicit DbTechPointCoordinateClassFilterC(API::ImplObjectC* impl);
    DbTechPointCoordinateClassFilterC(const DbTechPointCoordinateClassFilterC& other);
    DbTechPointCoordinateClassFilterC& operator=(const DbTechPointCoordinateClassFilterC& other);
    [[nodiscard]] DbTechPointCoordinateClassFilterC* Clone() const override;

    void SetCoordinateClass(unsigned long classMask);
    [[nodiscard]] unsigned long GetCoordinateClass() const;

private:
    [[nodiscard]] TechPointCoordinateClassFilterC* typed() const;
};

// Kind 4: of the points of one id only the record layer's main point.
class DbTechPointMainPointFilterC : public DbTechnicalPointFilterC {
public:
    DbTechPointMainPointFilterC();
    explicit DbTechPointMainPointFilterC(API::ImplObjectC* impl);
    DbTechPointMainPointFilterC(const DbTechPointMainPointFilterC& other);
    DbTechPointMainPointFilterC& operator=(const DbTechPointMainPointFilterC& other);
    [[nodiscard]] DbTechPointMainPointFilterC* Clone() const override;

private:
    [[nodiscard]] TechPointMainPointFilterC* typed() const;
};

// Kind 5: the point id between start and end, both included, in the byte
// order of the UTF-8 forms; an empty end is no upper bound, an empty start
// no lower one. The default range is U+0001 to U+FFFF.
class DbTechPointIdRangeFilterC : public DbTechnicalPointFilterC {
public:
    DbTechPointIdRangeFilterC();
    DbTechPointIdRangeFilterC(const char16_t* startPointId, const char16_t* endPointId);
    explicit DbTechPointIdRangeFilterC(API::ImplObjectC* impl);
    DbTechPointIdRangeFilterC(const DbTechPointIdRangeFilterC& other);
    DbTechPointIdRangeFilterC& operator=(const DbTechPointIdRangeFilterC& other);
    [[nodiscard]] DbTechPointIdRangeFilterC* Clone() const override;

    void SetStartPointId(const char16_t* pointId);
    [[nodiscard]] const char16_t* GetStartPointId() const;
    void SetEndPointId(const char16_t* pointId);
    [[nodiscard]] const char16_t* GetEndPointId() const;

private:
    [[nodiscard]] TechPointIdRangeFilterC* typed() const;
};

// Kind 6: the height, datum and system kinds of the reference system, each
// not compared when its ignore flag is set.
class DbTechPointCoordinateSystemFilterC : public DbTechnicalPointFilterC {
public:
    DbTechPointCoordinateSystemFilterC();
    DbTechPointCoordinateSystemFilterC(const SDI::CoordinateReferenceSystemC& crs, bool ignoreHeightKind,
                                       bool ignoreDatumKind, bool ignoreSystemKind);
    explicit DbTechPointCoordinateSystemFilterC(API::ImplObjectC* impl);
    DbTechPointCoordinateSystemFilterC(const DbTechPointCoordinateSystemFilterC& other);
    DbTechPointCoordinateSystemFilterC& operator=(const DbTechPointCoordinateSystemFilterC& other);
    [[nodiscard]] DbTechPointCoordinateSystemFilterC* Clone() const override;

    void SetCoordinateReferenceSystem(const SDI::CoordinateReferenceSystemC& crs);
    [[nodiscard]] SDI::CoordinateReferenceSystemC GetCoordinateReferenceSystem() const;
    void SetIgnoreHeightKindFlag(bool ignore);
    [[nodiscard]] bool GetIgnoreHeightKindFlag() const;
    void SetIgnoreDatumKindFlag(bool ignore);
    [[nodiscard]] bool GetIgnoreDatumKindFlag() const;
    void SetIgnoreSystemKindFlag(bool ignore);
    [[nodiscard]] bool GetIgnoreSystemKindFlag() const;

private:
    [[nodiscard]] TechPointCoordinateSystemFilterC* typed() const;
};

// Kind 7: the time stamp between start and end, both included; by default
// from 0.0 to 1.7e308.
class DbTechPointTimeRangeFilterC : public DbTechnicalPointFilterC {
public:
    DbTechPointTimeRangeFilterC();
    DbTechPointTimeRangeFilterC(double start, double end);
    explicit DbTechPointTimeRangeFilterC(API::ImplObjectC* impl);
    DbTechPointTimeRangeFilterC(const DbTechPointTimeRangeFilterC& other);
    DbTechPointTimeRangeFilterC& operator=(const DbTechPointTimeRangeFilterC& other);
    [[nodiscard]] DbTechPointTimeRangeFilterC* Clone() const override;

    void SetStartDateTime(double start);
    [[nodiscard]] double GetStartDateTime() const;
    void SetEndDateTime(double end);
    [[nodiscard]] double GetEndDateTime() const;

private:
    [[nodiscard]] TechPointTimeRangeFilterC* typed() const;
};

// Kind 8: the creator application has the filter application's unique id
// (a null application passes points without one). Each candidate the other
// conditions leave is loaded to be tested.
class DbTechPointApplicationFilterC : public DbTechnicalPointFilterC {
public:
    DbTechPointApplicationFilterC();
    explicit DbTechPointApplicationFilterC(const DbApplicationRefC& application);
    explicit DbTechPointApplicationFilterC(API::ImplObjectC* impl);
    DbTechPointApplicationFilterC(const DbTechPointApplicationFilterC& other);
    DbTechPointApplicationFilterC& operator=(const DbTechPointApplicationFilterC& other);
    [[nodiscard]] DbTechPointApplicationFilterC* Clone() const override;

    void SetApplication(const DbApplicationRefC& application);
    [[nodiscard]] DbApplicationRefC GetApplication() const;

private:
    [[nodiscard]] TechPointApplicationFilterC* typed() const;
};

// Kind 9: the abstract point carries a code of one of the listed groups;
// an empty list sets no condition.
class DbTechPointCodeGroupFilterC : public DbTechnicalPointFilterC {
public:
    DbTechPointCodeGroupFilterC();
    explicit DbTechPointCodeGroupFilterC(const DbCodeGroupRefC& codeGroup);
    explicit DbTechPointCodeGroupFilterC(API::ImplObjectC* impl);
    DbTechPointCodeGroupFilterC(const DbTechPointCodeGroupFilterC& other);
    DbTechPointCodeGroupFilterC& operator=(const DbTechPointCodeGroupFilterC& other);
    [[nodiscard]] DbTechPointCodeGroupFilterC* Clone() const override;

    void AppendCodeGroup(const DbCodeGroupRefC& codeGroup);
    [[nodiscard]] int GetCount() const;
    [[nodiscard]] DbCodeGroupRefC GetCodeGroupAt(int index) const;
    void ClearCodeGroups();

private:
    [[nodiscard]] TechPointCodeGroupFilterC* typed() const;
};

// Kind 10: the abstract point carries a code of one of the listed
// descriptors; an empty list sets no condition. With a code group filter
// in the same list, only this condition applies.
class DbTechPointCodeDescriptorFilterC : public DbTechnicalPointFilterC {
public:
    DbTechPointCodeDescriptorFilterC();
    explicit DbTechPointCodeDescriptorFilterC(const DbCodeDescriptorRefC& codeDescriptor);
    explicit DbTechPointCodeDescriptorFilterC(API::ImplObjectC* impl);
    DbTechPointCodeDescriptorFilterC(const DbTechPointCodeDescriptorFilterC& other);
    DbTechPointCodeDescriptorFilterC& operator=(const DbTechPointCodeDescriptorFilterC& other);
    [[nodiscard]] DbTechPointCodeDescriptorFilterC* Clone() const override;

    void AppendCodeDescriptor(const DbCodeDescriptorRefC& codeDescriptor);
    [[nodiscard]] int GetCount() const;
    [[nodiscard]] DbCodeDescriptorRefC GetCodeDescriptorAt(int index) const;
    void ClearCodeDescriptors();

private:
    [[nodiscard]] TechPointCodeDescriptorFilterC* typed() const;
};

// Kind 11: the point lies in one of the rectangles in force (bounds
// included, same system and datum kind, coordinate class not 50): the
// appended ones (at most three) when there are any, else the single one.
class DbTechPointRectangleFilterC : public DbTechnicalPointFilterC {
public:
    enum ReturnCodeT : std::int32_t {
        RC_Done = TechPointRectangleFilterC::RC_Done,
        RC_AllRectanglesInUse = TechPointRectangleFilterC::RC_AllRectanglesInUse,
        RC_IndexOutOfRange = TechPointRectangleFilterC::RC_IndexOutOfRange,
        RC_NullDestination = TechPointRectangleFilterC::RC_NullDestination,
    };
    using CheckResultT = TechPointCheckResultT;

    DbTechPointRectangleFilterC();
    explicit DbTechPointRectangleFilterC(const SDI::RectangleC& rectangle);
    explicit DbTechPointRectangleFilterC(API::ImplObjectC* impl);
    DbTechPointRectangleFilterC(const DbTechPointRectangleFilterC& other);
    DbTechPointRectangleFilterC& operator=(const DbTechPointRectangleFilterC& other);
    [[nodiscard]] DbTechPointRectangleFilterC* Clone() const override;

    void SetRectangle(const SDI::RectangleC& rectangle);
    [[nodiscard]] SDI::RectangleC GetRectangle() const;
    // RC_AllRectanglesInUse, nothing changed, when three are appended.
    ReturnCodeT AppendRectangle(const SDI::RectangleC& rectangle);
    // RC_NullDestination for a null `out` (first), RC_IndexOutOfRange at or
    // past the count.
    ReturnCodeT GetRectangleAt(unsigned long index, SDI::RectangleC* out) const;
    [[nodiscard]] unsigned long GetNumOfRectangles() const;
    // The single rectangle stays.
    void ClearRectangles();
    [[nodiscard]] CheckResultT CheckConsistency() const;

private:
    [[nodiscard]] TechPointRectangleFilterC* typed() const;
};

// Kind 12: removes no point; with the spatial sort key the points come
// nearest the reference point first.
class DbTechPointDistanceSortFilterC : public DbTechnicalPointFilterC {
public:
    using CheckResultT = TechPointCheckResultT;

    DbTechPointDistanceSortFilterC();
    DbTechPointDistanceSortFilterC(const SDI::CoordinateReferenceSystemC& crs,
                                   const SDI::CoordinatePointC& referencePoint);
    explicit DbTechPointDistanceSortFilterC(API::ImplObjectC* impl);
    DbTechPointDistanceSortFilterC(const DbTechPointDistanceSortFilterC& other);
    DbTechPointDistanceSortFilterC& operator=(const DbTechPointDistanceSortFilterC& other);
    [[nodiscard]] DbTechPointDistanceSortFilterC* Clone() const override;

    void SetCRS(const SDI::CoordinateReferenceSystemC& crs);
    [[nodiscard]] SDI::CoordinateReferenceSystemC GetCRS() const;
    void SetReferencePoint(const SDI::CoordinatePointC& referencePoint);
    [[nodiscard]] SDI::CoordinatePointC GetReferencePoint() const;
    [[nodiscard]] CheckResultT CheckConsistency() const;

private:
    [[nodiscard]] TechPointDistanceSortFilterC* typed() const;
};

// Kind 13: the position's instrument group is one of the listed (exclusion
// mode: none of them); an empty list sets no condition.
class DbTechPointInstrumentGroupFilterC : public DbTechnicalPointFilterC {
public:
    using InstrumentGroupKindT = SDI::PositionC::InstrumentGroupKindT;

    DbTechPointInstrumentGroupFilterC();
    DbTechPointInstrumentGroupFilterC(InstrumentGroupKindT group, bool exclusionMode);
    explicit DbTechPointInstrumentGroupFilterC(API::ImplObjectC* impl);
    DbTechPointInstrumentGroupFilterC(const DbTechPointInstrumentGroupFilterC& other);
    DbTechPointInstrumentGroupFilterC& operator=(const DbTechPointInstrumentGroupFilterC& other);
    [[nodiscard]] DbTechPointInstrumentGroupFilterC* Clone() const override;

    // The same group may be appended twice.
    void AppendInstrumentGroup(InstrumentGroupKindT group);
    [[nodiscard]] int GetCount() const;
    [[nodiscard]] unsigned long GetInstrumentGroupAt(int index) const;
    void ClearInstrumentGroups();
    void SetExclusionMode(bool exclusionMode);
    [[nodiscard]] bool GetExclusionMode() const;

private:
    [[nodiscard]] TechPointInstrumentGroupFilterC* typed() const;
};

class DbTechnicalPointFilterListC : public DbFilterListT<DbTechnicalPointKindT> {
public:
    using DbFilterListT::DbFilterListT;
};

}  // namespace ODM
