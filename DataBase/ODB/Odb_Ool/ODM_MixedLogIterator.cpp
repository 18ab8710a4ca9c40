/*
 * Merges three ascending selections into one sequence in time. A set-up installs the selections
 * and ends in reset; after that, reset and step each move the kinds' iterators, take the
 * candidates from them and let choose pick the current kind, in that order. Internally forward
 * means later in time, so reset, advance and step_back translate the sort order before anything
 * moves. Stepping and reading a candidate need a current item, while reset works without one.
 */
#include "ODB/Odb_Ool/ODM_MixedLogIterator.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_Feature.h"
#include "ODB/Odb_Ool/ODM_FeatureFilters.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"
#include "ODB/Odb_Ool/ODM_FreeCode.h"
#include "ODB/Odb_Ool/ODM_FreeCodeApplicationFilter.h"
#include "ODB/Odb_Ool/ODM_SelectionCopy.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"
#include "ODB/Odb_Ool/ODM_TechnicalPointFilters.h"

#include <array>
#include <optional>

namespace ODM {

namespace {

constexpr const char* kMixedLogIteratorSource = "DataBase/ODB/Odb_Ool/ODM_MixedLogIterator";

// The sort keys of the selections: by time, or by application and time.
constexpr int32_t kTechPointsByTime = 2;
constexpr int32_t kTechPointsByApplication = 3;
constexpr int32_t kMixedLogFreeCodesByTime = 1;
constexpr int32_t kFreeCodesByApplication = 2;
constexpr int32_t kFeaturesByTime = 2;
constexpr int32_t kFeaturesByApplication = 4;

// Being noreturn, it lets callers use a checked pointer or state right after the call without a
// branch of their own.
[[noreturn]] void raiseLogError(unsigned long code, const char* message, unsigned long line)
{
    DbErrorC::throwSpecializedError(code, message, "", kMixedLogIteratorSource, line);
}

// An ascending selection of one kind installed in `iterator`.
template <class T>
std::unique_ptr<d_ExtentC<T>> selectAscending(d_DatabaseC* database, const FilterC<T>* filter, int32_t sortKey,
                                              d_IteratorC<d_RefC<T>>& iterator, DbAbortTesterI* abortTester)
{
    // The caller owns the extent and keeps it beside the iterator that the selection fills.
    auto extent = std::make_unique<d_ExtentC<T>>(database, false);
    const SortCriterionC<T> sort(SO_Ascending, sortKey);
    extent->select(filter, &sort, iterator, abortTester);
    return extent;
}

// Moves one kind's iterator one step in a direction, or, standing on no
// element, puts it at the start (forward) or the end.
template <class T>
void realign(d_IteratorC<d_RefC<T>>& iterator, bool forward)
{
    // A kind on no element has run out in the old direction, so its nearest element in the new one
    // is its last (going back) or its first (going forward).
    if (!iterator.not_done()) {
        iterator.reset(!forward);
    } else if (forward) {
        iterator.advance();
    } else {
        iterator.step_back();
    }
}

template <class T>
void stepKind(d_IteratorC<d_RefC<T>>& iterator, bool forward)
{
    if (forward) {
        iterator.advance();
    } else {
        iterator.step_back();
    }
}

}  // namespace

MixedLogIteratorC::MixedLogIteratorC(const MixedLogIteratorC& other) : d_Iterator_Ref_BaseC()
{
    // The base is default-constructed, and copyFrom then replaces the members' initial values.
    copyFrom(other);
}

MixedLogIteratorC& MixedLogIteratorC::operator=(const MixedLogIteratorC& other)
{
    if (&other != this) {
        copyFrom(other);
    }
    return *this;
}

d_Iterator_Ref_BaseC& MixedLogIteratorC::operator=(const d_Iterator_Ref_BaseC& other)
{
    const auto* log = dynamic_cast<const MixedLogIteratorC*>(&other);
    // The type is checked before any member changes, so a refused assignment leaves this iterator
    // as it was. Since *log has the derived type, the return below picks the other overload and
    // does not call this one again.
    if (log == nullptr) {
        raiseLogError(20003, "MixedLogIteratorC::operator=()\nCopy source is no mixed-log iterator.\n", __LINE__);
    }
    return *this = *log;
}

MixedLogIteratorC::~MixedLogIteratorC() = default;

void MixedLogIteratorC::copyFrom(const MixedLogIteratorC& other)
{
    m_database = other.m_database;
    m_returnFreeCodesLast = other.m_returnFreeCodesLast;
    m_hasElement = other.m_hasElement;
    m_restricted = other.m_restricted;
    m_positionedForward = other.m_positionedForward;
    m_includeLogDeletedPoints = other.m_includeLogDeletedPoints;
    m_order = other.m_order;
    m_kind = other.m_kind;
    m_application = other.m_application;
    // The candidates are copied with the kind and the flags, so the copy has its current item
    // without choosing again.
    m_techPoint = other.m_techPoint;
    m_freeCode = other.m_freeCode;
    m_feature = other.m_feature;
    m_techPointExtent = copyOfExtent(other.m_techPointExtent);
    m_freeCodeExtent = copyOfExtent(other.m_freeCodeExtent);
    m_featureExtent = copyOfExtent(other.m_featureExtent);
    copySelection(m_techPoints, other.m_techPoints);
    copySelection(m_freeCodes, other.m_freeCodes);
    copySelection(m_features, other.m_features);
}

void MixedLogIteratorC::setup(d_DatabaseC* database, const d_RefC<ApplicationC>* application,
                              bool returnFreeCodesLast, SortorderEnumT order, bool includeLogDeletedPoints,
                              DbAbortTesterI* abortTester)
{
    // Raised before anything is touched, so a log set up earlier stays usable.
    if (database == nullptr) {
        raiseLogError(20033, "MixedLogIteratorC::setup\nParameter: d_DatabaseC* = NULL was passed.\n", __LINE__);
    }
    m_database = database;
    m_techPointExtent.reset();
    m_freeCodeExtent.reset();
    m_featureExtent.reset();
    // Cleared before the selections run: if one of them raises, the iterator has no current item
    // and refuses to step.
    m_hasElement = false;
    // The pointer decides, not the reference behind it: a null reference still restricts the log.
    m_restricted = application != nullptr;
    m_kind = IT_None;
    m_application = application != nullptr ? *application : d_RefC<ApplicationC>();
    m_techPoint.clear();
    m_freeCode.clear();
    m_feature.clear();
    m_returnFreeCodesLast = returnFreeCodesLast;
    m_order = order;
    m_includeLogDeletedPoints = includeLogDeletedPoints;

    // Points deleted from the log (status bit 0) stay out unless asked for.
    TechPointStatusFilterC status(0, includeLogDeletedPoints ? 0 : TechnicalPointC::c_deleted);
    if (!m_restricted) {
        m_techPointExtent = selectAscending<TechnicalPointC>(database, &status, kTechPointsByTime, m_techPoints,
                                                             abortTester);
        m_freeCodeExtent = selectAscending<FreeCodeC>(database, nullptr, kMixedLogFreeCodesByTime, m_freeCodes, abortTester);
        m_featureExtent = selectAscending<FeatureC>(database, nullptr, kFeaturesByTime, m_features, abortTester);
    } else {
        // With the filter leaving one application, sorting by application and time yields the
        // order in time that the merge relies on. The selections ascend even for a descending log,
        // which is walked from the end instead.
        TechPointApplicationFilterC byApplication(m_application);
        FilterListC<TechnicalPointC, FT_TechPointList> points(false);
        points.appendFilter(&status);
        points.appendFilter(&byApplication);
        m_techPointExtent = selectAscending<TechnicalPointC>(database, &points, kTechPointsByApplication,
                                                             m_techPoints, abortTester);
        FreeCodeApplicationFilterC freeCodeFilter(m_application);
        FilterListC<FreeCodeC, FT_FreeCodeList> freeCodes(false);
        freeCodes.appendFilter(&freeCodeFilter);
        m_freeCodeExtent = selectAscending<FreeCodeC>(database, &freeCodes, kFreeCodesByApplication, m_freeCodes,
                                                      abortTester);
        FeatureApplicationFilterC featureFilter(m_application);
        FilterListC<FeatureC, FT_FeatureList> features(false);
        features.appendFilter(&featureFilter);
        m_featureExtent = selectAscending<FeatureC>(database, &features, kFeaturesByApplication, m_features,
                                                    abortTester);
    }
    reset(false);
}

void MixedLogIteratorC::takeCandidates()
{
    const auto take = [](auto& candidate, auto& iterator) {
        if (iterator.not_done()) {
            candidate = iterator.get_element();
        } else {
            // Clearing matters: choose takes a non-null candidate as present, so a kind that has
            // run out would otherwise offer its last element again.
            candidate.clear();
        }
    };
    take(m_techPoint, m_techPoints);
    take(m_freeCode, m_freeCodes);
    take(m_feature, m_features);
}

bool MixedLogIteratorC::choose(bool forward)
{
    struct CandidateT {
        ItemTypeEnumT kind;
        std::optional<double> time;  // empty: no candidate
    };
    // The kinds in the order that wins at equal times.
    std::array<CandidateT, 3> candidates{{
        {IT_TechPoint, m_techPoint.is_null() ? std::nullopt : std::optional(m_techPoint->getTimeStamp())},
        {IT_Feature, m_feature.is_null() ? std::nullopt : std::optional(m_feature->getCreationTime())},
        {IT_FreeCode, m_freeCode.is_null() ? std::nullopt : std::optional(m_freeCode->getTimeStamp())},
    }};
    if (!m_returnFreeCodesLast) {
        candidates = {candidates[2], candidates[0], candidates[1]};
    }
    // Reversing the ranking makes ties come back in opposite order. With free codes last and all
    // three times 5, forward picks the point and backward the free code.
    if (!forward) {
        candidates = {candidates[2], candidates[1], candidates[0]};
    }
    const CandidateT* chosen = nullptr;
    for (const CandidateT& candidate : candidates) {
        // The comparison is strict, so at equal times the earlier entry of the array stays chosen.
        if (candidate.time
            && (chosen == nullptr || (forward ? *candidate.time < *chosen->time : *candidate.time > *chosen->time))) {
            chosen = &candidate;
        }
    }
    m_kind = chosen != nullptr ? chosen->kind : IT_None;
    m_hasElement = chosen != nullptr;
    return m_hasElement;
}

void MixedLogIteratorC::reset(bool toEnd)
{
    // A descending log begins at its latest item: reset(false) then moves all kinds to their ends
    // and chooses backward.
    if (m_order == SO_Descending) {
        toEnd = !toEnd;
    }
    m_techPoints.reset(toEnd);
    m_freeCodes.reset(toEnd);
    m_features.reset(toEnd);
    takeCandidates();
    if (choose(!toEnd)) {
        m_positionedForward = !toEnd;
    }
}

void MixedLogIteratorC::advance()
{
    requireCurrent("MixedLogIteratorC::advance\nThere is no current item.\n");
    // In a descending log, going on means going back in time.
    step(m_order != SO_Descending);
}

void MixedLogIteratorC::step_back()
{
    requireCurrent("MixedLogIteratorC::step_back\nThere is no current item.\n");
    step(m_order == SO_Descending);
}

void MixedLogIteratorC::realignOthers(bool forward)
{
    if (m_kind != IT_TechPoint) {
        realign(m_techPoints, forward);
    }
    if (m_kind != IT_FreeCode) {
        realign(m_freeCodes, forward);
    }
    if (m_kind != IT_Feature) {
        realign(m_features, forward);
    }
}

void MixedLogIteratorC::step(bool forward)
{
    // The other kinds stand beyond the current item in the old direction. With points at 1 and 4
    // and a free code at 2 as current, the points stand on 4; turning back moves them to 1, which
    // is then chosen. Without this, 4 would be chosen as the largest time.
    if (m_positionedForward != forward) {
        realignOthers(forward);
    }
    switch (m_kind) {
    case IT_TechPoint:
        stepKind(m_techPoints, forward);
        break;
    case IT_FreeCode:
        stepKind(m_freeCodes, forward);
        break;
    // Only features get here: the callers have checked for a current item, and choose sets the
    // kind and that flag together.
    default:
        stepKind(m_features, forward);
        break;
    }
    takeCandidates();
    // When the log runs out the direction is left alone; no step is possible then until a reset
    // finds an item and sets it.
    if (choose(forward)) {
        m_positionedForward = forward;
    }
}

void MixedLogIteratorC::requireCurrent(const char* caller) const
{
    if (!m_hasElement) {
        // The line passed is the same for each caller, so only the text tells which method was
        // refused.
        raiseLogError(20010, caller, __LINE__);
    }
}

d_RefC<TechnicalPointC> MixedLogIteratorC::getCurrentTechPoint() const
{
    // The check covers the log, not this kind: the result is null when the points have run out
    // while another kind is current. The next two getters behave alike.
    requireCurrent("MixedLogIteratorC::getCurrentTechPoint\nThere is no current item.\n");
    return m_techPoint;
}

d_RefC<FreeCodeC> MixedLogIteratorC::getCurrentFreeCode() const
{
    requireCurrent("MixedLogIteratorC::getCurrentFreeCode\nThere is no current item.\n");
    return m_freeCode;
}

d_RefC<FeatureC> MixedLogIteratorC::getCurrentFeature() const
{
    requireCurrent("MixedLogIteratorC::getCurrentFeature\nThere is no current item.\n");
    return m_feature;
}

}  // namespace ODM
