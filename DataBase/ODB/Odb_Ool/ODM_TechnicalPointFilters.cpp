/*
 * Builds, copies and, for three of the classes, evaluates the selection criteria for technical
 * points. Each constructor hands its filter type to the base and keeps the criteria by value, with
 * point id texts passing through pointIdOf first. The coordinate system, application and rectangle
 * filters decide on a loaded point: they reject null through checkPoint, then read the point's
 * position or creator. checkConsistency is a separate step that meets_condition does not run, so a
 * caller who wants bad criteria reported has to ask for it.
 */
#include "ODB/Odb_Ool/ODM_TechnicalPointFilters.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"

namespace ODM {

namespace {

constexpr const char* kTechnicalPointFiltersSource = "DataBase/ODB/Odb_Ool/ODM_TechnicalPointFilter";
// Points of this coordinate class never lie in a rectangle.
constexpr PositionC::CoordinateClassEnumT kClassOutsideRectangles = PositionC::CoordinateClassEnumT{50};

// A point id of at most 16 characters: 20027 otherwise, nothing stored.
TechPointIdFilterC::PointIdT pointIdOf(const char16_t* pointId)
{
    // The length is checked before the fixed-size string is built, and callers assign only the
    // returned value. A text of 16 passes; one of 17 raises the error while the setter's member
    // still has its old content.
    checkStringLength(wideTextLength(pointId), AbstractPointC::MAX_POINT_ID_SIZE, "", kTechnicalPointFiltersSource, __LINE__);
    return TechPointIdFilterC::PointIdT(pointId);
}

// Has to run before the point is dereferenced. The filter text names the calling method in the
// error.
void checkPoint(const TechnicalPointC* point, const char* filter)
{
    if (point == nullptr) {
        DbErrorC::throwSpecializedError(20003, filter, "", kTechnicalPointFiltersSource, __LINE__);
    }
}

bool isValidSystemKind(const CoordinateReferenceSystemC& crs)
{
    const int32_t kind = crs.getSystemKind();
    return kind != 0 && kind != 4;
}

// The system kind is tested before the bounds, so a rectangle wrong in both respects reports
// TPC_InvalidSystemKind.
TechPointCheckResultT checkRectangle(const RectangleC& rectangle)
{
    if (!isValidSystemKind(rectangle.getCRS())) {
        return TPC_InvalidSystemKind;
    }
    const CoordinatePointC& minimum = rectangle.getBottomLeft();
    const CoordinatePointC& maximum = rectangle.getTopRight();
    // Equal bounds are accepted: a minimum and maximum of 5 describe a line or a single point,
    // which liesIn can still match.
    if (minimum.getOrd1() > maximum.getOrd1() || minimum.getOrd2() > maximum.getOrd2()) {
        return TPC_MinimumAboveMaximum;
    }
    return TPC_Consistent;
}

// Compares the first two ordinates only, on closed intervals. For a rectangle from (0, 0) to (10,
// 5), the point (10, 5) is inside and (10, 6) is not. If a minimum exceeds its maximum, say 8 and
// 3, no value satisfies both comparisons and nothing matches.
bool liesIn(const PositionC& position, const RectangleC& rectangle)
{
    const CoordinatePointC& at = position.getCoords();
    const CoordinatePointC& minimum = rectangle.getBottomLeft();
    const CoordinatePointC& maximum = rectangle.getTopRight();
    return minimum.getOrd1() <= at.getOrd1() && at.getOrd1() <= maximum.getOrd1()
           && minimum.getOrd2() <= at.getOrd2() && at.getOrd2() <= maximum.getOrd2()
           && position.getCoordinateClass() != kClassOutsideRectangles;
}

}  // namespace

// The wildcard flag comes from its in-class initialiser, and the one-character literal needs no
// length check.
TechPointIdFilterC::TechPointIdFilterC() : TechPointRecordFilterC(FT_TechPointId), m_wstrComparison(u"*") {}

// The check runs in the initialiser list, so a refused text means that no filter comes into being.
TechPointIdFilterC::TechPointIdFilterC(const char16_t* comparison, bool useWildcards)
    : TechPointRecordFilterC(FT_TechPointId), m_wstrComparison(pointIdOf(comparison)), m_useWildcards(useWildcards)
{
}

void TechPointIdFilterC::setComparisonString(const char16_t* comparison)
{
    m_wstrComparison = pointIdOf(comparison);
}

// Returns a new heap object that the caller has to own. Each concrete filter overrides this with
// its own class, because an inherited version would copy only the base part and lose the criteria.
AnyFilterC* TechPointIdFilterC::clone() const
{
    return new TechPointIdFilterC(*this);
}

// The masks are stored without comparing them. A bit present in both, such as 0x4, would have to
// be set and clear at once, which no status can satisfy.
TechPointStatusFilterC::TechPointStatusFilterC(uint32_t positiveMask, uint32_t negativeMask)
    : TechPointRecordFilterC(FT_TechPointStatus), m_positiveMask(positiveMask), m_negativeMask(negativeMask)
{
}

AnyFilterC* TechPointStatusFilterC::clone() const
{
    return new TechPointStatusFilterC(*this);
}

TechPointCoordinateClassFilterC::TechPointCoordinateClassFilterC(uint32_t mask)
    : TechPointRecordFilterC(FT_TechPointCoordinateClass), m_mask(mask)
{
}

AnyFilterC* TechPointCoordinateClassFilterC::clone() const
{
    return new TechPointCoordinateClassFilterC(*this);
}

// Carries no criteria; the filter type alone expresses the request.
TechPointMainPointFilterC::TechPointMainPointFilterC() : TechPointRecordFilterC(FT_TechPointMainPoint) {}

AnyFilterC* TechPointMainPointFilterC::clone() const
{
    return new TechPointMainPointFilterC(*this);
}

// U+0001 is the lowest code unit that does not end the text and U+FFFF the highest 16-bit one, so
// the first character of any non-empty id falls within these bounds.
TechPointIdRangeFilterC::TechPointIdRangeFilterC()
    : TechPointRecordFilterC(FT_TechPointIdRange), m_wstrStartPt(u"\u0001"), m_wstrEndPt(u"\uFFFF")
{
}

// Each end is checked for length on its own. Their order is not compared, so a start above the end
// is kept as given.
TechPointIdRangeFilterC::TechPointIdRangeFilterC(const char16_t* startPointId, const char16_t* endPointId)
    : TechPointRecordFilterC(FT_TechPointIdRange), m_wstrStartPt(pointIdOf(startPointId)),
      m_wstrEndPt(pointIdOf(endPointId))
{
}

void TechPointIdRangeFilterC::setStartPointId(const char16_t* pointId)
{
    m_wstrStartPt = pointIdOf(pointId);
}

void TechPointIdRangeFilterC::setEndPointId(const char16_t* pointId)
{
    m_wstrEndPt = pointIdOf(pointId);
}

AnyFilterC* TechPointIdRangeFilterC::clone() const
{
    return new TechPointIdRangeFilterC(*this);
}

// The ignore flags start false, so until a system is set all three kinds are compared with those
// of a default-constructed one.
TechPointCoordinateSystemFilterC::TechPointCoordinateSystemFilterC() : FilterC(FT_TechPointCoordinateSystem, false) {}

TechPointCoordinateSystemFilterC::TechPointCoordinateSystemFilterC(const CoordinateReferenceSystemC& crs,
                                                                   bool ignoreHeightKind, bool ignoreDatumKind,
                                                                   bool ignoreSystemKind)
    : FilterC(FT_TechPointCoordinateSystem, false),
      m_crs(crs),
      m_ignoreHeightKind(ignoreHeightKind),
      m_ignoreDatumKind(ignoreDatumKind),
      m_ignoreSystemKind(ignoreSystemKind)
{
}

bool TechPointCoordinateSystemFilterC::meets_condition(const TechnicalPointC* point) const
{
    checkPoint(point, "TechPointCoordinateSystemFilterC::meets_condition\n");
    const CoordinateReferenceSystemC crs = point->getPosition().getCRS();
    // A set flag short-circuits its comparison. With filter kinds 1, 2, 3 for height, datum and
    // system, a point with 1, 5, 3 passes only if the datum kind is ignored. With all three flags
    // set, every non-null point passes.
    return (m_ignoreHeightKind || crs.getHeightKind() == m_crs.getHeightKind())
           && (m_ignoreDatumKind || crs.getDatumKind() == m_crs.getDatumKind())
           && (m_ignoreSystemKind || crs.getSystemKind() == m_crs.getSystemKind());
}

AnyFilterC* TechPointCoordinateSystemFilterC::clone() const
{
    return new TechPointCoordinateSystemFilterC(*this);
}

// The end value lies just below the largest finite double, which leaves the range open in practice
// without using infinity.
TechPointTimeRangeFilterC::TechPointTimeRangeFilterC()
    : TechPointRecordFilterC(FT_TechPointTimeRange), m_startDateTime(0.0), m_endDateTime(1.7e+308)
{
}

TechPointTimeRangeFilterC::TechPointTimeRangeFilterC(double startDateTime, double endDateTime)
    : TechPointRecordFilterC(FT_TechPointTimeRange), m_startDateTime(startDateTime), m_endDateTime(endDateTime)
{
}

AnyFilterC* TechPointTimeRangeFilterC::clone() const
{
    return new TechPointTimeRangeFilterC(*this);
}

TechPointApplicationFilterC::TechPointApplicationFilterC() : FilterC(FT_TechPointApplication, false) {}

TechPointApplicationFilterC::TechPointApplicationFilterC(const d_RefC<ApplicationC>& application)
    : FilterC(FT_TechPointApplication, false), m_application(application)
{
}

bool TechPointApplicationFilterC::meets_condition(const TechnicalPointC* point) const
{
    checkPoint(point, "TechPointApplicationFilterC::meets_condition\n");
    return point->getCreatorApplication().get_object_id().get_unique_id()
           == m_application.get_object_id().get_unique_id();
}

AnyFilterC* TechPointApplicationFilterC::clone() const
{
    return new TechPointApplicationFilterC(*this);
}

TechPointCodeGroupFilterC::TechPointCodeGroupFilterC() : TechPointRecordFilterC(FT_TechPointCodeGroup) {}

// The given group becomes the first item of the same list that appendCodeGroup extends.
TechPointCodeGroupFilterC::TechPointCodeGroupFilterC(const d_RefC<CodeGroupC>& codeGroup)
    : TechPointRecordFilterC(FT_TechPointCodeGroup), m_codeGroups(codeGroup)
{
}

AnyFilterC* TechPointCodeGroupFilterC::clone() const
{
    return new TechPointCodeGroupFilterC(*this);
}

TechPointCodeDescriptorFilterC::TechPointCodeDescriptorFilterC() : TechPointRecordFilterC(FT_TechPointCodeDescriptor)
{
}

TechPointCodeDescriptorFilterC::TechPointCodeDescriptorFilterC(const d_RefC<CodeDescriptorC>& codeDescriptor)
    : TechPointRecordFilterC(FT_TechPointCodeDescriptor), m_codeDescriptors(codeDescriptor)
{
}

AnyFilterC* TechPointCodeDescriptorFilterC::clone() const
{
    return new TechPointCodeDescriptorFilterC(*this);
}

TechPointRectangleFilterC::TechPointRectangleFilterC() : FilterC(FT_TechPointRectangle, false) {}

// The rectangle goes into m_rectangle and not into the appended array, so the count stays 0 and
// this rectangle decides until the first append.
TechPointRectangleFilterC::TechPointRectangleFilterC(const RectangleC& rectangle)
    : FilterC(FT_TechPointRectangle, false), m_rectangle(rectangle)
{
}

TechPointRectangleFilterC::ReturnCodeT TechPointRectangleFilterC::appendRectangle(const RectangleC& rectangle)
{
    // Keeps the write below inside the array: at a count of 2 the last slot is filled, at 3 the
    // call is refused.
    if (m_appendedCount >= c_maxAppended) {
        return RC_AllRectanglesInUse;
    }
    m_appended[m_appendedCount] = rectangle;
    ++m_appendedCount;
    return RC_Done;
}

TechPointRectangleFilterC::ReturnCodeT TechPointRectangleFilterC::getRectangleAt(uint32_t index,
                                                                                 RectangleC* out) const
{
    if (out == nullptr) {
        return RC_NullDestination;
    }
    // clearRectangles resets only the count, so old rectangles remain in the array; this test
    // keeps them out of reach. The first rectangle is not available by index.
    if (index >= m_appendedCount) {
        return RC_IndexOutOfRange;
    }
    *out = m_appended[index];
    return RC_Done;
}

TechPointCheckResultT TechPointRectangleFilterC::checkConsistency() const
{
    // Must select the same rectangles as meets_condition, or the check would cover criteria that
    // the test does not use.
    if (m_appendedCount == 0) {
        return checkRectangle(m_rectangle);
    }
    for (uint32_t i = 0; i < m_appendedCount; ++i) {
        const TechPointCheckResultT result = checkRectangle(m_appended[i]);
        if (result != TPC_Consistent) {
            return result;
        }
    }
    return TPC_Consistent;
}

bool TechPointRectangleFilterC::meets_condition(const TechnicalPointC* point) const
{
    checkPoint(point, "TechPointRectangleFilterC::meets_condition\n");
    const PositionC position = point->getPosition();
    if (m_appendedCount == 0) {
        return liesIn(position, m_rectangle);
    }
    // One match is enough. With (0, 0)-(10, 10) and (20, 20)-(30, 30) appended, the point (15, 15)
    // fails even if m_rectangle contains it.
    for (uint32_t i = 0; i < m_appendedCount; ++i) {
        if (liesIn(position, m_appended[i])) {
            return true;
        }
    }
    return false;
}

AnyFilterC* TechPointRectangleFilterC::clone() const
{
    return new TechPointRectangleFilterC(*this);
}

TechPointDistanceSortFilterC::TechPointDistanceSortFilterC(const CoordinateReferenceSystemC& crs,
                                                           const CoordinatePointC& referencePoint)
    : TechPointRecordFilterC(FT_TechPointDistanceSort), m_crs(crs), m_referencePoint(referencePoint)
{
}

// Only the system kind is examined, never the reference point, so TPC_MinimumAboveMaximum cannot
// come from here.
TechPointCheckResultT TechPointDistanceSortFilterC::checkConsistency() const
{
    return isValidSystemKind(m_crs) ? TPC_Consistent : TPC_InvalidSystemKind;
}

AnyFilterC* TechPointDistanceSortFilterC::clone() const
{
    return new TechPointDistanceSortFilterC(*this);
}

TechPointInstrumentGroupFilterC::TechPointInstrumentGroupFilterC() : TechPointRecordFilterC(FT_TechPointInstrumentGroup)
{
}

// The exclusion mode applies to the whole list, including groups appended later, and not just to
// this group.
TechPointInstrumentGroupFilterC::TechPointInstrumentGroupFilterC(InstrumentGroupKindT group, bool exclusionMode)
    : TechPointRecordFilterC(FT_TechPointInstrumentGroup), m_groups(group), m_exclusionMode(exclusionMode)
{
}

AnyFilterC* TechPointInstrumentGroupFilterC::clone() const
{
    return new TechPointInstrumentGroupFilterC(*this);
}

}  // namespace ODM
