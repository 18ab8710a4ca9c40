/*
 * Finds, computes and stores the average point of a point id. The averaged points of the id are
 * gathered into a working list, newest first; a target reference system is chosen, the positions
 * are converted into it, and a mean is refined until the set of entries within the distance limits
 * settles. The entries carry the state from step to step, so gathering, choosing the target,
 * homogenizing and calculating must run in that order. Their cache position serves twice, first
 * for conversions saved while the target is chosen, later for local grid coordinates.
 * maintainAveragePoint runs the whole chain, reading in one transaction and writing in another.
 */
#include "ODB/Odb_Ool/ODM_AverageManager.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_AbstractPoint.h"
#include "ODB/Odb_Ool/ODM_AnyFilter.h"
#include "ODB/Odb_Ool/ODM_AveragePointList.h"
#include "ODB/Odb_Ool/ODM_AveragePointListEntry.h"
#include "ODB/Odb_Ool/ODM_AvrgOrdCalculatorEllipsoidal.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"
#include "ODB/Odb_Ool/ODM_SimpleAveragePointList.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"
#include "ODB/Odb_Ool/ODM_TechnicalPointFilters.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include "API_CompareTolerant.h"
#include "CVT_Error.h"
#include "CVT_LocalGrid.h"
#include "CVT_TransformationSet.h"
#include "SDI_Position.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace ODM {

namespace {

constexpr const char* kAverageManagerSource = "DataBase/ODB/Odb_Ool/ODM_AverageManager";
// Coordinate class masks of the technical point filter.
constexpr uint32_t kAverageClassMask = 16;
constexpr uint32_t kAveragedClassMask = 32;
// Status bit of a deleted technical point.
constexpr uint32_t kDeletedStatus = 1;
// Technical point sort key: by point id.
constexpr int32_t kSortByPointId = 1;

using TechPointFilterListC = FilterListC<TechnicalPointC, FT_TechPointList>;
using CrsT = CoordinateReferenceSystemC;

// Empties the working list when it goes, however the work ends: the
// entries are of this call only.
class EmptiedListC {
public:
    // The list is emptied at the start as well, so entries left by an earlier use never mix with
    // those of this call.
    explicit EmptiedListC(AveragePointListI& list) : m_list(list) { m_list.removeAll(); }
    // A copy would empty the list at its own end, while the original is still working with it.
    EmptiedListC(const EmptiedListC&) = delete;
    EmptiedListC& operator=(const EmptiedListC&) = delete;
    ~EmptiedListC() { m_list.removeAll(); }

private:
    // Just a reference: the list must outlive this object, which touches it once more in its
    // destructor.
    AveragePointListI& m_list;
};

// The numbers are taken over unchecked, in the order system, datum, height. As this code treats
// them, system kind 0 means none, 1 cartesian, 2 ellipsoidal, 3 and 4 grid, where 4 is given to a
// mean that has no horizontal part. Height kind 0 means no height.
CrsT crsOf(int32_t system, int32_t datum, int32_t height)
{
    return CrsT(CrsT::CoordSystemKindT{system}, CrsT::GeodeticDatumKindT{datum}, CrsT::HeightKindT{height});
}

// The reference systems a target can take, the group of one datum kind
// first; each list holds all nine.
std::vector<CrsT> priorityList(int32_t preferredDatum)
{
    // The position in the list breaks ties between targets that lose equally many entries. With
    // the local group first, (3, 1, 2) has index 0 and (3, 1, 1) index 1, so height kind 2 wins
    // for system 3; for system 2 the order is the other way round and height kind 1 wins.
    const std::vector<CrsT> local = {crsOf(3, 1, 2), crsOf(3, 1, 1), crsOf(2, 1, 1), crsOf(2, 1, 2), crsOf(1, 1, 1)};
    const std::vector<CrsT> wgs84 = {crsOf(2, 0, 1), crsOf(1, 0, 0)};
    const std::vector<CrsT> second = {crsOf(3, 2, 2), crsOf(3, 2, 1)};
    std::vector<CrsT> list;
    const auto append = [&list](const std::vector<CrsT>& group) { list.insert(list.end(), group.begin(), group.end()); };
    switch (preferredDatum) {
    case 0:
        append(wgs84);
        append(local);
        append(second);
        break;
    case 2:
        append(second);
        append(local);
        append(wgs84);
        break;
    // Datum kind 1 and any unknown value get the local group first.
    default:
        append(local);
        append(wgs84);
        append(second);
        break;
    }
    return list;
}

// The callers pass their own line, so the error names the place of the failed check. Being
// noreturn, it lets the code after a null check use the pointer without an else branch.
[[noreturn]] void raiseAverage(unsigned long code, unsigned long line)
{
    DbErrorC::throwSpecializedError(code, "", "", kAverageManagerSource, line);
}

using EntryC = AveragePointListEntryC;

bool hasBits(uint32_t word, uint32_t bits)
{
    // One common bit is enough: a mask of several bits joined with | asks for any of them, not for
    // all.
    return (word & bits) != 0;
}

// Neither excluded by status nor by reference system.
bool isEligible(const EntryC& entry)
{
    // The temporary status counts here, not the stored one, so a changed status takes effect in
    // the calculation before transferTempStatusToTechPoints writes it to the points.
    return !hasBits(entry.m_ulTempAveragingStatus, EntryC::c_statusExcluded) &&
           !hasBits(entry.m_ulAveragingInternalState, EntryC::c_internalExcludedBySystem);
}

bool sameSystemAndDatum(const CrsT& a, const CrsT& b)
{
    // The height kind is left out on purpose of the comparison: (3, 1, 1) and (3, 1, 2) count as
    // the same here, and determineHeightKind settles the height separately.
    return a.getSystemKind() == b.getSystemKind() && a.getDatumKind() == b.getDatumKind();
}

// `source` converted into `target` by `converter` into `destination`,
// which a conversion error leaves as it was.
bool convertThrough(CVT::ConverterC& converter, const PositionC& source, const CrsT& target, PositionC& destination)
{
    try {
        // The converter works on a copy of the destination, which is written back after success
        // only; this is what keeps the old value when Convert2 throws halfway.
        SDI::PositionC result(new PositionC(destination));
        converter.Convert2(SDI::PositionC(new PositionC(source)), SDI::CoordinateReferenceSystemC(new CrsT(target)),
                           result);
        destination = *result.GetImpl();
        return true;
    } catch (const CVT::ErrorC&) {
        // Only conversion errors become false; any other exception goes on to the caller.
        return false;
    }
}

bool hasHorizontal(unsigned dimensions)
{
    // Read together with hasHeight: 1 dimension is a height alone, 2 a horizontal position alone,
    // 3 both. A position with 0 dimensions passes neither test and so adds nothing to a mean.
    return dimensions == 2 || dimensions == 3;
}

bool hasHeight(unsigned dimensions)
{
    return dimensions == 1 || dimensions == 3;
}

unsigned dimensionsOf(const PositionC& position)
{
    return position.getNumOfDimensions();
}

double positionDistanceSquared(const PositionC& a, const PositionC& b)
{
    // Left squared, because the callers compare it with the squared limit: differences of 3 and 4
    // give 25, not 5. Both positions must be in the same plane coordinates, which is why the
    // entries go through the local grid first.
    const double d1 = a.getCoords().getOrd1() - b.getCoords().getOrd1();
    const double d2 = a.getCoords().getOrd2() - b.getCoords().getOrd2();
    return d1 * d1 + d2 * d2;
}

double positionHeightDifference(const PositionC& a, const PositionC& b)
{
    const int32_t kind = a.getCRS().getSystemKind();
    // Signed, `a` minus `b`: heights of 102.5 and 102.0 give 0.5, and callers that test a limit
    // take the absolute value. Only the system kind of `a` is looked at; one outside 2 to 4, as in
    // a position that was never converted, gives 0.
    return kind >= 2 && kind <= 4 ? a.getCoords().getOrd3() - b.getCoords().getOrd3() : 0.0;
}

// Single-precision tolerant comparison of limits and qualities.
int compareSingle(double a, double b, double eps)
{
    // Both values are narrowed to float before they are compared, so differences below single
    // precision vanish. The callers read -1 as "a is smaller" and 0 as "equal within the
    // tolerance".
    return API::compareTolerant(static_cast<float>(a), static_cast<float>(b), static_cast<float>(eps));
}

constexpr double kSingleTolerance = API::kFloatTolerance;

bool isZeroCofactor(float q)
{
    // Has its own tolerance of 1e-20 instead of kSingleTolerance, so a change of that constant
    // does not move the line between a zero cofactor and a usable one.
    return compareSingle(q, 0.0, 1e-20) == 0;
}

const EntryC* firstEntryWith(const std::vector<EntryC*>& selection, bool (*has)(unsigned))
{
    // Goes by the order of the selection, which is the order of the list. The homogenized position
    // decides, so an entry whose height could not be converted does not count as having one.
    const auto found = std::find_if(selection.begin(), selection.end(),
                                    [has](const EntryC* e) { return has(dimensionsOf(e->m_oHomoPosition)); });
    return found != selection.end() ? *found : nullptr;
}

PositionC averagedPosition(const PositionC& position)
{
    // Works on a copy: the entry keeps its averaged class, which calculateAveragePosition demands
    // of the used entries when it runs again on the same list.
    PositionC result = position;
    result.setCoordinateClass(PositionC::CoordinateClassEnumT{AverageManagerC::c_averageClass});
    return result;
}

const AbstractPointC& abstractPointOf(const TechnicalPointC& point)
{
    const d_RefC<AbstractPointC> abstractPoint(point.getAbstractPoint());
    const AbstractPointC* loaded = abstractPoint.is_null() ? nullptr : abstractPoint.get();
    // An empty reference and a target that does not load both end in 20014, so callers can use the
    // result without a check.
    if (loaded == nullptr) {
        raiseAverage(20014, __LINE__);
    }
    return *loaded;
}

}  // namespace

// Builds the priority lists for datum kinds 0, 1 and 2 once, so that setPreferredDatum merely
// switches a pointer. The ellipsoid is WGS84 with its semi-major axis in metres and its
// flattening; setupLocalGrid uses it when the converter offers no ellipsoid for the datum.
AverageManagerC::AverageManagerC()
    : m_oLocalGridCrs(crsOf(3, 1, 1)), m_oWgs84Ellipsoid(u"WGS84", 6378137.0, 0.0033528106647474805)
{
    for (int32_t datum = 0; datum < 3; ++datum) {
        m_aoCrsPriority[static_cast<size_t>(datum)] = priorityList(datum);
    }
    // Points into this object's own array, starting with the list for datum kind 1. A memberwise
    // copy of the manager would point into the array of the other one.
    m_poCrsPriority = &m_aoCrsPriority[1];
}

AverageManagerC::~AverageManagerC() = default;

void AverageManagerC::setPreferredDatum(DatumKindT datum)
{
    m_ePreferredDatum = datum;
    // The range check protects the array index; with a value outside 0 to 2 the priority list in
    // use stays as it is.
    if (datum >= 0 && datum <= 2) {
        m_poCrsPriority = &m_aoCrsPriority[static_cast<size_t>(datum)];
    }
}

// Takes the point's id and reference system as the key. The system matters with homogenous
// averaging only, where averages of one id in different systems are told apart.
d_RefC<TechnicalPointC> AverageManagerC::getAveragePoint(d_DatabaseC* database, const TechnicalPointC* point)
{
    if (database == nullptr || point == nullptr) {
        raiseAverage(20003, __LINE__);
    }
    return getAveragePoint(database, abstractPointOf(*point).getPointId(), point->getPosition().getCRS());
}

d_RefC<TechnicalPointC> AverageManagerC::getAveragePoint(d_DatabaseC* database, const char16_t* pointId,
                                                         const CoordinateReferenceSystemC& crs)
{
    if (database == nullptr || pointId == nullptr) {
        raiseAverage(20003, __LINE__);
    }
    // Selects by id, by the average class and by the deleted bit being clear. The filter list is
    // handed the addresses of these locals, so they are declared before it and are destroyed after
    // it.
    TechPointIdFilterC idFilter(pointId, false);
    TechPointCoordinateClassFilterC classFilter(kAverageClassMask);
    TechPointStatusFilterC statusFilter(0, kDeletedStatus);
    TechPointCoordinateSystemFilterC crsFilter(crs, false, false, false);
    TechPointFilterListC filters(false);
    (void)filters.appendFilter(&idFilter);  // the first member is not wanted
    (void)filters.appendFilter(&classFilter);
    (void)filters.appendFilter(&statusFilter);
    // Without homogenous averaging an id's average may be in any system, and asking for one
    // particular system could miss it.
    if (m_bDoHomogenousAveraging) {
        (void)filters.appendFilter(&crsFilter);
    }
    const d_ExtentC<TechnicalPointC> extent(database, false);
    const SortCriterionC<TechnicalPointC> sort(SO_Ascending, kSortByPointId);
    d_IteratorC<d_RefC<TechnicalPointC>> iterator;
    extent.select(&filters, &sort, iterator, nullptr);
    d_RefC<TechnicalPointC> first;
    // No hit is not an error: the null reference tells maintainAveragePoint to create the average
    // point, and gatherForAverage to ask for two points instead of one.
    if (!iterator.next(first)) {
        return d_RefC<TechnicalPointC>();
    }
    return first;
}

// Collects the entries in a local list, orders them through a vector of pointers and then adds
// copies to the caller's list. An error while the selection is read therefore leaves `list` as it
// was. The result is the size of `list` afterwards, which includes entries it held before the
// call.
uint32_t AverageManagerC::buildAvrgPointList(d_DatabaseC* database, const TechnicalPointC* point,
                                             AveragePointListI* list, bool includeExcluded,
                                             const TechPointCoordinateSystemFilterC* crsFilter, bool markOnly)
{
    if (database == nullptr || point == nullptr || list == nullptr) {
        raiseAverage(20003, __LINE__);
    }
    TechPointIdFilterC idFilter(abstractPointOf(*point).getPointId(), false);
    TechPointCoordinateClassFilterC classFilter(kAveragedClassMask);
    TechPointStatusFilterC statusFilter(0, kDeletedStatus);
    TechPointFilterListC filters(false);
    (void)filters.appendFilter(&idFilter);  // the first member is not wanted
    (void)filters.appendFilter(&classFilter);
    (void)filters.appendFilter(&statusFilter);

    // The reference-system condition: in the selection, or tested on each
    // point when points are only marked.
    const bool hasCondition = crsFilter != nullptr || m_bDoHomogenousAveraging;
    // A filter given by the caller goes before the point's own system. Without any condition the
    // object is still built from the point's system, but neither the selection nor the loop uses
    // it.
    TechPointCoordinateSystemFilterC condition =
        crsFilter != nullptr ? *crsFilter
                             : TechPointCoordinateSystemFilterC(point->getPosition().getCRS(), false, false, false);
    if (hasCondition && !markOnly) {
        (void)filters.appendFilter(&condition);
    }

    const d_ExtentC<TechnicalPointC> extent(database, false);
    const SortCriterionC<TechnicalPointC> sort(SO_Ascending, kSortByPointId);
    d_IteratorC<d_RefC<TechnicalPointC>> iterator;
    extent.select(&filters, &sort, iterator, nullptr);

    SimpleAveragePointListC found;
    std::vector<AveragePointListEntryC*> ordered;
    d_RefC<TechnicalPointC> element;
    while (iterator.next(element)) {
        const TechnicalPointC* candidate = element.get();
        if (candidate == nullptr) {
            continue;
        }
        const bool otherSystem = markOnly && hasCondition && !condition.meets_condition(candidate);
        // The status stored in the point is tested, since no entry with a temporary status exists
        // yet. Excluded points are skipped before an entry is made for them.
        if (!includeExcluded && (candidate->getAveragingStatusWord() & AveragePointListEntryC::c_statusExcluded) != 0) {
            continue;
        }
        auto* entry = new AveragePointListEntryC(candidate);
        if (otherSystem) {
            // When points are only marked, those of another system stay in the list with this bit,
            // which keeps them out of the target choice and the calculation but still lets a
            // caller show them.
            entry->m_ulAveragingInternalState |= AveragePointListEntryC::c_internalExcludedBySystem;
        }
        found.addEntry(entry);
        // These are plain pointers to the entries handed to `found`, so `found` has to live until
        // the copies are made below.
        ordered.push_back(entry);
    }
    // Newest first; equal time stamps keep the order of the selection.
    std::stable_sort(ordered.begin(), ordered.end(), [](const AveragePointListEntryC* a, const AveragePointListEntryC* b) {
        // Time stamps 5, 9, 9 become 9, 9, 5. The comparison must stay strict, as the sort
        // requires. Later steps build on this order: the first eligible entry can supply the
        // target system, the first usable one is tried first as grid origin, and the first one's
        // time stamp goes into a new average point.
        return a->m_dTimeStamp > b->m_dTimeStamp;
    });
    for (const AveragePointListEntryC* entry : ordered) {
        list->addEntry(new AveragePointListEntryC(*entry));
    }
    return static_cast<uint32_t>(list->getSize());
}

uint32_t AverageManagerC::countEntriesWithModifiedStatus(AveragePointListI* list)
{
    if (list == nullptr) {
        raiseAverage(20003, __LINE__);
    }
    // Changes nothing; it counts the same entries that transferTempStatusToTechPoints would write,
    // so a caller can ask beforehand whether there is anything to transfer.
    const std::vector<AveragePointListEntryC*> entries = list->entries();
    return static_cast<uint32_t>(std::count_if(entries.begin(), entries.end(), [](const AveragePointListEntryC* e) {
        return e->differsTempStatusFromOrigStatus();
    }));
}

uint32_t AverageManagerC::transferTempStatusToTechPoints(AveragePointListI* list)
{
    if (list == nullptr) {
        raiseAverage(20003, __LINE__);
    }
    uint32_t changed = 0;
    for (AveragePointListEntryC* entry : list->entries()) {
        // Points whose status did not change are left alone, so they are not modified without
        // need.
        if (!entry->differsTempStatusFromOrigStatus()) {
            continue;
        }
        TechnicalPointC* point = entry->m_oTechPoint.operator->();
        // Two steps make the stored status equal to the temporary one: first every bit now set is
        // cleared, then the new bits are set. With 5 stored and 2 wanted, the first call leaves 0
        // and the second 2; the second alone would give 7.
        point->modifyAveragingStatus(0, point->getAveragingStatus());
        point->modifyAveragingStatus(static_cast<uint16_t>(entry->m_ulTempAveragingStatus), 0);
        ++changed;
    }
    return changed;
}

// ------------------------------------------------ target reference system

bool AverageManagerC::convertPosition(const PositionC& source, const CoordinateReferenceSystemC& target,
                                      PositionC& destination, CVT::ConverterC& converter) const
{
    // The target is asked for without a height, so this step settles the horizontal part alone.
    // Where a height is wanted, convertEntryWithHeight or the caller adds it afterwards.
    CrsT horizontal = target;
    horizontal.setHeightKind(HeightKindT{0});
    return convertThrough(converter, source, horizontal, destination);
}

bool AverageManagerC::convertCartesianPosition(const PositionC& source, const CoordinateReferenceSystemC& target,
                                               PositionC& destination, CVT::ConverterC& converter) const
{
    // Unlike convertPosition it keeps the target's height kind: a cartesian position has no
    // separate height, so its three coordinates are converted in one go.
    return convertThrough(converter, source, target, destination);
}

bool AverageManagerC::convertEntryHorizontally(AveragePointListEntryC& entry, const CoordinateReferenceSystemC& target)
{
    // Each trial starts from the original position, never from an earlier result, so testing
    // several candidates does not add up conversion errors.
    const bool converted = entry.m_oOrigPosition.getCRS().getSystemKind() == 1
                               ? convertCartesianPosition(entry.m_oOrigPosition, target, entry.m_oHomoPosition,
                                                          *m_poConverter)
                               : convertPosition(entry.m_oOrigPosition, target, entry.m_oHomoPosition, *m_poConverter);
    if (!converted) {
        // The bit is set here but not cleared after a success; whoever tries another candidate has
        // to clear it first, as determineSystemAndDatum does.
        entry.m_ulAveragingInternalState |= EntryC::c_internalNotConvertible;
    }
    return converted;
}

bool AverageManagerC::convertEntryWithHeight(AveragePointListEntryC& entry, const CoordinateReferenceSystemC& target)
{
    if (entry.m_oOrigPosition.getCRS().getSystemKind() == 1) {
        return true;  // the cartesian conversion carried the height already
    }
    // Converts again from the original position, now with the target's height kind, and replaces
    // the horizontal-only result on success.
    if (convertThrough(*m_poConverter, entry.m_oOrigPosition, target, entry.m_oHomoPosition)) {
        return true;
    }
    // The failed conversion left the horizontal result of the step before in place. With height
    // kind 0 the entry still counts for the horizontal mean but no longer for the height.
    entry.m_oHomoPosition.getCRS().setHeightKind(HeightKindT{0});
    return false;
}

// Counts the entries that a candidate system would lose. Of five entries, one excluded by status
// and one that cannot be converted give a loss of 2. As a side effect the homogenized positions
// now hold the conversions into this candidate, so a caller that wants to keep them must save them
// before the next trial. Entries excluded by system cost nothing.
uint32_t AverageManagerC::countLoss(AveragePointListI& list, const CoordinateReferenceSystemC& candidate,
                                    bool wholeSystem)
{
    uint32_t loss = 0;
    for (EntryC* entry : list.entries()) {
        if (hasBits(entry->m_ulAveragingInternalState, EntryC::c_internalExcludedBySystem)) {
            continue;
        }
        // Entries excluded by status cost one for every candidate.
        const bool excluded = hasBits(entry->m_ulTempAveragingStatus, EntryC::c_statusExcluded);
        const CrsT& own = entry->m_oOrigPosition.getCRS();
        // The first stage compares system and datum only; the second asks for the whole reference
        // system, height kind included.
        if (wholeSystem ? own.isEqual(candidate) : sameSystemAndDatum(own, candidate)) {
            entry->m_oHomoPosition = entry->m_oOrigPosition;
            // The bit speaks of the horizontal conversion, which the first stage decides; the
            // height stage must not overwrite that verdict.
            if (!wholeSystem) {
                entry->m_ulAveragingInternalState &= ~EntryC::c_internalNotConvertible;
            }
            loss += excluded ? 1 : 0;
        } else {
            const bool converted =
                wholeSystem ? convertEntryWithHeight(*entry, candidate) : convertEntryHorizontally(*entry, candidate);
            // An entry that is both excluded and not convertible costs one, not two.
            loss += !converted || excluded ? 1 : 0;
        }
    }
    return loss;
}

uint32_t AverageManagerC::countLossForSystemAndDatum(AveragePointListI& list, const CoordinateReferenceSystemC& candidate)
{
    return countLoss(list, candidate, false);
}

// Second stage, run after the horizontal one: when a height cannot be converted, the horizontal
// result already held by the entry is kept.
uint32_t AverageManagerC::countLossForReferenceSystem(AveragePointListI& list, const CoordinateReferenceSystemC& candidate)
{
    return countLoss(list, candidate, true);
}

size_t AverageManagerC::priorityOfSystemAndDatum(const CoordinateReferenceSystemC& crs) const
{
    // Gives the index of the first listed system with this system and datum, whatever its height
    // kind. In the list for datum kind 1, system 3 with datum 1 gives 0, system 2 with datum 1
    // gives 2 and system 2 with datum 0 gives 5. A pair that is not listed gives 9, the list's
    // size, and so ranks behind all listed ones.
    const auto found = std::find_if(m_poCrsPriority->begin(), m_poCrsPriority->end(),
                                    [&crs](const CrsT& listed) { return sameSystemAndDatum(listed, crs); });
    return static_cast<size_t>(found - m_poCrsPriority->begin());
}

size_t AverageManagerC::priorityOfReferenceSystem(const CoordinateReferenceSystemC& crs) const
{
    // Here the height kind counts too, which lets determineHeightKind rank two targets that differ
    // in nothing else.
    const auto found = std::find_if(m_poCrsPriority->begin(), m_poCrsPriority->end(),
                                    [&crs](const CrsT& listed) { return listed.isEqual(crs); });
    return static_cast<size_t>(found - m_poCrsPriority->begin());
}

void AverageManagerC::saveHomogenizedPositions(AveragePointListI& list)
{
    for (EntryC* entry : list.entries()) {
        // Keeps the conversions of the best candidate so far. An entry that could not be converted
        // gets a default position, whose system kind 0 is the sign markUnconvertedEntries looks
        // for.
        entry->m_oCachePosition = hasBits(entry->m_ulAveragingInternalState, EntryC::c_internalNotConvertible)
                                      ? PositionC()
                                      : entry->m_oHomoPosition;
    }
}

void AverageManagerC::saveHomogenizedHeights(AveragePointListI& list)
{
    for (EntryC* entry : list.entries()) {
        // Replaces just the height in the cache and leaves the horizontal part saved for the
        // chosen system and datum untouched.
        CrsT& cached = entry->m_oCachePosition.getCRS();
        if (hasBits(entry->m_ulAveragingInternalState, EntryC::c_internalNotConvertible)) {
            cached.setHeightKind(HeightKindT{0});
        } else {
            cached.setHeightKind(entry->m_oHomoPosition.getCRS().getHeightKind());
            entry->m_oCachePosition.getCoords().setOrd3(entry->m_oHomoPosition.getCoords().getOrd3());
        }
    }
}

void AverageManagerC::clearUnconvertedFlags(AveragePointListI& list)
{
    for (EntryC* entry : list.entries()) {
        // Needed before each further candidate: conversions set this bit but do not clear it, and
        // a failure with the last candidate would otherwise count against the next one.
        entry->m_ulAveragingInternalState &= ~EntryC::c_internalNotConvertible;
    }
}

void AverageManagerC::markUnconvertedEntries(AveragePointListI& list)
{
    for (EntryC* entry : list.entries()) {
        // The candidate tried last need not be the winner, so the bits may describe the wrong
        // system. They are rebuilt from the cache, which belongs to the winner.
        if (entry->m_oCachePosition.getCRS().getSystemKind() == 0) {
            entry->m_ulAveragingInternalState |= EntryC::c_internalNotConvertible;
        } else {
            entry->m_ulAveragingInternalState &= ~EntryC::c_internalNotConvertible;
        }
    }
}

bool AverageManagerC::passesConstraint(const AveragePointListEntryC& entry, const TechPointCoordinateSystemFilterC* filter)
{
    if (filter == nullptr) {
        return true;
    }
    // The filter tests the stored point, not the entry's converted position. An entry whose point
    // does not load fails any filter, but passes when there is none.
    const TechnicalPointC* point = entry.m_oTechPoint.get();
    return point != nullptr && filter->meets_condition(point);
}

// Tries each distinct pair of system and datum found among the entries and returns the one that
// loses the fewest, on a tie the one earlier in the priority list. With losses of 2, 1 and 1 and
// priorities 0, 5 and 2, the second candidate replaces the first and the third replaces the
// second. The height kind of the result is merely that of the first entry with the pair;
// determineHeightKind sets the real one.
CoordinateReferenceSystemC AverageManagerC::determineSystemAndDatum(AveragePointListI& list,
                                                                   const TechPointCoordinateSystemFilterC* filter)
{
    std::vector<CrsT> candidates;
    for (const EntryC* entry : list.entries()) {
        const CrsT& crs = entry->m_oOrigPosition.getCRS();
        // Cartesian entries never propose a target, since no mean is formed in that system, but
        // they are converted and counted like the others when a candidate is tried.
        if (!isEligible(*entry) || crs.getSystemKind() == 1 || !passesConstraint(*entry, filter)) {
            continue;
        }
        if (std::none_of(candidates.begin(), candidates.end(),
                         [&crs](const CrsT& known) { return sameSystemAndDatum(known, crs); })) {
            candidates.push_back(crs);
        }
    }
    if (candidates.empty()) {
        // The default system has kind 0, by which autoDetermineTargetCRS recognizes that there was
        // no candidate.
        return CrsT();
    }
    size_t best = 0;
    uint32_t bestLoss = countLossForSystemAndDatum(list, candidates[0]);
    saveHomogenizedPositions(list);
    for (size_t i = 1; i < candidates.size(); ++i) {
        clearUnconvertedFlags(list);
        const uint32_t loss = countLossForSystemAndDatum(list, candidates[i]);
        // A tie needs a strictly better priority, so of two equal candidates the one met first
        // stays.
        if (loss < bestLoss ||
            (loss == bestLoss && priorityOfSystemAndDatum(candidates[i]) < priorityOfSystemAndDatum(candidates[best]))) {
            best = i;
            bestLoss = loss;
            saveHomogenizedPositions(list);
        }
    }
    // Must come after the loop, when the cache belongs to the winner for good.
    markUnconvertedEntries(list);
    return candidates[best];
}

// Completes a target whose system and datum are settled. If no usable entry has a height, the
// target gets none; otherwise height kinds 1 and 2 are both tried, and the smaller loss, then the
// better priority, decides.
void AverageManagerC::determineHeightKind(AveragePointListI& list, CoordinateReferenceSystemC& target,
                                          const TechPointCoordinateSystemFilterC* filter)
{
    const std::vector<EntryC*> entries = list.entries();
    const bool anyHeight = std::any_of(entries.begin(), entries.end(), [filter](const EntryC* entry) {
        return !hasBits(entry->m_ulAveragingInternalState,
                        EntryC::c_internalNotConvertible | EntryC::c_internalExcludedBySystem) &&
               !hasBits(entry->m_ulTempAveragingStatus, EntryC::c_statusExcluded) &&
               passesConstraint(*entry, filter) && entry->m_oOrigPosition.getCRS().getHeightKind() != 0;
    });
    if (!anyHeight) {
        target.setHeightKind(HeightKindT{0});
        return;
    }
    target.setHeightKind(HeightKindT{1});
    const uint32_t lossOfOne = countLossForReferenceSystem(list, target);
    // The heights for kind 1 are saved at once, since the trial of kind 2 overwrites the
    // homogenized positions; they are replaced only if kind 2 wins.
    saveHomogenizedHeights(list);
    const size_t priorityOfOne = priorityOfReferenceSystem(target);
    target.setHeightKind(HeightKindT{2});
    const uint32_t lossOfTwo = countLossForReferenceSystem(list, target);
    if (lossOfTwo < lossOfOne || (lossOfTwo == lossOfOne && priorityOfReferenceSystem(target) < priorityOfOne)) {
        saveHomogenizedHeights(list);
        return;
    }
    // Kind 1 won: the cache still holds its heights, but the homogenized positions now hold the
    // trial of kind 2. homogenizeAvrgPointList has to follow to bring them in line with the
    // target.
    target.setHeightKind(HeightKindT{1});
}

// Settles system and datum first and the height kind after that, leaving the winning conversions
// in the cache for homogenizeAvrgPointList. An empty list and one without an eligible entry both
// end in 20004.
CoordinateReferenceSystemC AverageManagerC::autoDetermineTargetCRS(AveragePointListI* list,
                                                                   const TechPointCoordinateSystemFilterC* filter)
{
    if (list == nullptr) {
        raiseAverage(20003, __LINE__);
    }
    if (list->getSize() == 0) {
        raiseAverage(20004, __LINE__);
    }
    if (m_poConverter == nullptr) {
        raiseAverage(20003, __LINE__);
    }
    const std::vector<EntryC*> entries = list->entries();
    const auto firstEligible = std::find_if(entries.begin(), entries.end(), [](const EntryC* e) { return isEligible(*e); });
    if (firstEligible == entries.end()) {
        raiseAverage(20004, __LINE__);
    }
    const auto eligible = std::count_if(entries.begin(), entries.end(), [](const EntryC* e) { return isEligible(*e); });
    // With a single eligible entry there is nothing to weigh up: its own system is taken, even a
    // cartesian one, and no conversion is tried.
    if (eligible == 1) {
        return (*firstEligible)->m_oOrigPosition.getCRS();
    }
    CrsT target = determineSystemAndDatum(*list, filter);
    if (target.getSystemKind() == 0) {
        // No entry offers a candidate (see the header).
        return (*firstEligible)->m_oOrigPosition.getCRS();
    }
    determineHeightKind(*list, target, filter);
    return target;
}

// Brings each entry into the target by the cheapest way: its original position if that is in the
// target already, then the cached one, then a conversion. Returns how many horizontal conversions
// failed; a lost height is not counted.
uint32_t AverageManagerC::homogenizeAvrgPointList(AveragePointListI* list, const CoordinateReferenceSystemC& target)
{
    if (list == nullptr) {
        raiseAverage(20003, __LINE__);
    }
    if (list->getSize() == 0) {
        raiseAverage(20004, __LINE__);
    }
    if (m_poConverter == nullptr) {
        raiseAverage(20003, __LINE__);
    }
    uint32_t failed = 0;
    for (EntryC* entry : list->entries()) {
        if (entry->m_oOrigPosition.getCRS().isEqual(target)) {
            entry->m_oHomoPosition = entry->m_oOrigPosition;
            // The bit may stem from a candidate that was tried and dropped, so it is cleared
            // wherever a position in the target exists.
            entry->m_ulAveragingInternalState &= ~EntryC::c_internalNotConvertible;
        } else if (entry->m_oCachePosition.getCRS().isEqual(target)) {
            // Filled by autoDetermineTargetCRS. An entry whose height failed there has height kind
            // 0 in the cache, so it does not match a target with heights and is converted again
            // below.
            entry->m_oHomoPosition = entry->m_oCachePosition;
            entry->m_ulAveragingInternalState &= ~EntryC::c_internalNotConvertible;
        } else {
            // The order matters: the horizontal result must be there first, because it is what
            // remains when the conversion with height fails.
            const bool horizontal = convertEntryHorizontally(*entry, target);
            // A height that cannot be converted only leaves the entry without one.
            (void)convertEntryWithHeight(*entry, target);
            failed += horizontal ? 0 : 1;
        }
    }
    return failed;
}

// ---------------------------------------------------------- calculation

bool AverageManagerC::isEntryUsed(const AveragePointListEntryC& entry, const SelectionT* selection, bool restrict)
{
    // Exclusion is tested before the always-use bit, so an entry with both bits is not used.
    if (!isEntryUsable(entry) || hasBits(entry.m_ulTempAveragingStatus, EntryC::c_statusExcluded)) {
        return false;
    }
    // An entry marked always-use counts in a restricted mean too, even when the last selection did
    // not contain it.
    if (hasBits(entry.m_ulTempAveragingStatus, EntryC::c_statusAlwaysUse) || !restrict) {
        return true;
    }
    // Compares addresses, so the selection must come from the same list; a copy of an entry is not
    // found. Restricting without a selection leaves only the always-use entries.
    return selection != nullptr && std::find(selection->begin(), selection->end(), &entry) != selection->end();
}

bool AverageManagerC::isEntryUsable(const AveragePointListEntryC& entry)
{
    // The status is not looked at here: an entry excluded by the user is still usable, so its
    // distance from the result can be reported. The local grid bit is set later than the other
    // two, by convertEntriesToLocalGrid.
    return !hasBits(entry.m_ulAveragingInternalState, EntryC::c_internalExcludedBySystem |
                                                          EntryC::c_internalNotConvertible |
                                                          EntryC::c_internalNotInLocalGrid);
}

bool AverageManagerC::exceedsLimit(double limitTerm, double value) const
{
    // Values equal to the limit within the tolerance still count as inside. For the horizontal
    // test both terms are squared: with a limit of 0.05 a distance of 0.06 compares 0.0025 with
    // 0.0036 and is beyond it.
    return compareSingle(limitTerm, value, kSingleTolerance) == -1;
}

// Decides for each ordinate on its own whether weights can be used, and one missing or zero
// cofactor is enough to switch them off for that ordinate. If three entries have sound horizontal
// cofactors but one has a zero third element, the result is true, true, false. The whole list is
// asked, excluded entries included.
void AverageManagerC::checkQualityWeights(AveragePointListI& list, std::array<bool, 3>& weights) const
{
    weights = {true, true, true};
    for (const EntryC* entry : list.entries()) {
        const CoordinateQualityC& quality = entry->m_oHomoPosition.getQuality();
        const unsigned long status = quality.getStatus();
        // Without any valid element none of the three ordinates can be weighted, so the rest of
        // the list need not be read.
        if (status == 0) {
            weights = {false, false, false};
            return;
        }
        const QMatrixC& q = quality.getQMatrix();
        weights[0] = weights[0] && hasBits(status, CoordinateQualityC::kElem11Valid) && !isZeroCofactor(q.getElem11());
        weights[1] = weights[1] && hasBits(status, CoordinateQualityC::kElem22Valid) && !isZeroCofactor(q.getElem22());
        weights[2] = weights[2] && hasBits(status, CoordinateQualityC::kElem33Valid) && !isZeroCofactor(q.getElem33());
    }
}

// Forms the mean of each ordinate over the used entries and writes it into `mean`, whose reference
// system is both read and adjusted: parts without any value are taken out of it. The calculators
// keep their values afterwards, and computeMeanQuality relies on that.
void AverageManagerC::computeMean(AveragePointListI& list, PositionC& mean, const std::array<bool, 3>& weights,
                                  const SelectionT* selection, bool restrict)
{
    AvrgOrdCalculatorC* calculators[3] = {m_poOrd1Calculator.get(), m_poOrd2Calculator.get(), m_poHgtCalculator.get()};
    for (size_t i = 0; i < 3; ++i) {
        // The calculators are shared by all passes; without the reset the values of the pass
        // before would count again.
        calculators[i]->reset();
        calculators[i]->setUseWeights(weights[i]);
    }
    for (const EntryC* entry : list.entries()) {
        if (!isEntryUsed(*entry, selection, restrict)) {
            continue;
        }
        const unsigned dimensions = dimensionsOf(entry->m_oHomoPosition);
        // An entry contributes the parts it has: a two-dimensional one to both horizontal
        // ordinates, a height-only one to the height alone, so the counts can differ.
        if (hasHorizontal(dimensions)) {
            m_poOrd1Calculator->addEntry(*entry);
            m_poOrd2Calculator->addEntry(*entry);
        }
        if (hasHeight(dimensions)) {
            m_poHgtCalculator->addEntry(*entry);
        }
    }
    CrsT& crs = mean.getCRS();
    if (m_poOrd1Calculator->getCount() == 0 && m_poOrd2Calculator->getCount() == 0) {
        // No entry had a horizontal position, so the mean is marked as one without it.
        crs.setSystemKind(SystemKindT{4});
    }
    if (m_poHgtCalculator->getCount() == 0) {
        crs.setHeightKind(HeightKindT{0});
    } else if (crs.getHeightKind() == 0 && selection != nullptr) {
        // `mean` lives through several passes, and one without heights has set its height kind to
        // 0. When heights count again, the kind is taken back from the selection.
        if (const EntryC* withHeight = firstEntryWith(*selection, hasHeight)) {
            crs.setHeightKind(withHeight->m_oHomoPosition.getCRS().getHeightKind());
        }
    }
    // Read after the adjustments above, so ordinates without any value are not written.
    const unsigned dimensions = dimensionsOf(mean);
    if (hasHorizontal(dimensions)) {
        mean.getCoords().setOrd1(m_poOrd1Calculator->getMean());
        mean.getCoords().setOrd2(m_poOrd2Calculator->getMean());
    }
    if (hasHeight(dimensions)) {
        mean.getCoords().setOrd3(m_poHgtCalculator->getMean());
    }
}

// Puts the variances of the mean into its quality. With several values the calculators supply the
// variance; with one value its own quality is used. It must follow the computeMean that produced
// `mean`, because counts and variances come from the calculators' present content.
void AverageManagerC::computeMeanQuality(PositionC& mean, const SelectionT& selection)
{
    const uint32_t horizontalCount = m_poOrd1Calculator->getCount();
    const uint32_t heightCount = m_poHgtCalculator->getCount();
    PositionC local;
    (void)convertToLocalGrid(mean, local);  // a failed conversion leaves the default quality
    const unsigned dimensions = dimensionsOf(mean);
    double variances[3] = {0.0, 0.0, 0.0};
    unsigned long status = 0;
    // The variance of one value: m0^2 * q, the unit of the mean of several.
    const auto varianceOf = [](const CoordinateQualityC& quality, float cofactor) {
        // A mean error of 0.002 and a cofactor of 4 give 0.000016, which is a standard deviation
        // of 0.004.
        const double m0 = quality.getMeanError();
        return m0 * m0 * static_cast<double>(cofactor);
    };
    if (hasHorizontal(dimensions)) {
        // The count is that of the horizontal values, not the size of the selection: three
        // selected entries may hold a single horizontal position and two heights.
        if (horizontalCount == 1) {
            if (const EntryC* single = firstEntryWith(selection, hasHorizontal)) {
                const CoordinateQualityC& quality = single->m_oHomoPosition.getQuality();
                variances[0] = varianceOf(quality, quality.getQMatrix().getElem11());
                variances[1] = varianceOf(quality, quality.getQMatrix().getElem22());
                // A single value passes on only the valid bits it has itself, while a variance
                // computed from several values is marked valid in any case.
                status |= quality.getStatus() & (CoordinateQualityC::kElem11Valid | CoordinateQualityC::kElem22Valid);
            }
        } else {
            variances[0] = m_poOrd1Calculator->getVarianceOfMean(local);
            variances[1] = m_poOrd2Calculator->getVarianceOfMean(local);
            status |= CoordinateQualityC::kElem11Valid | CoordinateQualityC::kElem22Valid;
        }
    }
    if (hasHeight(dimensions)) {
        if (heightCount == 1) {
            if (const EntryC* single = firstEntryWith(selection, hasHeight)) {
                const CoordinateQualityC& quality = single->m_oHomoPosition.getQuality();
                variances[2] = varianceOf(quality, quality.getQMatrix().getElem33());
                status |= quality.getStatus() & CoordinateQualityC::kElem33Valid;
            }
        } else {
            variances[2] = m_poHgtCalculator->getVarianceOfMean(local);
            status |= CoordinateQualityC::kElem33Valid;
        }
    }
    CoordinateQualityC quality = local.getQuality();
    QMatrixC q = quality.getQMatrix();
    // For the moment the cofactor matrix holds plain variances. normalizeQuality below splits them
    // into a mean error and cofactors, so it has to be the last step.
    q.setElem11(static_cast<float>(variances[0]));
    q.setElem22(static_cast<float>(variances[1]));
    q.setElem33(static_cast<float>(variances[2]));
    quality.setQMatrix(q);
    quality.setStatus(status);
    mean.setQuality(quality);
    normalizeQuality(mean, horizontalCount, heightCount);
}

// Splits variances into a common factor c, whose root becomes the mean error, and cofactors that
// give the variances again when multiplied by c. For two or more values in both parts and three
// dimensions, 4e-6, 2e-6 and 6e-6 give c = 4e-6, cofactors of 1, 0.5 and 1.5 and a mean error of
// 0.002. Which variances form c depends on how many values each part had.
void AverageManagerC::normalizeQuality(PositionC& position, uint32_t horizontalCount, uint32_t heightCount)
{
    CoordinateQualityC quality = position.getQuality();
    QMatrixC q = quality.getQMatrix();
    const unsigned long status = quality.getStatus();
    float q11 = q.getElem11();
    float q22 = q.getElem22();
    float q33 = q.getElem33();
    float c = 0.0f;
    const auto divideAll = [&](float by) {
        q11 /= by;
        q22 /= by;
        q33 /= by;
    };
    const uint32_t a = horizontalCount;
    const uint32_t b = heightCount;
    if (a >= 2 && b >= 2) {
        c = (q11 + q22 + q33) / static_cast<float>(position.getNumOfDimensions());
        if (c != 0.0f) {
            divideAll(c);
        }
    } else if (a >= 2 && b == 1) {
        // The height comes from a single value, so it does not take part in c, but it is divided
        // by it to stay in the same unit.
        c = (q11 + q22) / 2.0f;
        if (c != 0.0f) {
            divideAll(c);
        }
    } else if (a >= 2 && b == 0) {
        c = (q11 + q22) / 2.0f;
        if (c != 0.0f) {
            q11 /= c;
            q22 /= c;
            q33 = 0.0f;
        }
    } else if (a == 1 && b >= 2) {
        // Only the height was averaged, so it alone sets the unit: its cofactor becomes 1 and the
        // horizontal ones are expressed relative to it.
        c = q33;
        if (c != 0.0f) {
            divideAll(c);
        }
    } else if (a == 1 && b == 1) {
        const bool bit1 = hasBits(status, CoordinateQualityC::kElem11Valid);
        const bool bit2 = hasBits(status, CoordinateQualityC::kElem22Valid);
        const bool heightValid = hasBits(status, CoordinateQualityC::kElem33Valid) && !isZeroCofactor(q33);
        // Both parts are single values, so nothing was averaged and the valid bits decide. A
        // cofactor of zero counts as missing even when its bit is set.
        if (bit1 && bit2 && !isZeroCofactor(q11) && !isZeroCofactor(q22)) {
            c = (q11 + q22) / 2.0f;
            if (c != 0.0f) {
                q11 /= c;
                q22 /= c;
                q33 = heightValid ? q33 / c : 0.0f;
            }
        } else if (!bit1 && !bit2) {
            // Without a valid horizontal part the height stands alone: its variance becomes c and
            // its cofactor 1.
            q11 = 0.0f;
            q22 = 0.0f;
            if (heightValid) {
                c = q33;
                q33 = 1.0f;
            } else {
                q33 = 0.0f;
            }
        } else {
            // The horizontal part is only half valid or has a zero cofactor: no unit can be
            // formed, the cofactors are zeroed and c stays 0.
            q11 = 0.0f;
            q22 = 0.0f;
            q33 = 0.0f;
        }
    } else if (a == 0 && b >= 2) {
        c = q33;
        if (c != 0.0f) {
            q11 = 0.0f;
            q22 = 0.0f;
            q33 = 1.0f;
        }
    }
    // The elements off the diagonal are zero, as no covariances are computed. Combinations without
    // a branch above, such as no horizontal value and one height, come through with their elements
    // unchanged.
    position.getQuality().setQMatrix(QMatrixC(q11, 0.0f, 0.0f, q22, 0.0f, q33));
    // With c at 0 no unit was found, and the mean error already in the quality is kept.
    if (c != 0.0f) {
        position.getQuality().setMeanError(std::sqrt(c));
    }
}

// Sets up the plane frame in which distances to the limits are measured, centred on `origin`. Grid
// positions need none, because convertToLocalGrid hands them on as they are, so system kinds 3 and
// 4 return without doing anything.
void AverageManagerC::setupLocalGrid(const PositionC& origin)
{
    const int32_t datum = origin.getCRS().getDatumKind();
    const CVT::EllipsoidC* ellipsoid = &m_oWgs84Ellipsoid;
    // Datum kinds 1 and 2 use the converter's reference ellipsoid if it has one; in the remaining
    // cases WGS84 stays.
    if ((datum == 1 || datum == 2) && m_poConverter != nullptr && m_poConverter->GetRefEllipsoid() != nullptr) {
        ellipsoid = m_poConverter->GetRefEllipsoid();
    }
    PositionC ellipsoidal = origin;
    switch (origin.getCRS().getSystemKind()) {
    case 1:
        if (m_poConverter == nullptr) {
            raiseAverage(20003, __LINE__);
        }
        // The frame needs ellipsoidal coordinates of the origin. The datum asked for follows the
        // ellipsoid chosen above: 1 for the converter's own, 0 for WGS84.
        if (!convertPosition(origin, crsOf(2, ellipsoid != &m_oWgs84Ellipsoid ? 1 : 0, 0), ellipsoidal,
                             *m_poConverter)) {
            return;
        }
        break;
    case 2:
        break;
    default:
        return;
    }
    m_oLocalGridConverter.InitializeFromTransformationSet(CVT::LocalGridSystem(
        *ellipsoid, ellipsoidal.getCoords().getOrd1(), ellipsoidal.getCoords().getOrd2(), 0.10471975511965977));
}

// Ellipsoidal coordinates are angles and cannot be compared with limits given as lengths, hence
// the detour through plane coordinates. Grid positions are taken as they stand, and an unset
// system gives false with `destination` unchanged.
bool AverageManagerC::convertToLocalGrid(const PositionC& source, PositionC& destination)
{
    switch (source.getCRS().getSystemKind()) {
    case 1:
        return convertCartesianPosition(source, m_oLocalGridCrs, destination, m_oLocalGridConverter);
    case 2:
        if (convertPosition(source, m_oLocalGridCrs, destination, m_oLocalGridConverter)) {
            // convertPosition asks for no height, so the source's height and its kind are carried
            // over unconverted; differences of heights are therefore those of the source system.
            destination.getCRS().setHeightKind(source.getCRS().getHeightKind());
            destination.getCoords().setOrd3(source.getCoords().getOrd3());
            return true;
        }
        // `destination` may still hold values from earlier use, so its height is taken away and
        // cannot be compared by mistake.
        destination.getCRS().setHeightKind(HeightKindT{0});
        destination.getCoords().setOrd3(0.0);
        return false;
    case 3:
    case 4:
        destination = source;  // a grid target is its own local grid
        return true;
    default:
        return false;
    }
}

// Overwrites the cache positions, so conversions saved while the target was chosen are lost;
// homogenizing must be finished by now. Returns how many entries have a position in the frame.
uint32_t AverageManagerC::convertEntriesToLocalGrid(AveragePointListI& list)
{
    uint32_t converted = 0;
    for (EntryC* entry : list.entries()) {
        // An entry marked as outside the grid is no longer usable and would be skipped here until
        // findLocalGridOrigin clears its mark.
        if (!isEntryUsable(*entry)) {
            continue;
        }
        if (convertToLocalGrid(entry->m_oHomoPosition, entry->m_oCachePosition)) {
            entry->m_ulAveragingInternalState &= ~EntryC::c_internalNotInLocalGrid;
            ++converted;
        } else {
            entry->m_ulAveragingInternalState |= EntryC::c_internalNotInLocalGrid;
        }
    }
    return converted;
}

// Tries the usable entries as origin, in list order, until a frame holds at least two entries.
// Status is not asked, so an entry excluded by the user can serve as origin too.
bool AverageManagerC::findLocalGridOrigin(AveragePointListI& list)
{
    const std::vector<EntryC*> entries = list.entries();
    for (const EntryC* candidate : entries) {
        if (!isEntryUsable(*candidate)) {
            continue;
        }
        setupLocalGrid(candidate->m_oHomoPosition);
        // One converted entry is not enough, since there would be nothing to compare it with.
        if (convertEntriesToLocalGrid(list) > 1) {
            return true;
        }
        for (EntryC* entry : entries) {
            // Gives the next origin the full set of entries again. After the last trial it also
            // leaves them free of the mark, so that selectBestEntry can still choose among them.
            entry->m_ulAveragingInternalState &= ~EntryC::c_internalNotInLocalGrid;
        }
    }
    return false;
}

// Appends to `selection` the used entries that lie within both limits around `centre`, and returns
// how many it added; callers must clear the selection first. The differences of all entries are
// written on the way, replacing those of the call before.
uint32_t AverageManagerC::selectWithinLimits(const PositionC& centre, AveragePointListI& list, SelectionT& selection,
                                             bool keepAlwaysUse)
{
    PositionC local;
    (void)convertToLocalGrid(centre, local);  // a centre outside the frame has no height to test
    const bool testHeight = local.getCRS().getHeightKind() != 0;
    const double horizontalLimit = m_dAvgLimitHorDist * m_dAvgLimitHorDist;
    uint32_t count = 0;
    for (EntryC* entry : list.entries()) {
        double distanceSquared = 0.0;
        double heightDifference = 0.0;
        if (isEntryUsed(*entry, nullptr, false)) {
            // An always-use entry is kept whatever its distance, but only if the caller asks for
            // that; the search for a centre does not.
            const bool kept = keepAlwaysUse && hasBits(entry->m_ulTempAveragingStatus, EntryC::c_statusAlwaysUse);
            bool inside = true;
            const unsigned dimensions = dimensionsOf(entry->m_oHomoPosition);
            if (hasHorizontal(dimensions)) {
                distanceSquared = positionDistanceSquared(local, entry->m_oCachePosition);
                inside = !exceedsLimit(horizontalLimit, distanceSquared) || kept;
            }
            if (hasHeight(dimensions) && testHeight) {
                heightDifference = positionHeightDifference(local, entry->m_oCachePosition);
                // Both tests must pass. With limits of 0.05 and 0.03, an entry 0.04 away with a
                // height difference of 0.035 passes the first, fails the second and is left out.
                inside = inside && (!exceedsLimit(m_dAvgLimitVertDist, std::fabs(heightDifference)) || kept);
            }
            if (inside) {
                selection.push_back(entry);
                ++count;
            }
        } else if (isEntryUsable(*entry)) {
            // Entries excluded by status are never selected, but their differences are still
            // worked out.
            distanceSquared = positionDistanceSquared(local, entry->m_oCachePosition);
            heightDifference = positionHeightDifference(local, entry->m_oCachePosition);
        }
        // This is the squared distance; computeDeviations later replaces it by the distance
        // itself.
        entry->m_dDiffPos = distanceSquared;
        entry->m_dDiffHgt = heightDifference;
    }
    return count;
}

// Finds the entry with the most used entries within the limits around it, for the case that the
// mean itself has none near it. Each trial measures from that entry's own position. The list must
// not be empty, as the first entry is the starting value.
AveragePointListEntryC* AverageManagerC::findBestCentre(AveragePointListI& list)
{
    const std::vector<EntryC*> entries = list.entries();
    SelectionT scratch;
    EntryC* best = entries.front();
    uint32_t bestCount = selectWithinLimits(best->m_oHomoPosition, list, scratch, false);
    for (size_t i = 1; i < entries.size(); ++i) {
        EntryC* entry = entries[i];
        if (!isEntryUsed(*entry, nullptr, false)) {
            continue;
        }
        // selectWithinLimits appends, so the collection is emptied before each trial; only the
        // counts matter here.
        scratch.clear();
        const uint32_t count = selectWithinLimits(entry->m_oHomoPosition, list, scratch, false);
        if (count > bestCount) {
            best = entry;
            bestCount = count;
        } else if (count == bestCount) {
            // Equal counts are settled by selectBestEntry on a list of just these two. The copies
            // carry position and time stamp, which is what that choice compares. The challenger
            // stands first and the first of equals is kept, so with equal dimensions and quality
            // the later entry takes over.
            SimpleAveragePointListC pair;
            auto* challenger = new EntryC();
            challenger->m_oHomoPosition = entry->m_oHomoPosition;
            challenger->m_dTimeStamp = entry->m_dTimeStamp;
            auto* holder = new EntryC();
            holder->m_oHomoPosition = best->m_oHomoPosition;
            holder->m_dTimeStamp = best->m_dTimeStamp;
            pair.addEntry(challenger);
            pair.addEntry(holder);
            if (selectBestEntry(pair) == challenger) {
                best = entry;
            }
        }
    }
    return best;
}

// Prefers the most dimensions, then the smallest coordinate quality, and goes by time only if no
// such entry has a quality. Among three-dimensional entries with 0.004 and 0.003 and a
// two-dimensional one with 0.001, the one with 0.003 wins. An empty list gives null.
AveragePointListEntryC* AverageManagerC::selectBestEntry(AveragePointListI& list)
{
    const std::vector<EntryC*> entries = list.entries();
    unsigned target = 0;
    for (const EntryC* entry : entries) {
        if (isEntryUsed(*entry, nullptr, false)) {
            target = std::max(target, dimensionsOf(entry->m_oHomoPosition));
        }
    }
    EntryC* newest = entries.empty() ? nullptr : entries.front();
    EntryC* bestQuality = nullptr;
    float bestCq = 0.0f;
    for (EntryC* entry : entries) {
        if (!isEntryUsed(*entry, nullptr, false) || dimensionsOf(entry->m_oHomoPosition) != target) {
            continue;
        }
        float cq = 0.0f;
        // An entry whose quality cannot be calculated never beats one that has a quality, however
        // new it is. A lead within the tolerance does not count, so the earlier entry stays.
        if (entry->m_oHomoPosition.calculateCQ(static_cast<unsigned short>(target), cq) &&
            (bestQuality == nullptr || compareSingle(cq, bestCq, kSingleTolerance) == -1)) {
            bestQuality = entry;
            bestCq = cq;
        }
        if (entry->m_dTimeStamp > newest->m_dTimeStamp) {
            newest = entry;
        }
    }
    return bestQuality != nullptr ? bestQuality : newest;
}

// Measures the usable entries, those excluded by status too, against the final result and marks
// the ones beyond a limit. The marks are for reporting and do not change the result. The three
// calculators must exist, as they supply the differences by ordinate.
void AverageManagerC::computeDeviations(const PositionC& result, AveragePointListI& list)
{
    PositionC local;
    (void)convertToLocalGrid(result, local);  // entries then differ from the default origin
    const double horizontalLimit = m_dAvgLimitHorDist * m_dAvgLimitHorDist;
    for (EntryC* entry : list.entries()) {
        if (!isEntryUsable(*entry)) {
            continue;
        }
        const unsigned dimensions = dimensionsOf(entry->m_oHomoPosition);
        if (hasHorizontal(dimensions)) {
            const double distanceSquared = positionDistanceSquared(local, entry->m_oCachePosition);
            // Here the distance itself is stored, while the limit is still tested with the squared
            // value.
            entry->m_dDiffPos = std::sqrt(distanceSquared);
            m_poOrd1Calculator->setEntryDifference(result, *entry);
            m_poOrd2Calculator->setEntryDifference(result, *entry);
            if (exceedsLimit(horizontalLimit, distanceSquared)) {
                entry->m_ulAveragingResultState |= EntryC::c_resultBeyondHorizontal;
            } else {
                // Cleared explicitly, so the marks are right whatever an earlier calculation left.
                entry->m_ulAveragingResultState &= ~EntryC::c_resultBeyondHorizontal;
            }
        }
        if (hasHeight(dimensions)) {
            const double heightDifference = positionHeightDifference(local, entry->m_oCachePosition);
            entry->m_dDiffHgt = heightDifference;
            m_poHgtCalculator->setEntryDifference(result, *entry);
            if (exceedsLimit(m_dAvgLimitVertDist, std::fabs(heightDifference))) {
                entry->m_ulAveragingResultState |= EntryC::c_resultBeyondVertical;
            } else {
                entry->m_ulAveragingResultState &= ~EntryC::c_resultBeyondVertical;
            }
        }
    }
}

// Reads the marks set by computeDeviations, so it has to run after it. Only used entries are
// counted, apart from the total.
void AverageManagerC::fillCalcInfo(AveragePointListI& list, CalcInfoT& report)
{
    const std::vector<EntryC*> entries = list.entries();
    report.ulNumEntries = static_cast<uint32_t>(entries.size());
    report.ulNumUsed = 0;
    report.ulNumWithinLimits = 0;
    std::set<int32_t> datums;
    std::set<int32_t> systems;
    for (const EntryC* entry : entries) {
        if (!isEntryUsed(*entry, nullptr, false)) {
            continue;
        }
        ++report.ulNumUsed;
        if (!hasBits(entry->m_ulAveragingResultState, EntryC::c_resultBeyondHorizontal | EntryC::c_resultBeyondVertical)) {
            ++report.ulNumWithinLimits;
        }
        // The original positions are asked, as the homogenized ones share one system. Four used
        // entries with system kinds 3, 3, 2 and 1 count as three kinds.
        datums.insert(entry->m_oOrigPosition.getCRS().getDatumKind());
        systems.insert(entry->m_oOrigPosition.getCRS().getSystemKind());
    }
    report.ulNumDatumKinds = static_cast<uint32_t>(datums.size());
    report.ulNumSystemKinds = static_cast<uint32_t>(systems.size());
}

// Expects homogenized entries. It settles the result's reference system, sets up calculators and a
// local grid, then repeats mean and selection until the selection stays the same. No used entry
// ends in 20004, entries that do not fit together in 20000. The report is filled only at the very
// end; the early exits with a single position leave it untouched.
bool AverageManagerC::calculateAveragePosition(AveragePointListI* list, PositionC* position, CalcInfoT* report)
{
    if (position == nullptr || list == nullptr) {
        raiseAverage(20003, __LINE__);
    }
    const std::vector<EntryC*> entries = list->entries();
    if (entries.empty()) {
        raiseAverage(20004, __LINE__);
    }
    // A list can be calculated again after a change of status, so results of the run before are
    // wiped first.
    for (EntryC* entry : entries) {
        entry->m_dDiffOrd1 = entry->m_dDiffOrd2 = entry->m_dDiffOrd3 = 0.0;
        entry->m_dDiffPos = entry->m_dDiffHgt = 0.0;
        entry->m_ulAveragingResultState = 0;
    }
    if (entries.size() == 1) {
        if (!isEntryUsed(*entries.front(), nullptr, false)) {
            raiseAverage(20004, __LINE__);
        }
        *position = averagedPosition(entries.front()->m_oHomoPosition);
        return true;
    }

    // The reference system of the result.
    std::vector<EntryC*> used;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(used),
                 [](const EntryC* e) { return isEntryUsed(*e, nullptr, false); });
    if (used.empty()) {
        raiseAverage(20004, __LINE__);
    }
    // Horizontal and height part may come from different entries. If the first has system kind 4
    // with height kind 1 and the second system kind 3 without a height, the result is system kind
    // 3 with height kind 1.
    CrsT resultCrs;
    bool systemSettled = false;
    bool heightSettled = false;
    for (const EntryC* entry : used) {
        const CrsT& crs = entry->m_oHomoPosition.getCRS();
        if (!systemSettled) {
            resultCrs.setSystemKind(crs.getSystemKind());
            resultCrs.setDatumKind(crs.getDatumKind());
            systemSettled = crs.getSystemKind() != 4;
        }
        if (!heightSettled) {
            resultCrs.setHeightKind(crs.getHeightKind());
            heightSettled = crs.getHeightKind() != 0;
        }
        if (systemSettled && heightSettled) {
            break;
        }
    }
    // There is no calculator for cartesian ordinates; such entries have to be converted before
    // this call.
    if (resultCrs.getSystemKind() == 1) {
        raiseAverage(20000, __LINE__);
    }
    for (const EntryC* entry : used) {
        const PositionC& homo = entry->m_oHomoPosition;
        const unsigned dimensions = dimensionsOf(homo);
        // An entry is held only to the parts it has: one without a height is not tested for the
        // height kind, one with a height alone not for the system.
        if (homo.getCoordinateClass() != c_averagedClass ||
            (hasHorizontal(dimensions) && !sameSystemAndDatum(homo.getCRS(), resultCrs)) ||
            (hasHeight(dimensions) && homo.getCRS().getHeightKind() != resultCrs.getHeightKind())) {
            raiseAverage(20000, __LINE__);
        }
    }
    std::array<bool, 3> weights = {false, false, false};
    // With fixed weights the three flags stay false, and the quality of the entries has no
    // influence on the mean.
    if (!m_bUseFixedWeights) {
        checkQualityWeights(*list, weights);
    }

    switch (resultCrs.getSystemKind()) {
    case 2:
        // The calculators are members because computeMean, computeMeanQuality and
        // computeDeviations share them. They are made anew for each calculation, since the type
        // depends on the system kind.
        m_poOrd1Calculator = std::make_unique<AvrgOrdCalculatorEllipsoidalC>(1, weights[0]);
        m_poOrd2Calculator = std::make_unique<AvrgOrdCalculatorEllipsoidalC>(2, weights[1]);
        m_poHgtCalculator = std::make_unique<AvrgOrdCalculatorEllipsoidalC>(3, weights[2]);
        break;
    case 3:
    case 4:
        m_poOrd1Calculator = std::make_unique<AvrgOrdCalculatorGridC>(1, weights[0]);
        m_poOrd2Calculator = std::make_unique<AvrgOrdCalculatorGridC>(2, weights[1]);
        m_poHgtCalculator = std::make_unique<AvrgOrdCalculatorGridC>(3, weights[2]);
        break;
    default:
        // Leaves before anything is written to `position`, which callers rely on when they get
        // false.
        return false;
    }

    // Without a frame for at least two entries no distance can be tested, so the best single entry
    // is the result and no deviations are computed.
    if (!findLocalGridOrigin(*list)) {
        *position = averagedPosition(selectBestEntry(*list)->m_oHomoPosition);
        return true;
    }
    // Nothing to average, but the list holds further entries, whose deviations from this one are
    // still worth reporting.
    if (used.size() == 1) {
        *position = averagedPosition(used.front()->m_oHomoPosition);
        computeDeviations(*position, *list);
        return true;
    }

    // Mean, keep what lies within the limits, mean again.
    PositionC mean(resultCrs, CoordinatePointC(), CoordinateQualityC(), UndulationMementoC());
    SelectionT selection;
    SelectionT previous;
    uint32_t previousCount = 0;
    uint32_t count = 0;
    uint32_t pass = 0;
    // Tells at the end where the result comes from: the computed mean, or the single entry in
    // `resultEntry`.
    bool useMean = true;
    bool firstPass = true;
    bool ended = false;
    const EntryC* resultEntry = nullptr;
    // The selection can swing between two sets for ever, so the rounds are capped: four entries
    // allow at most 20.
    for (size_t round = 0; round < 5 * entries.size(); ++round) {
        // The first pass takes all used entries, later ones the last selection and the always-use
        // entries. It must run before the selection is cleared, because it reads the old one.
        computeMean(*list, mean, weights, &selection, !firstPass);
        firstPass = false;
        selection.clear();
        useMean = true;
        count = selectWithinLimits(mean, *list, selection, true);
        // The mean can lie far from every entry: two points 1 m apart with a limit of 0.05 have
        // their mean 0.5 m from both. The search then starts again from the entry with the most
        // neighbours.
        if (count == 0) {
            useMean = false;
            EntryC* centre = findBestCentre(*list);
            resultEntry = centre;
            mean = centre->m_oHomoPosition;
            // Always-use entries get no favour here, so the count shows how many really lie near
            // the centre.
            count = selectWithinLimits(mean, *list, selection, false);
            // No two entries agree within the limits, so the best single one becomes the result.
            if (count == 1) {
                EntryC* best = selectBestEntry(*list);
                resultEntry = best;
                selection.assign(1, best);
                ended = true;
                break;
            }
        } else if (pass > 0 && count == previousCount &&
                   std::set<EntryC*>(selection.begin(), selection.end()) ==
                       std::set<EntryC*>(previous.begin(), previous.end())) {
            // The same set twice in a row would give the same mean again, so the result is stable.
            // Sets are compared, so the order of the entries does not matter.
            ended = true;
            break;
        }
        previousCount = count;
        previous = selection;
        ++pass;
    }

    // No agreement: the points that always count decide.
    SimpleAveragePointListC alwaysUsed;
    if (!ended) {
        for (const EntryC* entry : entries) {
            if (!hasBits(entry->m_ulTempAveragingStatus, EntryC::c_statusAlwaysUse)) {
                continue;
            }
            // The copies carry just what the mean and the selection read. A separate list keeps
            // all other entries out of the calculation.
            auto* copy = new EntryC();
            copy->m_oHomoPosition = entry->m_oHomoPosition;
            copy->m_oCachePosition = entry->m_oCachePosition;
            copy->m_ulTempAveragingStatus = entry->m_ulTempAveragingStatus;
            copy->m_ulAveragingInternalState = entry->m_ulAveragingInternalState;
            alwaysUsed.addEntry(copy);
        }
        if (alwaysUsed.getSize() == 1) {
            // Points into `alwaysUsed`, which is declared outside this block so that the entry is
            // still there when the result is taken from it. If no entry is marked always-use, the
            // state of the last round stands.
            resultEntry = alwaysUsed.getFirstEntry();
            useMean = false;
        } else if (alwaysUsed.getSize() > 1) {
            computeMean(alwaysUsed, mean, weights, nullptr, false);
            useMean = true;
            selection.clear();
            // Entries marked always-use are kept at any distance, so this collects them for the
            // quality without dropping one for the limits.
            count = selectWithinLimits(mean, alwaysUsed, selection, true);
        }
    }

    if (useMean && count >= 2) {
        computeMeanQuality(mean, selection);
    } else if (useMean) {
        // An empty selection has no first entry: the best single one (see the header).
        mean = selection.empty() ? selectBestEntry(*list)->m_oHomoPosition : selection.front()->m_oHomoPosition;
    } else {
        mean = resultEntry->m_oHomoPosition;
    }
    // Has to follow the final choice of the position, and overwrites the squared distances that
    // the selection passes left in the entries.
    computeDeviations(mean, *list);
    mean.setCoordinateClass(PositionC::CoordinateClassEnumT{c_averageClass});
    // The position may be a copy of an entry, whose subclass, instrument group and coordinate
    // sources would otherwise pass as those of the average.
    mean.setCoordinateSubClass(PositionC::CoordinateSubClassEnumT{0});
    mean.setInstrumentGroup(PositionC::InstrumentGroupKindT{0});
    mean.setCoordinateSourcePos(PositionC::CoordinateSourceEnumT{0});
    mean.setCoordinateSourceHgt(PositionC::CoordinateSourceEnumT{0});
    *position = mean;
    if (report != nullptr) {
        fillCalcInfo(*list, *report);
        // A selection confirmed in the second round ends the loop with `pass` at 1 and is reported
        // as 2 iterations.
        report->ulNumIterations = pass + 1;
    }
    return true;
}

// ---------------------------------------------------------- maintenance

bool AverageManagerC::gatherForAverage(const TechnicalPointC& point, bool averagePointExists)
{
    // Excluded points and those of other systems are left out already in the gathering. A new
    // average needs two points, but an existing one is brought up to date even with one left, so
    // it does not keep the influence of a point that has gone. With none left it is not touched.
    const uint32_t count =
        buildAvrgPointList(m_poDatabase, &point, m_poAveragePointList, false, m_poTargetCrsConstraints, false);
    return count >= 2 || (averagePointExists && count >= 1);
}

CoordinateReferenceSystemC AverageManagerC::targetFor(const TechnicalPointC& point)
{
    // With homogenous averaging the point's own system is the target, so no candidates have to be
    // tried.
    return m_bDoHomogenousAveraging ? point.getPosition().getCRS()
                                    : autoDetermineTargetCRS(m_poAveragePointList, m_poTargetCrsConstraints);
}

// Computes the average position without storing it or opening a transaction. With too few points
// `position` and `report` keep their values, and there is no return value to tell.
void AverageManagerC::recalcAveragePosition(const TechnicalPointC* point, PositionC* position, CalcInfoT* report)
{
    if (m_poDatabase == nullptr || m_poAveragePointList == nullptr || m_poAveragePointPrototype == nullptr ||
        position == nullptr || point == nullptr) {
        raiseAverage(20003, __LINE__);
    }
    const EmptiedListC emptied(*m_poAveragePointList);
    // Only the existence matters here: it lowers the number of points needed from two to one.
    const bool exists = !getAveragePoint(m_poDatabase, point).is_null();
    if (gatherForAverage(*point, exists)) {
        const CrsT target = targetFor(*point);
        (void)homogenizeAvrgPointList(m_poAveragePointList, target);  // failed entries are marked
        (void)calculateAveragePosition(m_poAveragePointList, position, report);  // false: position untouched
    }
}

d_RefC<TechnicalPointC> AverageManagerC::maintainAveragePoint(const d_RefC<TechnicalPointC>& point)
{
    if (m_poDatabase == nullptr) {
        raiseAverage(20003, __LINE__);
    }
    // The point is fetched again in each of two transactions through its reference, so it must
    // have been stored before.
    if (point.get_object_id().is_null()) {
        raiseAverage(20013, __LINE__);
    }
    if (m_poAveragePointList == nullptr || m_poAveragePointPrototype == nullptr) {
        raiseAverage(20003, __LINE__);
    }
    // A failure in either transaction or between them leaves no entries behind.
    const EmptiedListC emptied(*m_poAveragePointList);
    return refreshAveragePoint(point);
}

// Reads and calculates first and opens the writing transaction last, so that the mutex is not held
// during conversions and iterations. Returns the average point, or the one found before, possibly
// null, when nothing could be averaged.
d_RefC<TechnicalPointC> AverageManagerC::refreshAveragePoint(const d_RefC<TechnicalPointC>& point)
{
    // Read without the transaction mutex.
    d_RefC<TechnicalPointC> average;
    bool averaging = false;
    CrsT target;
    PositionC position;
    {
        d_TransactionC reading;
        reading.begin(false, true);
        const TechnicalPointC* loaded = point.operator->();
        average = getAveragePoint(m_poDatabase, loaded);
        averaging = gatherForAverage(*loaded, !average.is_null());
        if (averaging) {
            target = targetFor(*loaded);
        }
        // Nothing was changed while reading, so there is nothing to commit; the entries and the
        // target are kept for the calculation.
        reading.abort();
    }
    if (!averaging) {
        return average;
    }
    (void)homogenizeAvrgPointList(m_poAveragePointList, target);  // failed entries are marked
    // False means that no position was computed, and the average already stored stays as it is.
    if (!calculateAveragePosition(m_poAveragePointList, &position, nullptr)) {
        return average;
    }

    // Write under the transaction mutex. Another task may have stored the
    // id's average point since it was read: it is looked up again here.
    d_TransactionC writing;
    writing.begin(true, false);
    // The pointer from the reading transaction is not carried over; the object is fetched again in
    // this one.
    const TechnicalPointC* loaded = point.operator->();
    average = getAveragePoint(m_poDatabase, loaded);
    TechnicalPointC* stored = average.is_null() ? nullptr : average.get();
    if (stored == nullptr) {
        // A new average starts as a copy of the prototype and is then tied to the abstract point
        // of the averaged one, which gives it the same point id.
        stored = new (m_poDatabase, "TechnicalPointC") TechnicalPointC(*m_poAveragePointPrototype);
        stored->setAbstractPoint(loaded->getAbstractPoint());
        // The list is sorted newest first, so this is the latest time stamp among the averaged
        // points. An average that already exists keeps its own.
        stored->setTimeStamp(m_poAveragePointList->getFirstEntry()->m_dTimeStamp);
    }
    position.setCoordinateClass(PositionC::CoordinateClassEnumT{c_averageClass});
    stored->setPosition(position);
    (void)transferTempStatusToTechPoints(m_poAveragePointList);  // the count is for callers that edit statuses
    writing.checkpoint();
    average = d_RefC<TechnicalPointC>(stored);
    writing.commit();
    return average;
}

}  // namespace ODM
