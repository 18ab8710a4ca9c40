/*
 * Answers which stationing record of one polyline covers a chainage or belongs to a segment, and
 * what range its stations span. LoadRange walks the polyline's records once to find the range and
 * the gaps, and later queries reuse them. Single records come from a small window cache; on a miss
 * one of two loaders finds a record in the database and FillWindow reads its neighbours too.
 * Cached stations stay in the stored integer form, while the range and gaps use converted values.
 * SetUniqueId must come before queries, since it selects the polyline and drops the range and
 * window.
 */
#include "WYM_StringlineStationing.h"

#include "WYM_ConfigContainer.h"
#include "WYM_StationEquation.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbFeatureExtent.h"
#include "Api/ODM_DbRoadStationingExtent.h"
#include "appframe/ABL_TransactionManager.h"

#include <cmath>
#include <deque>

namespace WYM {

namespace {

// One search of the job's road stationing records under a sort key.
class RecordSearchC {
public:
    // The key must match the fields set in the pattern: SC_PolylineSegment goes with a segment
    // number, SC_PolylineStation with a scope and a from station.
    RecordSearchC(ODM::DbDatabaseC* database, std::int32_t key) : m_extent(database, true), m_sort(ODM::SO_Ascending, key)
    {
        m_extent.SetupIterator(&m_sort, iterator);
    }
    bool Find(const ODM::DbRoadStationingC& pattern, ODM::CompareTypeEnumT comparison)
    {
        return m_extent.Find(iterator, pattern, &m_sort, comparison, nullptr);
    }

    // Public because callers walk on from the record where Find stopped.
    ODM::DbRoadStationingIteratorC iterator;

private:
    ODM::DbRoadStationingExtentC m_extent;
    ODM::DbRoadStationingSortCriterionC m_sort;
};

StationingT fromRecord(const ODM::DbRoadStationingRefC& record)
{
    // Copying the fields into a plain value lets the cache outlive the transaction and the
    // iterator.
    return {record->GetSegmentNum(), record->GetStationScopeId(), record->GetStationFrom(), record->GetStationTo()};
}

} // namespace

void StringlineStationingC::SetUniqueId(unsigned long uniqueId)
{
    m_uniqueId = uniqueId;
    m_cache.clear();
    // Invalid limits make RangeKnown false, so the next range query reads the records of the new
    // polyline.
    m_smallest.Init();
    m_largest.Init();
    m_start.Init();
    m_end.Init();
}

ODM::DbDatabaseC* StringlineStationingC::Database() const
{
    // A database set explicitly wins over that of the active job. The result can be null, which
    // the loaders test before they start a transaction.
    return m_database != nullptr ? m_database : ConfigContainerC::Instance()->GetActiveJobDatabase();
}

bool StringlineStationingC::RangeKnown() const
{
    return m_start.IsValid() && m_end.IsValid() && m_smallest.IsValid() && m_largest.IsValid();
}

ODM::DbRoadStationingC StringlineStationingC::Pattern(ODM::DbDatabaseC* database) const
{
    // Only the polyline is filled in; the caller adds the remaining fields of its sort key.
    ODM::DbRoadStationingC pattern;
    pattern.SetPolyline(ODM::DbFeatureExtentC(database, true).CreateRefForUniqueId(m_uniqueId));
    return pattern;
}

bool StringlineStationingC::IsOwn(const ODM::DbRoadStationingRefC& record) const
{
    // Walks rely on this test to stop, because the iterator runs on into records of other
    // polylines. A record without a polyline is never taken as own.
    const ODM::DbFeatureRefC polyline = record->GetPolyline();
    return !polyline.IsNull() && polyline->GetUniqueId() == m_uniqueId;
}

bool StringlineStationingC::GetStationRange(DoubleC* start, DoubleC* end, DoubleC* smallest, DoubleC* largest)
{
    // The limits are loaded before they are copied out. The outputs are written even when the
    // result is false, so callers must check it; null pointers are skipped.
    const bool known = RangeKnown() || LoadRange();
    if (start != nullptr) {
        *start = m_start;
    }
    if (end != nullptr) {
        *end = m_end;
    }
    if (smallest != nullptr) {
        *smallest = m_smallest;
    }
    if (largest != nullptr) {
        *largest = m_largest;
    }
    return known;
}

bool StringlineStationingC::HasStationRange() { return RangeKnown() || LoadRange(); }

bool StringlineStationingC::LoadRange()
{
    m_start = 1e30;
    m_smallest = 1e30;
    m_end = -1e30;
    m_largest = -1e30;
    m_gaps.clear();
    ODM::DbDatabaseC* database = Database();
    if (database == nullptr) {
        return false;
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        RecordSearchC search(database, ODM::DbRoadStationingC::SC_PolylineSegment);
        ODM::DbRoadStationingIteratorC& iterator = search.iterator;
        ODM::DbRoadStationingC pattern = Pattern(database);
        pattern.SetSegmentNum(0);
        // A greater-or-equal search can land on another polyline when this one has no records,
        // hence the ownership test.
        if (!search.Find(pattern, ODM::CT_GreaterEqual) || !IsOwn(iterator.GetElement())) {
            transaction.Commit();
            return false;
        }
        StationingT previous = fromRecord(iterator.GetElement());
        m_start = FromStoredStation(previous.stationFrom);
        m_end = FromStoredStation(previous.stationTo);
        m_smallest = m_start;
        m_largest = m_end;
        for (iterator.Advance(); iterator.Not_done(); iterator.Advance()) {
            const ODM::DbRoadStationingRefC element = iterator.GetElement();
            if (!IsOwn(element)) {
                break;
            }
            const StationingT record = fromRecord(element);
            const double from = FromStoredStation(record.stationFrom);
            const double to = FromStoredStation(record.stationTo);
            // The end is that of the last record, not the greatest station. Records 0 to 500 and
            // then 100 to 300 give an end of 300 but a largest station of 500.
            m_end = to;
            if (from < m_smallest.GetDbl()) {
                m_smallest = from;
            }
            if (to > m_largest.GetDbl()) {
                m_largest = to;
            }
            const double previousTo = FromStoredStation(previous.stationTo);
            // Steps of up to 0.00001 count as continuous, and the tiny addition absorbs rounding
            // in the subtraction. A jump from 120 to 150 is kept as a gap under the scope of the
            // later record. A step back from 120 to 100 is stored too, but matches no chainage
            // because its from is above its to.
            if (std::fabs(previousTo - from) > 0.00001 + 1e-12) {
                m_gaps.push_back({previousTo, from, record.scopeId});
            }
            previous = record;
        }
        transaction.Commit();
        return true;
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, false);
        // An error midway would leave limits from only part of the records, so they are made
        // invalid and the next query tries again.
        m_start.Init();
        m_end.Init();
        m_smallest.Init();
        m_largest.Init();
        return false;
    }
}

bool StringlineStationingC::IsInChainageGap(const ChainageC& chainage) const
{
    const double c = chainage.GetChainage().GetDbl();
    for (const ChainageGapT& gap : m_gaps) {
        // The scope must match as well, since the same station value can occur in more than one
        // scope.
        if (gap.scopeId == chainage.GetScopeId() && gap.from <= c && c <= gap.to) {
            return true;
        }
    }
    return false;
}

const StationingT* StringlineStationingC::FindInCache(std::uint16_t scopeId, std::int32_t stored) const
{
    // Both ends are inclusive and the first match wins: with 0 to 100 followed by 100 to 200 in
    // one scope, 100 gives the first record. The pointer is good only until the next load refills
    // the cache, so callers copy the record at once.
    for (const StationingT& entry : m_cache) {
        if (entry.scopeId == scopeId && entry.stationFrom <= stored && stored <= entry.stationTo) {
            return &entry;
        }
    }
    return nullptr;
}

const StationingT* StringlineStationingC::FindSegmentInCache(std::uint16_t scopeId, std::uint32_t segment) const
{
    // Scanning by field works whichever loader filled the window, as the two order their records
    // by different keys.
    for (const StationingT& entry : m_cache) {
        if (entry.scopeId == scopeId && entry.segment == segment) {
            return &entry;
        }
    }
    return nullptr;
}

long StringlineStationingC::GetSegmentFromStation(StationingT& out, const ChainageC& chainage)
{
    const double c = chainage.GetChainage().GetDbl();
    // HasStationRange has to be evaluated first, because it loads the limits and gaps that the
    // other tests use. Chainages outside the range are turned away here without a search for a
    // window.
    if (!HasStationRange() || c < m_smallest.GetDbl() || c > m_largest.GetDbl() || IsInChainageGap(chainage)) {
        return STN_NONE;
    }
    const std::int32_t stored = ToStoredStation(c);
    const StationingT* found = FindInCache(chainage.GetScopeId(), stored);
    if (found == nullptr && LoadWindowAroundChainage(chainage)) {
        found = FindInCache(chainage.GetScopeId(), stored);
    }
    if (found == nullptr) {
        return STN_NONE;
    }
    out = *found;
    return STN_OK;
}

long StringlineStationingC::GetStationing(StationingT& out, unsigned short scopeId, unsigned long segment)
{
    const StationingT* found = FindSegmentInCache(scopeId, static_cast<std::uint32_t>(segment));
    if (found == nullptr && LoadWindowAroundSegment(static_cast<std::uint32_t>(segment), scopeId)) {
        found = FindSegmentInCache(scopeId, static_cast<std::uint32_t>(segment));
    }
    if (found == nullptr) {
        return STN_NONE;
    }
    out = *found;
    return STN_OK;
}

double StringlineStationingC::GetFirstStation()
{
    StationingT first{};
    // The result 0.0 also stands for a missing record, so it cannot be told apart from a line that
    // starts at station 0.
    return GetStationing(first, 0, 0) == STN_OK ? FromStoredStation(first.stationFrom) : 0.0;
}

bool StringlineStationingC::LoadWindowAroundSegment(std::uint32_t segment, std::uint16_t scopeId)
{
    m_cache.clear();
    ODM::DbDatabaseC* database = Database();
    // A window of 0 must stop here: in FillWindow the unsigned w / 2 - 1 would wrap round to a
    // huge count.
    if (m_window == 0 || database == nullptr) {
        return false;
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        RecordSearchC search(database, ODM::DbRoadStationingC::SC_PolylineSegment);
        ODM::DbRoadStationingIteratorC& iterator = search.iterator;
        ODM::DbRoadStationingC pattern = Pattern(database);
        pattern.SetSegmentNum(segment);
        bool found = false;
        // The scope is not part of this search, so the loop goes through the records of the same
        // segment until the scope fits.
        if (search.Find(pattern, ODM::CT_Equal)) {
            for (; iterator.Not_done(); iterator.Advance()) {
                const ODM::DbRoadStationingRefC element = iterator.GetElement();
                if (element->GetSegmentNum() != segment || !IsOwn(element)) {
                    break;
                }
                if (element->GetStationScopeId() == scopeId) {
                    found = true;
                    break;
                }
            }
        }
        if (found) {
            FillWindow(iterator);
        }
        transaction.Commit();
        return found;
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, false);
        m_cache.clear();
        return false;
    }
}

bool StringlineStationingC::LoadWindowAroundChainage(const ChainageC& chainage)
{
    m_cache.clear();
    ODM::DbDatabaseC* database = Database();
    if (m_window == 0 || database == nullptr) {
        return false;
    }
    const std::int32_t stored = ToStoredStation(chainage.GetChainage().GetDbl());
    const std::uint16_t scopeId = chainage.GetScopeId();
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        RecordSearchC search(database, ODM::DbRoadStationingC::SC_PolylineStation);
        ODM::DbRoadStationingIteratorC& iterator = search.iterator;
        ODM::DbRoadStationingC pattern = Pattern(database);
        pattern.SetStationScopeId(scopeId);
        pattern.SetStationFrom(stored);
        bool loaded = false;
        const auto ownInScope = [&](const ODM::DbRoadStationingRefC& record) {
            return IsOwn(record) && record->GetStationScopeId() == scopeId;
        };
        // Finds the record with the greatest start not above the chainage. With records 100 to 200
        // and 250 to 300, a search for 150 finds the first and succeeds; one for 220 finds it too,
        // but fails because it ends at 200.
        if (search.Find(pattern, ODM::CT_LessEqual)) {
            const ODM::DbRoadStationingRefC element = iterator.GetElement();
            const ODM::DbFeatureRefC polyline = element->GetPolyline();
            // The search can also land on a lower polyline or scope, when this scope has no record
            // starting at or before the chainage.
            const bool atOrAfter = !polyline.IsNull() && polyline->GetUniqueId() >= m_uniqueId &&
                                   element->GetStationScopeId() >= scopeId;
            if (atOrAfter) {
                loaded = element->GetStationTo() >= stored;
                FillWindow(iterator);
            } else {
                iterator.Advance();
                // The next record may be the first of this scope. It starts after the chainage, so
                // it fills the window for later queries while the result stays false.
                if (iterator.Not_done() && ownInScope(iterator.GetElement())) {
                    FillWindow(iterator);
                }
            }
        } else {
            // No record sorts at or before the pattern, so the walk restarts from the beginning;
            // as above, this can fill the window but not answer the query.
            iterator.Reset(false);
            if (iterator.Not_done() && ownInScope(iterator.GetElement())) {
                FillWindow(iterator);
            }
        }
        transaction.Commit();
        return loaded;
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, false);
        m_cache.clear();
        return false;
    }
}

// Reads up to m_window records around the one under the iterator, first onwards and then
// backwards, and replaces the cache with them. It needs a valid iterator position and a window of
// at least 1. Only a change of polyline or the end of the records stops it, so the window may span
// several scopes.
void StringlineStationingC::FillWindow(ODM::DbRoadStationingIteratorC& iterator)
{
    const unsigned w = m_window;
    std::deque<StationingT> window;
    window.push_back(fromRecord(iterator.GetElement()));
    unsigned appended = 1;
    while (appended < w) {
        iterator.Advance();
        if (!iterator.Not_done()) {
            // Running off the end, like stepping onto another polyline below, is undone so that
            // the iterator stands on the last appended record; the count of steps back relies on
            // that.
            iterator.Reset(true);
            break;
        }
        const ODM::DbRoadStationingRefC next = iterator.GetElement();
        if (!IsOwn(next)) {
            iterator.StepBack();
            break;
        }
        window.push_back(fromRecord(next));
        ++appended;
    }
    bool before = true;
    // As many steps back as records were appended lead to the one before the start: from record 8,
    // after appending 5 to 8, four steps reach record 4.
    for (unsigned i = 0; i < appended && before; ++i) {
        iterator.StepBack();
        before = iterator.Not_done();
    }
    if (before) {
        // With enough records ahead the start sits near the middle: a window of 5 takes 2 before
        // it, a window of 4 takes 1. Near the end of the polyline the free places go to earlier
        // records, so a window of 5 with only 2 appended takes 3.
        unsigned front = appended >= w / 2 + 1 ? w / 2 - (w % 2 == 0 ? 1 : 0) : w - appended;
        while (front > 0 && iterator.Not_done()) {
            const ODM::DbRoadStationingRefC record = iterator.GetElement();
            if (!IsOwn(record)) {
                break;
            }
            window.push_front(fromRecord(record));
            // Each record added in front of a full window pushes out the farthest one behind. The
            // start itself stays, since fewer than w records are added in front.
            if (window.size() > w) {
                window.pop_back();
            }
            --front;
            iterator.StepBack();
        }
    }
    m_cache.assign(window.begin(), window.end());
}

} // namespace WYM
