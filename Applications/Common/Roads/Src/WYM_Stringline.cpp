/*
 * Answers position questions on one string of a road layer: a point from a chainage, the foot of a
 * point, the cut with a curve, and the segment or radius at a distance. Plan and vertical
 * alignment are two segment lists, and a ListC steps a CursorT along either while keeping a
 * running start distance. The working cursors stay in DataC between calls, so a query starts near
 * the last result and moves the start of the next one. Heights come from the plan distance less
 * the X where the vertical alignment begins. Length, end segments and layer range are worked out
 * on demand and kept.
 */
#include "WYM_Stringline.h"

#include "WYM_Layer.h"
#include "WYM_SetoutData.h"
#include "WYM_SetoutValueIds.h"

#include "GMP_CircularArc.h"
#include "GMP_Line.h"
#include "GMP_MultipointCurve.h"
#include "GMP_Path.h"
#include "GMP_Numeric.h"
#include "GMP_Point3DCollection.h"
#include "GMP_Polyline3D.h"
#include "GMP_Result.h"
#include "GMP_Segment.h"
#include "GMP_TransitionCurve.h"

#include <cmath>
#include <numbers>
#include <tuple>
#include <vector>

namespace WYM {

namespace {

using GMP::CurveC;
using GMP::RefCountPtrC;
using GMP::SegmentC;

// Slack at both ends of a segment, so that a distance on a joint is not lost to rounding. With a
// segment from 0 to 100, a distance of 100.00003 still belongs to it, while 100.0001 does not.
constexpr double DISTANCE_TOLERANCE = 0.00005;

// A position on one list of segments (the plan segments or the vertical
// alignment's, whose lengths are their x extents).
struct CursorT {
    // Null means that the cursor stands nowhere yet. ListC::Start then places it on segment 0, and
    // queries that prefer the current segment fall back to a search of the string.
    RefCountPtrC<SegmentC> segment;
    std::int32_t index = 0;
    std::int32_t count = 0;
    // Sum of the lengths of the segments before this one. Forward and Back keep it in step with
    // index, so the two must not be changed separately.
    double start = -1;
    // Inside a multipoint curve: the chord last cut and where it starts.
    std::int32_t chord = -1;
    double chordStart = -1;

    // Clears count as well, so callers that go on with the same polyline save count first and put
    // it back.
    void Reset()
    {
        segment = nullptr;
        index = 0;
        count = 0;
        start = -1;
        chord = -1;
        chordStart = -1;
    }
};

// Cuts the chords of the multipoint curve under the cursor with `cut`,
// from the chord cut last outwards, alternately forward and back. The first
// hit is kept in the cursor; its distance along the string is returned.
bool cutChords(CursorT& c, const GMP::LineC& cut, GMP::Point3DCollectionC& points, double& distance)
{
    const auto& curve = static_cast<const GMP::MultipointCurveC&>(*c.segment);
    // The curve's own points lie between the segment's two end points, so both ends are added here
    // to make a full chain. Chord i runs from vertex i to vertex i + 1; with 3 inner points there
    // are 5 vertices and the last chord index is 3.
    std::vector<GMP::Point3DC> vertices{*c.segment->GetFromPoint()};
    for (std::uint32_t i = 0; i < curve.GetPointCount(); ++i) {
        GMP::Point3DC vertex;
        if (curve.GetPoint(i, vertex) == GMP::S_OK) {
            vertices.push_back(vertex);
        }
    }
    vertices.push_back(*c.segment->GetToPoint());
    const std::int32_t last = static_cast<std::int32_t>(vertices.size()) - 2;
    (void)points.Clear();
    const auto chordLength = [&](std::int32_t i) { return GMP::LineC(vertices[i], vertices[i + 1]).GetLength(); };
    // Tests one chord without extending it. On a hit it stores the chord and its start in the
    // cursor and adds just the first cut point; on a miss the cursor and the points stay as they
    // were. The distance is the sum of the segment's start, the chord's start within the segment
    // and the cut's distance along the chord.
    const auto tryChord = [&](std::int32_t i, double chordStart) {
        GMP::Point3DCollectionC hit;
        double e = 0;
        if (GMP::LineC(vertices[i], vertices[i + 1]).Intersect(cut, hit, CurveC::eExtNone, &e) != GMP::S_OK ||
            hit.GetPointCount() == 0) {
            return false;
        }
        c.chord = i;
        c.chordStart = chordStart;
        (void)points.AddPoint(*hit.GetPoint(0));
        distance = chordStart + c.start + e;
        return true;
    };
    std::int32_t start = c.chord;
    double startAt = c.chordStart;
    // No chord is remembered, or its index does not fit this curve, so the search begins at the
    // first chord.
    if (start < 0 || start > last) {
        start = 0;
        startAt = 0;
    }
    if (tryChord(start, startAt)) {
        return true;
    }
    // The two ends of the searched range move outwards in turn, each with its own running start.
    // With chords of 10, 20 and 30 and a start at chord 1 (start 10), chord 2 is tried next at 10
    // + 20 = 30, then chord 0 at 10 - 10 = 0.
    std::int32_t ahead = start, behind = start;
    double aheadAt = startAt, behindAt = startAt;
    while (ahead < last || behind > 0) {
        if (ahead < last) {
            aheadAt += chordLength(ahead);
            if (tryChord(++ahead, aheadAt)) {
                return true;
            }
        }
        if (behind > 0) {
            // Going back, the length to take off is that of the chord being entered, so behind is
            // lowered before its length is read. Going forward it is the length of the chord being
            // left.
            behindAt -= chordLength(--behind);
            if (tryChord(behind, behindAt)) {
                return true;
            }
        }
    }
    return false;
}

// A vertical segment is measured by its X extent, because X there is distance along the plan. A
// grade line from X 100 to X 160 counts as 60 whatever its rise, which keeps vertical cursors
// comparable with plan distances.
double lengthOf(const SegmentC& segment, bool vertical)
{
    if (!vertical) {
        return segment.GetLength();
    }
    return segment.GetToPoint()->GetX() - segment.GetFromPoint()->GetX();
}

// Stateless walker over one segment list; the position is held in the CursorT passed in. It keeps
// a bare pointer to the list, so it is made afresh for each query and must not outlive the
// polyline. A null list counts as empty.
class ListC {
public:
    ListC(const GMP::Polyline2DC* list, bool vertical) : m_list(list), m_vertical(vertical) {}

    std::uint32_t Count() const { return m_list != nullptr ? m_list->GetSegmentCount() : 0; }
    long Fetch(std::uint32_t index, RefCountPtrC<SegmentC>& out) const
    {
        if (m_list == nullptr || m_list->GetSegment(index, out) != GMP::S_OK || !out) {
            return SL_GEOMETRY_FAILED;
        }
        return SL_OK;
    }
    double Length(const SegmentC& segment) const { return lengthOf(segment, m_vertical); }

    // Puts the cursor on segment 0 and reads the count again. With keep set, a cursor that already
    // has a segment is left where it is, which is how a search carries on from the last position.
    long Start(CursorT& c, bool keep) const
    {
        if (keep && c.segment) {
            return SL_OK;
        }
        if (Count() == 0) {
            return SL_NO_SEGMENTS;
        }
        c.start = 0;
        c.index = 0;
        c.count = static_cast<std::int32_t>(Count());
        return Fetch(0, c.segment);
    }
    // The next segment is fetched before the cursor is touched, so on failure the cursor still
    // describes a valid position. Its start grows by the length of the segment being left, which
    // is why that is added before the segment is replaced.
    long Forward(CursorT& c) const
    {
        if (c.index + 1 >= c.count) {
            return SL_NO_SEGMENT_AFTER;
        }
        RefCountPtrC<SegmentC> next;
        if (Fetch(static_cast<std::uint32_t>(c.index + 1), next) != SL_OK) {
            return SL_GEOMETRY_FAILED;
        }
        c.start += Length(*c.segment);
        ++c.index;
        c.segment = next;
        return SL_OK;
    }
    // Mirror of Forward: here the length of the segment being entered is subtracted, so the
    // segment is replaced first and start is corrected afterwards.
    long Back(CursorT& c) const
    {
        if (c.index == 0) {
            return SL_NO_SEGMENT_BEFORE;
        }
        RefCountPtrC<SegmentC> previous;
        if (Fetch(static_cast<std::uint32_t>(c.index - 1), previous) != SL_OK) {
            return SL_GEOMETRY_FAILED;
        }
        --c.index;
        c.segment = previous;
        c.start -= Length(*c.segment);
        return SL_OK;
    }
    // Steps one segment at a time to the zero-based index n, since start can be kept right only by
    // passing over each length in between. The cursor must already hold a segment.
    long MoveTo(CursorT& c, std::int32_t n) const
    {
        if (c.count <= n) {
            return SL_NO_SEGMENT_AFTER;
        }
        while (c.index != n) {
            const long code = c.index < n ? Forward(c) : Back(c);
            if (code != SL_OK) {
                return code;
            }
        }
        return SL_OK;
    }
    bool Holds(const CursorT& c, double d) const
    {
        const double along = d - c.start;
        return along >= -DISTANCE_TOLERANCE && along <= Length(*c.segment) + DISTANCE_TOLERANCE;
    }
    // Walks from the current segment to one that holds d. With lengths 100 and 50 and d = 120,
    // segment 0 does not hold it; Forward sets start to 100 and 20 lies within 50. On a joint the
    // current segment is kept if it holds d within tolerance, so the answer there can depend on
    // the cursor. When d lies beyond the list, the cursor stops on the end segment and the code of
    // the failed step is returned.
    long MoveToDistance(CursorT& c, double d, bool allowBefore) const
    {
        if (!allowBefore && d < -DISTANCE_TOLERANCE) {
            return SL_BEFORE_START;
        }
        long code = Start(c, true);
        if (code != SL_OK) {
            return code;
        }
        // The direction is fixed once, before the loop. Each step goes the same way, so the walk
        // ends at the latest at an end of the list and cannot swing between two segments.
        const bool forward = d > c.start;
        while (!Holds(c, d)) {
            code = forward ? Forward(c) : Back(c);
            if (code != SL_OK) {
                return code;
            }
        }
        return SL_OK;
    }

private:
    const GMP::Polyline2DC* m_list;
    bool m_vertical;
};

} // namespace

struct StringlineC::DataC {
    RefCountPtrC<GMP::Polyline3DC> polyline;
    StringlineStationingC stationing;
    // hz and vt are the working cursors that queries move. The other four mark the first and last
    // segments of each list once GetStartAndEndSegments has filled them; an extended projection
    // copies one of them into hz.
    CursorT hz, vt, firstHz, lastHz, firstVt, lastVt;
    ChainageC startStation, endStation;
    // X values of the two ends of the vertical alignment. The start is the zero point for the vt
    // cursor, so it is subtracted from a plan distance before any vertical lookup.
    DoubleC verticalStart, verticalEnd;
    StringC name;
    unsigned long uniqueId = 0;
    bool useLayerStationing = true;
    DoubleC cutOffset, cutHeight, cutOffsetShift, cutHeightShift;
    bool inSurface = true;
    // Not owned: the destructor does not release it, so the layer must stay alive while it is set
    // here. It may be null, and the methods that need it test for that.
    LayerC* layer = nullptr;
    unsigned long sequenceNumber = 0;
    // Invalid until GetLength first asks the polyline for it.
    DoubleC length;
    // Both valid means that SetupStationing has done its work; InitLayerStatoning clears them to
    // have it done again.
    ChainageC layerStart, layerEnd;
    // Chainage ranges between consecutive paths of the polyline, stored in path order.
    // GetApxDistance relies on rising chainages when it stops at the first gap beyond its
    // position.
    std::vector<ChainageGapT> layerGaps;

    // The 3D polyline itself serves as the plan list, while the vertical list is a separate 2D
    // polyline that it hands out. Without a polyline both lists are empty.
    ListC Horizontal() const { return ListC(polyline.Get(), false); }
    ListC Vertical() const { return ListC(polyline ? polyline->GetVerticalAlignment() : nullptr, true); }
};

StringlineC::StringlineC() : m_data(std::make_unique<DataC>()) {}
StringlineC::~StringlineC() = default;

void StringlineC::SetPolyline(const RefCountPtrC<GMP::Polyline3DC>& polyline)
{
    m_data->polyline = polyline;
    m_data->hz.Reset();
    m_data->hz.count = static_cast<std::int32_t>(m_data->Horizontal().Count());
    m_data->vt.Reset();
    m_data->vt.count = static_cast<std::int32_t>(m_data->Vertical().Count());
}

RefCountPtrC<GMP::Polyline3DC> StringlineC::GetPolyline() const { return m_data->polyline; }
void StringlineC::SetStringlineName(const StringC& name) { m_data->name = name; }
const StringC& StringlineC::GetStringlineName() const { return m_data->name; }

void StringlineC::SetUniqueId(unsigned long uniqueId)
{
    m_data->uniqueId = uniqueId;
    // The stationing gets the same id because ComputePointAlongCurve compares the two to decide
    // whether the first station has to be subtracted.
    m_data->stationing.SetUniqueId(uniqueId);
}

unsigned long StringlineC::GetUniqueId() const { return m_data->uniqueId; }
void StringlineC::SetSequenceNumber(unsigned long number) { m_data->sequenceNumber = number; }
unsigned long StringlineC::GetSequenceNumber() const { return m_data->sequenceNumber; }
void StringlineC::SetInLayerSurface(bool in) { m_data->inSurface = in; }
bool StringlineC::GetInLayerSurface() const { return m_data->inSurface; }
void StringlineC::SetLayer(LayerC* layer) { m_data->layer = layer; }
LayerC* StringlineC::GetLayer() const { return m_data->layer; }
void StringlineC::SetUseLayerStationing(bool use) { m_data->useLayerStationing = use; }
bool StringlineC::IsLayerStationingUsed() const { return m_data->useLayerStationing; }
void StringlineC::SetDatabase(ODM::DbDatabaseC* database) { m_data->stationing.SetDatabase(database); }
void StringlineC::SetCutOff(const DoubleC& value) { m_data->cutOffset = value; }
DoubleC& StringlineC::GetCutOff() { return m_data->cutOffset; }
void StringlineC::SetCutHgt(const DoubleC& value) { m_data->cutHeight = value; }
DoubleC& StringlineC::GetCutHgt() { return m_data->cutHeight; }
void StringlineC::SetCutOffShf(const DoubleC& value) { m_data->cutOffsetShift = value; }
DoubleC& StringlineC::GetCutOffShf() { return m_data->cutOffsetShift; }
void StringlineC::SetCutHgtShf(const DoubleC& value) { m_data->cutHeightShift = value; }
DoubleC& StringlineC::GetCutHgtShf() { return m_data->cutHeightShift; }
StringlineStationingC& StringlineC::GetStationing() { return m_data->stationing; }

// Forgets the current plan and vertical segments, so that the next projection searches the whole
// string instead of trying the neighbours of the last hit. The counts are kept, as they belong to
// the polyline and not to the position.
void StringlineC::InitSegment()
{
    const std::int32_t hzCount = m_data->hz.count;
    const std::int32_t vtCount = m_data->vt.count;
    m_data->hz.Reset();
    m_data->hz.count = hzCount;
    m_data->vt.Reset();
    m_data->vt.count = vtCount;
}

void StringlineC::InitLayerStatoning()
{
    m_data->layerStart.Init();
    m_data->layerEnd.Init();
    m_data->layerGaps.clear();
}

GMP::RefCountPtrC<GMP::SegmentC> StringlineC::GetSegmentPtr() const { return m_data->hz.segment; }
double StringlineC::GetDistanceToSegment() const { return m_data->hz.start; }

DoubleC StringlineC::GetLength()
{
    if (!m_data->length.IsValid() && m_data->polyline) {
        m_data->length = m_data->polyline->GetLength();
    }
    return m_data->length;
}

bool StringlineC::Has3DGeometry() const
{
    RefCountPtrC<SegmentC> first;
    return m_data->polyline && m_data->Horizontal().Fetch(0, first) == SL_OK &&
           m_data->Vertical().Fetch(0, first) == SL_OK;
}

// Moves the shared plan cursor to the zero-based segment number, from where GetSegmentPtr and
// GetDistanceToSegment can read it. On an error the cursor may stand on another segment.
long StringlineC::GetHzSegment(unsigned long number)
{
    const ListC list = m_data->Horizontal();
    const long code = list.Start(m_data->hz, true);
    return code != SL_OK ? code : list.MoveTo(m_data->hz, static_cast<std::int32_t>(number));
}

// Places the end cursors by walking each list from its start, so that the last cursor also gets
// its right start distance. An empty list is skipped without an error, so a string without a
// vertical alignment still succeeds; callers must check the segments they need.
long StringlineC::GetStartAndEndSegments()
{
    DataC& d = *m_data;
    if (d.firstHz.segment && d.lastHz.segment && d.firstVt.segment && d.lastVt.segment) {
        return SL_OK;
    }
    for (auto [list, first, last] : {std::tuple{d.Horizontal(), &d.firstHz, &d.lastHz},
                                     std::tuple{d.Vertical(), &d.firstVt, &d.lastVt}}) {
        const std::int32_t n = static_cast<std::int32_t>(list.Count());
        if (n == 0) {
            continue;
        }
        if (list.Start(*first, false) != SL_OK || list.Start(*last, false) != SL_OK ||
            list.MoveTo(*last, n - 1) != SL_OK) {
            return SL_GEOMETRY_FAILED;
        }
    }
    return SL_OK;
}

DoubleC StringlineC::GetStartVerticalAlignmentOffset()
{
    if (!m_data->verticalStart.IsValid() && m_data->polyline) {
        const GMP::Polyline2DC* vertical = m_data->polyline->GetVerticalAlignment();
        const GMP::Point3DC* first = vertical != nullptr ? vertical->GetFromPoint() : nullptr;
        if (first != nullptr && !first->IsEmpty()) {
            m_data->verticalStart = first->GetX();
        }
    }
    return m_data->verticalStart;
}

ChainageC StringlineC::GetStartStation()
{
    // The range query is called here for its side effect of filling startStation and endStation,
    // which is why null is passed for its results.
    if (!m_data->startStation.IsChainageValid()) {
        (void)GetMaxAndMinStations(nullptr, nullptr, nullptr, nullptr);
    }
    return m_data->startStation;
}

ChainageC StringlineC::GetEndStation()
{
    if (!m_data->endStation.IsChainageValid()) {
        (void)GetMaxAndMinStations(nullptr, nullptr, nullptr, nullptr);
    }
    return m_data->endStation;
}

// Besides the values handed back, this refreshes the stored start and end stations and the X range
// of the vertical alignment. Each output pointer may be null. The return value tells whether the
// stationing knew a range.
bool StringlineC::GetMaxAndMinStations(DoubleC* start, DoubleC* end, DoubleC* smallest, DoubleC* largest)
{
    DoubleC s, e, lo, hi;
    const bool known = m_data->stationing.GetStationRange(&s, &e, &lo, &hi);
    m_data->startStation.SetChainage(s);
    m_data->endStation.SetChainage(e);
    if (m_data->polyline) {
        const GMP::Polyline2DC* vertical = m_data->polyline->GetVerticalAlignment();
        if (vertical != nullptr && vertical->GetFromPoint() != nullptr && !vertical->GetFromPoint()->IsEmpty()) {
            m_data->verticalStart = vertical->GetFromPoint()->GetX();
            m_data->verticalEnd = vertical->GetToPoint()->GetX();
        }
    }
    if (start != nullptr) {
        *start = s;
    }
    if (end != nullptr) {
        *end = e;
    }
    if (smallest != nullptr) {
        *smallest = lo;
    }
    if (largest != nullptr) {
        *largest = hi;
    }
    return known;
}

long StringlineC::GetSegmentFromStation(StationingT& out, const ChainageC& chainage)
{
    return m_data->stationing.GetSegmentFromStation(out, chainage);
}

// With layer stationing the layer first fills in the distance inside the caller's chainage, so the
// argument is changed. Otherwise the distance it already carries is returned.
DoubleC StringlineC::GetDistance(ChainageC& chainage)
{
    if (m_data->useLayerStationing && m_data->layer != nullptr) {
        (void)m_data->layer->GetDistance(chainage, nullptr);
    }
    return chainage.GetDistance();
}

// Turns the chainage into a distance, then takes X and Y from the plan and the height from the
// vertical alignment. A missing height does not fail the call as long as the plan gave a point;
// with heightOnly the plan is left out and the height alone decides.
long StringlineC::ComputePointAlongCurve(ChainageC& chainage, const DoubleC& offset, Pt3DC& point,
                                         CurveC::SegmentExtension extension, bool heightOnly, double* distance)
{
    point.Init();
    double d = 0;
    if (m_data->useLayerStationing) {
        if (m_data->layer == nullptr || !m_data->layer->GetDistance(chainage, nullptr)) {
            return SL_OUTSIDE_STATIONING;
        }
        d = chainage.GetDistance().GetDbl();
    } else {
        d = chainage.GetChainage().GetDbl();
        // Own chainages may begin at a value other than zero. If the stationing carries this
        // string's non-zero id, its first station is taken off: with a first station of 1000,
        // chainage 1025 becomes distance 25.
        if (m_data->stationing.GetUniqueId() == m_data->uniqueId && m_data->uniqueId != 0) {
            d -= m_data->stationing.GetFirstStation();
        }
        if (distance != nullptr) {
            *distance = d;
        }
    }
    if (!heightOnly) {
        const ListC list = m_data->Horizontal();
        const long code = list.MoveToDistance(m_data->hz, d, false);
        if (code != SL_OK) {
            return code;
        }
        double along = d - m_data->hz.start;
        if (!m_data->useLayerStationing && m_data->hz.segment->GetGeometryType() == GMP::GeometryBaseC::eMultipointCurve) {
            along -= 0.000001;
        }
        GMP::Point3DC plan;
        if (m_data->hz.segment->ComputePointAlongCurve(along, offset.GetDbl(), plan, CurveC::eProjAlongCurve,
                                                        extension) != GMP::S_OK) {
            return SL_GEOMETRY_FAILED;
        }
        point.SetX(plan.GetX());
        point.SetY(plan.GetY());
        if (m_data->useLayerStationing && distance != nullptr) {
            *distance = d;
        }
    }
    DoubleC height;
    if (ComputePointAlongVerticalCurve(DoubleC(d, true), DoubleC(0.0, true), height, CurveC::eExtNone) == SL_OK) {
        point.SetH(height);
    }
    return point.IsEmpty() ? SL_POINT_FAILED : SL_OK;
}

// Finds the height at a plan distance by moving the vt cursor, which stays on that segment for
// later calls. If the alignment begins at X 50, a distance of 80 is looked up at 30. The curve is
// evaluated along X, in line with the X extents used as lengths, and Y of the result is the
// height.
long StringlineC::ComputePointAlongVerticalCurve(const DoubleC& distance, const DoubleC& offset, DoubleC& height,
                                                 CurveC::SegmentExtension extension)
{
    const double x = distance.GetDbl() - GetStartVerticalAlignmentOffset().GetDbl();
    const ListC list = m_data->Vertical();
    const long code = list.MoveToDistance(m_data->vt, x, true);
    if (code != SL_OK) {
        return code;
    }
    GMP::Point3DC point;
    if (m_data->vt.segment->ComputePointAlongCurve(x - m_data->vt.start, offset.GetDbl(), point, CurveC::eProjAlongX,
                                                    extension) != GMP::S_OK) {
        return SL_GEOMETRY_FAILED;
    }
    height = DoubleC(point.GetY(), true);
    return SL_OK;
}

namespace {

// A plan projection onto one segment, without extension unless asked.
struct ProjectionT {
    bool ok = false;
    GMP::Point3DC foot;
    double along = 0, offset = 0, direction = 0;
};

ProjectionT projectOnto(const SegmentC& segment, const GMP::Point3DC& point, CurveC::SegmentExtension extension)
{
    ProjectionT p;
    p.ok = segment.ProjectPointToCurve(point, CurveC::eProjAlongCurve, p.foot, extension, &p.along, &p.offset,
                                       &p.direction) == GMP::S_OK;
    return p;
}

} // namespace

// Tries the current segment, then the next, the previous, and last the whole string, so following
// a moving point is cheap. A foot within maxOffset on a nearby segment is taken even if another
// part of the string is closer; skipCurrentSegment forces the full search. With extend set, just
// the first and last segments are projected on, lengthened at both ends.
long StringlineC::ProjectPointToCurve(const Pt3DC& point, Pt3DC& projected, const DoubleC& maxOffset,
                                      ChainageC* chainage, DoubleC* offset, DoubleC* direction, DoubleC* grade,
                                      bool extend, bool skipCurrentSegment)
{
    projected.Init();
    DataC& d = *m_data;
    const ListC list = d.Horizontal();
    bool found = false, outside = false;
    double distance = 0, foundOffset = 0, foundDirection = 0;
    GMP::Point3DC foot;
    const auto accept = [&](const ProjectionT& p, double segmentStart) {
        if (!p.ok) {
            return false;
        }
        // Distance and offset are recorded before the offset limit is tested, because
        // SL_OUTSIDE_CORRIDOR still reports them to the caller.
        distance = p.along + segmentStart;
        foundOffset = p.offset;
        foundDirection = p.direction;
        if (std::fabs(p.offset) > maxOffset.GetDbl()) {
            outside = true;
            return false;
        }
        foot = p.foot;
        return true;
    };
    if (extend) {
        if (GetStartAndEndSegments() != SL_OK || !d.firstHz.segment || !d.lastHz.segment) {
            return SL_GEOMETRY_FAILED;
        }
        const ProjectionT first = projectOnto(*d.firstHz.segment, point, CurveC::eExtCurveBoth);
        const ProjectionT last = projectOnto(*d.lastHz.segment, point, CurveC::eExtCurveBoth);
        const bool useFirst = first.ok && (!last.ok || std::fabs(first.along) < std::fabs(last.along));
        const CursorT& chosen = useFirst ? d.firstHz : d.lastHz;
        found = accept(useFirst ? first : last, chosen.start);
        if (found) {
            d.hz = chosen;
        }
    } else {
        if (d.hz.segment && !skipCurrentSegment) {
            found = accept(projectOnto(*d.hz.segment, point, CurveC::eExtNone), d.hz.start);
            if (!found) {
                // Both neighbours are tried from the same starting place, so the cursor is put
                // back before stepping the other way, and again if neither has an acceptable foot.
                CursorT saved = d.hz;
                if (list.Forward(d.hz) == SL_OK) {
                    found = accept(projectOnto(*d.hz.segment, point, CurveC::eExtNone), d.hz.start);
                }
                if (!found) {
                    d.hz = saved;
                    if (list.Back(d.hz) == SL_OK) {
                        found = accept(projectOnto(*d.hz.segment, point, CurveC::eExtNone), d.hz.start);
                    }
                    if (!found) {
                        d.hz = saved;
                    }
                }
            }
        }
        if (!found) {
            GMP::Point3DC best;
            double bestDistance = 0, bestOffset = 0, bestDirection = 0;
            short candidates = 0;
            const long code = BestProjToPoly(point, best, bestDistance, bestOffset, bestDirection, candidates);
            // SL_CORNER is a full result too: the nearest place is a joint between two segments,
            // and distance, offset and direction are filled in.
            if (code != SL_OK && code != SL_CORNER) {
                const std::int32_t count = d.hz.count;
                d.hz.Reset();
                d.hz.count = count;
            } else {
                // Places the cursor for the next query. A distance right at a boundary can miss
                // through rounding, so it is tried again a tolerance further on and a tolerance
                // back. The values reported come from the search itself and do not depend on where
                // the cursor ends.
                long moved = list.MoveToDistance(d.hz, bestDistance, false);
                if (moved != SL_OK) {
                    moved = list.MoveToDistance(d.hz, bestDistance + DISTANCE_TOLERANCE, false);
                }
                if (moved != SL_OK) {
                    moved = list.MoveToDistance(d.hz, bestDistance - DISTANCE_TOLERANCE, false);
                }
                distance = bestDistance;
                foundOffset = bestOffset;
                foundDirection = bestDirection;
                if (std::fabs(bestOffset) > maxOffset.GetDbl()) {
                    outside = true;
                } else {
                    foot = best;
                    found = true;
                }
            }
        }
    }
    if (found) {
        projected = Pt3DC(foot.GetX(), foot.GetY(), nullptr);
        if (chainage != nullptr) {
            chainage->SetDistance(distance);
        }
        if (offset != nullptr) {
            *offset = DoubleC(foundOffset, true);
        }
        if (direction != nullptr) {
            *direction = DoubleC(foundDirection, true);
        }
        DoubleC height;
        // This call also moves d.vt, which the grade below uses. If the distance lies past the
        // vertical alignment, the cursor stays on the end segment and the grade is taken from its
        // extension, while the height stays unset.
        if (ComputePointAlongVerticalCurve(DoubleC(distance, true), DoubleC(0.0, true), height, CurveC::eExtNone) ==
            SL_OK) {
            projected.SetH(height);
        }
        if (grade != nullptr && d.vt.segment) {
            // Grade is the height difference over a short step centred on the foot. The two
            // samples are 0.0001 apart, hence the factor 10000: a rise of 0.000002 between them
            // gives 0.02. Extension is allowed so that a sample may fall just outside the segment.
            const double x = distance - GetStartVerticalAlignmentOffset().GetDbl() - d.vt.start;
            GMP::Point3DC p1, p2;
            if (d.vt.segment->ComputePointAlongCurve(x - 0.00005, 0, p1, CurveC::eProjAlongX, CurveC::eExtCurveBoth) ==
                    GMP::S_OK &&
                d.vt.segment->ComputePointAlongCurve(x + 0.00005, 0, p2, CurveC::eProjAlongX, CurveC::eExtCurveBoth) ==
                    GMP::S_OK) {
                *grade = DoubleC((p2.GetY() - p1.GetY()) * 10000, true);
            }
        }
        return SL_OK;
    }
    if (outside) {
        if (chainage != nullptr) {
            chainage->SetDistance(distance);
        }
        if (offset != nullptr) {
            *offset = DoubleC(foundOffset, true);
        }
        // Too far from the string: chainage and offset show by how much, but there is no accepted
        // foot, so the direction is emptied and projected stays as initialised.
        if (direction != nullptr) {
            direction->Init();
        }
        return SL_OUTSIDE_CORRIDOR;
    }
    if (chainage != nullptr) {
        // No foot at all, so each result that was asked for is made invalid rather than left with
        // a value from an earlier call.
        chainage->GetDistance().SetValid(false);
    }
    if (offset != nullptr) {
        offset->Init();
    }
    if (direction != nullptr) {
        direction->Init();
    }
    return SL_NO_PROJECTION;
}

// Gives offset and direction for a point whose nearest place is the joint at the start of this
// segment, where no perpendicular foot exists. The incoming offset supplies just the sign: -3 with
// the corner 5 away becomes -5. The direction is the bearing between the two turned by a quarter
// circle, to the side given by that sign.
void StringlineC::IndefinitePointCalcs(const RefCountPtrC<SegmentC>& segment, const GMP::Point3DC& point,
                                       double& offset, double& direction) const
{
    const GMP::Point3DC* corner = segment->GetFromPoint();
    double bearing = 0, distance = 0;
    (void)WYM_RectToPolar(point.GetX(), point.GetY(), corner->GetX(), corner->GetY(), &bearing, &distance);
    const bool left = offset < 0;
    offset = left ? -distance : distance;
    direction = left ? bearing - std::numbers::pi / 2 : bearing + std::numbers::pi / 2;
}

// Projects the point on each segment in turn and keeps the smallest absolute offset; on a tie the
// earlier one stays. It sums the lengths itself and leaves the cursors alone. With no candidates
// the result arguments other than the count are not written.
long StringlineC::BestProjToPoly(const GMP::Point3DC& point, GMP::Point3DC& projected, double& distance,
                                 double& offset, double& direction, short& candidates)
{
    const ListC list = m_data->Horizontal();
    candidates = 0;
    double bestOffset = 1e10, bestDistance = 1e10, bestDirection = 0;
    GMP::Point3DC best;
    bool cornerBest = false;
    double s = 0;
    double previousLength = 0, previousAlong = 0;
    bool previousOk = false;
    long lastCode = SL_NO_PROJECTION;
    const std::uint32_t n = list.Count();
    for (std::uint32_t i = 0; i < n; ++i) {
        RefCountPtrC<SegmentC> segment;
        if (list.Fetch(i, segment) != SL_OK) {
            return SL_GEOMETRY_FAILED;
        }
        if (i > 0) {
            s += previousLength;
        }
        // The along-distance without extension tells where the foot lies
        // relative to the segment; the projection counts only within it.
        const ProjectionT free = projectOnto(*segment, point, CurveC::eExtCurveBoth);
        const ProjectionT within = projectOnto(*segment, point, CurveC::eExtNone);
        lastCode = within.ok ? SL_OK : SL_NO_PROJECTION;
        bool cornerReplaced = false;
        // The point lies in the wedge outside a bend: its foot falls beyond the end of the
        // previous segment and before the start of this one. With a previous length of 100,
        // along-distances of 103 and then -2 give that case. Neither segment has a foot inside, so
        // the joint itself, at distance s, becomes the candidate.
        if (i > 0 && free.ok && free.along < 0 && previousOk && previousAlong > previousLength) {
            ++candidates;
            double cornerOffset = free.offset, cornerDirection = 0;
            IndefinitePointCalcs(segment, point, cornerOffset, cornerDirection);
            if (std::fabs(bestOffset) > std::fabs(cornerOffset)) {
                bestOffset = cornerOffset;
                bestDistance = s;
                bestDirection = cornerDirection;
                best = *segment->GetFromPoint();
                cornerBest = true;
                cornerReplaced = true;
            }
        }
        // If the corner has just become the best, the projection on this same segment is not
        // weighed against it.
        if (within.ok && !cornerReplaced) {
            ++candidates;
            if (std::fabs(bestOffset) > std::fabs(within.offset)) {
                bestOffset = within.offset;
                bestDistance = within.along + s;
                bestDirection = within.direction;
                best = within.foot;
                cornerBest = false;
            }
        }
        // Kept for the corner test of the next segment, which needs to know whether the foot ran
        // past the end of this one.
        previousOk = free.ok;
        previousAlong = free.along;
        previousLength = list.Length(*segment);
    }
    if (candidates == 0) {
        return lastCode;
    }
    distance = bestDistance;
    offset = bestOffset;
    direction = bestDirection;
    projected = best;
    return cornerBest ? SL_CORNER : SL_OK;
}

// Looks for a cut on the current segment and its two neighbours first. After that it searches from
// the start of the string, or outwards from approxDistance when one is given. The cursor is left
// on the segment that was cut, or on none if the result is SL_NOT_CUT.
long StringlineC::Intersect(const CurveC& curve, GMP::Point3DCollectionC& points, CurveC::SegmentExtension extension,
                            const DoubleC* approxDistance, double* segmentDistance, DoubleC* distance)
{
    DataC& d = *m_data;
    const ListC list = d.Horizontal();
    // -1 marks the distance as not yet known. cutChords supplies it directly; for the other cuts
    // the test at the end sees the mark and works it out by projection.
    if (distance != nullptr) {
        *distance = DoubleC(-1.0, true);
    }
    // Clears the points on each try, so that after a hit they hold the cuts of that one segment
    // and nothing from those tried before.
    const auto hits = [&](const CursorT& c) {
        (void)points.Clear();
        return c.segment && c.segment->Intersect(curve, points, extension, segmentDistance) == GMP::S_OK &&
               points.GetPointCount() > 0;
    };
    bool found = false;
    if (d.hz.segment) {
        if (d.hz.segment->GetGeometryType() == GMP::GeometryBaseC::eMultipointCurve &&
            curve.GetFromPoint() != nullptr && curve.GetToPoint() != nullptr) {
            double along = -1;
            found = cutChords(d.hz, GMP::LineC(*curve.GetFromPoint(), *curve.GetToPoint()), points, along);
            if (found && distance != nullptr) {
                *distance = DoubleC(along, true);
            }
        } else {
            found = hits(d.hz);
        }
        if (!found || d.hz.segment->GetGeometryType() != GMP::GeometryBaseC::eMultipointCurve) {
            // A chord index and its start mean nothing on another segment, so they are dropped
            // before the cursor moves on. The next chord search then begins at chord 0.
            d.hz.chord = -1;
            d.hz.chordStart = 0;
        }
        if (!found) {
            const CursorT saved = d.hz;
            found = list.Forward(d.hz) == SL_OK && hits(d.hz);
            if (!found) {
                d.hz = saved;
                found = list.Back(d.hz) == SL_OK && hits(d.hz);
                if (!found) {
                    d.hz = saved;
                }
            }
        }
    }
    // Leaves no current segment after a failed search, so the next call does not begin from a
    // place that has nothing to do with the curve.
    const auto resetCursor = [&] {
        const std::int32_t count = d.hz.count;
        d.hz.Reset();
        d.hz.count = count;
    };
    if (!found && approxDistance == nullptr) {
        if (list.Start(d.hz, false) == SL_OK) {
            do {
                found = hits(d.hz);
            } while (!found && list.Forward(d.hz) == SL_OK);
        }
        if (!found) {
            resetCursor();
            return SL_NOT_CUT;
        }
    } else if (!found) {
        double hint = approxDistance->GetDbl();
        const double length = GetLength().GetDbl();
        // An estimate past the end is pulled back just inside, since MoveToDistance would find no
        // segment there: with a length of 250, a hint of 260 becomes 249.9999.
        if (hint > length) {
            hint = length - 0.0001;
        }
        if (list.MoveToDistance(d.hz, hint, false) != SL_OK) {
            resetCursor();
            return SL_NOT_CUT;
        }
        found = hits(d.hz);
        // Two copies of the cursor walk away from the hint, one segment ahead and one behind in
        // turn, so a cut near the estimate is found before a distant one. A side closes when it
        // has no further segment, and the search ends when both are closed.
        CursorT ahead = d.hz, behind = d.hz;
        bool aheadOpen = true, behindOpen = true;
        while (!found && (aheadOpen || behindOpen)) {
            if (aheadOpen) {
                aheadOpen = list.Forward(ahead) == SL_OK;
                if (aheadOpen && hits(ahead)) {
                    d.hz = ahead;
                    found = true;
                    break;
                }
            }
            if (behindOpen) {
                behindOpen = list.Back(behind) == SL_OK;
                if (behindOpen && hits(behind)) {
                    d.hz = behind;
                    found = true;
                }
            }
        }
        if (!found) {
            resetCursor();
            return SL_NOT_CUT;
        }
    }
    // The test is for less than -0.9 rather than equality with -1, which avoids an exact
    // comparison of doubles. The first cut point is projected back on the segment to get its
    // distance along the string.
    if (distance != nullptr && distance->GetDbl() < -0.9) {
        const ProjectionT p = projectOnto(*d.hz.segment, *points.GetPoint(0), CurveC::eExtNone);
        if (!p.ok) {
            return SL_GEOMETRY_FAILED;
        }
        *distance = DoubleC(p.along + d.hz.start, true);
    }
    return SL_OK;
}

namespace {

// The segment at a distance of a polyline and where it starts.
bool segmentAt(const GMP::Polyline2DC* list, double distance, RefCountPtrC<SegmentC>& segment, double& start)
{
    std::uint32_t index = 0;
    return list != nullptr && list->GetSegmentAtDistance(distance, segment, index, start) == GMP::S_OK && segment;
}

} // namespace

// Describes the plan and vertical segments at the chainage, which must already carry its distance.
// Info stays as initialised when the chainage is invalid, the layer is missing or no plan segment
// is found. The segment ends are turned into chainages by the layer.
void StringlineC::GetInformation(ChainageC& chainage, StringlineInfoC& info)
{
    info.Init();
    if (!chainage.IsValid() || m_data->layer == nullptr) {
        return;
    }
    RefCountPtrC<SegmentC> segment;
    double s = 0;
    const double d = chainage.GetDistance().GetDbl();
    if (!segmentAt(m_data->polyline.Get(), d, segment, s)) {
        return;
    }
    LayerC& layer = *m_data->layer;
    info.startEasting = segment->GetFromPoint()->GetX();
    info.startNorthing = segment->GetFromPoint()->GetY();
    info.endEasting = segment->GetToPoint()->GetX();
    info.endNorthing = segment->GetToPoint()->GetY();
    (void)layer.GetChainage(info.startChainage, s);
    (void)layer.GetChainage(info.endChainage, s + segment->GetLength());
    switch (segment->GetGeometryType()) {
    case GMP::GeometryBaseC::eLine: {
        const double direction = static_cast<const GMP::LineC&>(*segment).GetDirection();
        info.startDirection = direction;
        info.endDirection = direction;
        break;
    }
    case GMP::GeometryBaseC::eCircularArc: {
        const auto& arc = static_cast<const GMP::CircularArcC&>(*segment);
        info.startRadius = arc.GetRadius();
        info.endRadius = arc.GetRadius();
        info.startDirection = arc.GetFromDir();
        info.endDirection = arc.GetToDir();
        break;
    }
    case GMP::GeometryBaseC::eClothoid:
    case GMP::GeometryBaseC::eParabola3: {
        const auto& spiral = static_cast<const GMP::TransitionCurveC&>(*segment);
        info.startRadius = spiral.GetFromRadius();
        info.endRadius = spiral.GetToRadius();
        info.startDirection = spiral.GetFromDir();
        info.endDirection = spiral.GetToDir();
        break;
    }
    case GMP::GeometryBaseC::eMultipointCurve: {
        const auto& curve = static_cast<const GMP::MultipointCurveC&>(*segment);
        double direction = 0;
        if (curve.GetDirection(0, direction) == GMP::S_OK) {
            info.startDirection = direction;
        }
        if (curve.GetDirection(curve.GetLength(), direction) == GMP::S_OK) {
            info.endDirection = direction;
        }
        break;
    }
    default: break;
    }
    const double verticalStart = GetStartVerticalAlignmentOffset().GetDbl();
    // A local cursor is used, so this query does not disturb the working position in vt. Its start
    // is counted from the beginning of the alignment, so verticalStart is added back before asking
    // the layer for a chainage.
    CursorT vertical;
    if (m_data->Vertical().MoveToDistance(vertical, d - verticalStart, true) == SL_OK) {
        (void)layer.GetChainage(info.verticalStartChainage, verticalStart + vertical.start);
        (void)layer.GetChainage(info.verticalEndChainage,
                                verticalStart + vertical.start + lengthOf(*vertical.segment, true));
        info.verticalStartHeight = vertical.segment->GetFromPoint()->GetY();
        info.verticalEndHeight = vertical.segment->GetToPoint()->GetY();
    }
}

void StringlineC::GetRadiusAndType(double distance, DoubleC& radius, CentrelineT& type)
{
    RefCountPtrC<SegmentC> segment;
    double s = 0;
    // With no segment at the distance, radius and type keep the values the caller passed in;
    // GetVerticalRadiusAndType, by contrast, clears both first.
    if (!segmentAt(m_data->polyline.Get(), distance, segment, s)) {
        return;
    }
    switch (segment->GetGeometryType()) {
    case GMP::GeometryBaseC::eLine:
        radius.Init();
        type = CT_STRAIGHT;
        break;
    case GMP::GeometryBaseC::eCircularArc:
        radius = static_cast<const GMP::CircularArcC&>(*segment).GetRadius();
        type = CT_ARC;
        break;
    case GMP::GeometryBaseC::eClothoid:
    case GMP::GeometryBaseC::eParabola3: {
        auto& spiral = static_cast<GMP::TransitionCurveC&>(*segment);
        double r = 0;
        // The radius is taken as a magnitude, and its sign is then set from the signed radius at
        // one end of the spiral: the far end for subtypes 0 and 2, the near end for 1 and 3.
        if (spiral.CalcRadiusAtDist(r, distance - s) == GMP::S_OK) {
            radius = DoubleC(std::fabs(r), true);
        }
        const long t = spiral.GetSpiralSubType();
        if (t >= 0 && t <= 3) {
            // Relies on the four spiral values of CentrelineT being consecutive and in the order
            // of the subtypes.
            type = static_cast<CentrelineT>(CT_SPIRAL_0 + t);
            const double signedEnd = t == 0 || t == 2 ? spiral.GetToRadius() : spiral.GetFromRadius();
            if (signedEnd < 0) {
                radius = -radius;
            }
        }
        break;
    }
    case GMP::GeometryBaseC::eMultipointCurve:
        radius.Init();
        type = CT_MULTIPOINT;
        break;
    default: radius.Init(); break;
    }
}

void StringlineC::GetVerticalRadiusAndType(double distance, DoubleC& radius, CentrelineT& type)
{
    radius.Init();
    type = CT_NONE;
    // Vertical segments are measured along x, not along their curve.
    CursorT vertical;
    if (m_data->Vertical().MoveToDistance(vertical, distance - GetStartVerticalAlignmentOffset().GetDbl(), true) != SL_OK) {
        return;
    }
    const RefCountPtrC<SegmentC>& segment = vertical.segment;
    switch (segment->GetGeometryType()) {
    case GMP::GeometryBaseC::eLine: type = CT_STRAIGHT; break;
    case GMP::GeometryBaseC::eCircularArc:
        type = CT_ARC;
        radius = static_cast<const GMP::CircularArcC&>(*segment).GetRadius();
        break;
    case GMP::GeometryBaseC::eParabola2: type = CT_VERTICAL_PARABOLA; break;
    case GMP::GeometryBaseC::eMultipointCurve: type = CT_MULTIPOINT; break;
    default: break;
    }
}

// Returns a signed distance to the end of the segment: positive ahead, negative behind. In a
// segment from 0 to 100, DT_NEARER gives -30 at 30 and 20 at 80; at the exact middle it gives the
// end ahead.
DoubleC StringlineC::GetDistToTangent(DistToTangentT kind, double distance)
{
    RefCountPtrC<SegmentC> segment;
    double s = 0;
    if (!segmentAt(m_data->polyline.Get(), distance, segment, s)) {
        return DoubleC();
    }
    double length = segment->GetLength();
    // On a joint the lookup could return either segment, so a probe 0.001 to the wanted side picks
    // the right one. At 100 between segments 0 to 100 and 100 to 150, DT_AHEAD probes 100.001 and
    // gives 50, while DT_BEHIND probes 99.999 and gives -100. If the probe finds no segment, an
    // empty value is returned.
    if (std::fabs(distance - s) < 0.0005 || std::fabs(distance - (s + length)) < 0.0005) {
        const double probe = kind == DT_AHEAD ? distance + 0.001 : kind == DT_BEHIND ? distance - 0.001 : distance;
        if (!segmentAt(m_data->polyline.Get(), probe, segment, s)) {
            return DoubleC();
        }
        length = segment->GetLength();
    }
    switch (kind) {
    case DT_AHEAD: return DoubleC(s + length - distance, true);
    case DT_BEHIND: return DoubleC(s - distance, true);
    case DT_NEARER:
        return DoubleC(std::fabs(s - distance) < s + length - distance ? s - distance : s + length - distance, true);
    default: return DoubleC();
    }
}

// Finds the chainage range of this string in the layer by projecting its two end points on the
// centreline, then records the gaps between its paths. A valid start and end are taken as a
// finished setup, so later calls return at once.
bool StringlineC::SetupStationing()
{
    DataC& d = *m_data;
    if (d.layerStart.IsValid() && d.layerEnd.IsValid()) {
        return true;
    }
    if (d.layer == nullptr || !d.polyline) {
        return false;
    }
    StringlineC* centreline = d.layer->GetCenterline();
    const auto project = [&](const GMP::Point3DC* point, ChainageC& out) {
        if (point == nullptr) {
            return false;
        }
        SetoutCentrelineDataC block;
        // Just X and Y are passed; the height is left empty because chainage is a matter of plan
        // position.
        block.SetPt3D(SV_PROJ_POINT, Pt3DC(point->GetX(), point->GetY(), nullptr));
        const long code = d.layer->ProjectPointToCentreline(block, false, true, false);
        if (code != SL_OK) {
            return false;
        }
        (void)block.GetChainage(SV_CUR_CHAINAGE, out);
        return true;
    };
    d.layerGaps.clear();
    // Both ends are made invalid together, since a valid pair would make the next call take the
    // setup as done.
    const auto fail = [&] {
        d.layerStart.Init();
        d.layerEnd.Init();
        if (centreline != nullptr) {
            centreline->InitSegment();
        }
        return false;
    };
    if (!project(d.polyline->GetFromPoint(), d.layerStart)) {
        return fail();
    }
    InitSegment();
    if (!project(d.polyline->GetToPoint(), d.layerEnd)) {
        return fail();
    }
    const std::uint32_t paths = d.polyline->GetPathCount();
    bool ok = true;
    // A gap runs from the end of one path to the start of the next, so a string with 3 paths can
    // have 2 gaps. A single path has none.
    for (std::uint32_t i = 0; ok && i + 1 < paths; ++i) {
        RefCountPtrC<GMP::PathC> earlier, later;
        if (d.polyline->GetPath(i, earlier) != GMP::S_OK || d.polyline->GetPath(i + 1, later) != GMP::S_OK ||
            !earlier || !later) {
            ok = false;
            break;
        }
        ChainageC end, start;
        if (!project(earlier->GetToPoint(), end) || !project(later->GetFromPoint(), start)) {
            ok = false;
            break;
        }
        // Chainages of different scopes cannot be compared as one range, so a gap is stored just
        // when both of its sides have the same scope.
        if (end.GetScopeId() == start.GetScopeId()) {
            d.layerGaps.push_back({end.GetChainage().GetDbl(), start.GetChainage().GetDbl(), end.GetScopeId()});
        }
    }
    if (centreline != nullptr) {
        // Leaves the centreline without a current segment, so that its next projection searches
        // afresh instead of starting from a kept one.
        centreline->InitSegment();
    }
    return ok;
}

ChainageC StringlineC::GetLayerStationStart()
{
    return SetupStationing() ? m_data->layerStart : ChainageC();
}

ChainageC StringlineC::GetLayerStationEnd()
{
    return SetupStationing() ? m_data->layerEnd : ChainageC();
}

// Estimates the distance along this string from a layer chainage. The lengths are those along the
// layer's stationing, not along the string itself, so the result is approximate. It is refused if
// any gap has a non-zero scope, as the plain subtraction below would not hold.
bool StringlineC::GetApxDistance(const ChainageC& chainage, DoubleC& distance)
{
    if (!SetupStationing()) {
        return false;
    }
    for (const ChainageGapT& gap : m_data->layerGaps) {
        if (gap.scopeId != 0) {
            return false;
        }
    }
    distance = chainage.GetDistance() - m_data->layerStart.GetDistance();
    // Gaps that end at or before the chainage are taken off, as the string has no length there. If
    // the string starts at 100 and has a gap from 200 to 230, then 300 gives 300 - 100 - 30 = 170,
    // provided distances equal chainages.
    for (const ChainageGapT& gap : m_data->layerGaps) {
        if (gap.to > chainage.GetChainage().GetDbl()) {
            break;
        }
        distance -= gap.to - gap.from;
    }
    const DoubleC length = GetLength();
    // The estimate can run past the string's real length, for instance where the string is shorter
    // than the centreline beside it. It is then set just inside the end.
    if (distance.GetDbl() > length.GetDbl()) {
        distance = length.GetDbl() - 0.001;
    }
    return true;
}

// Reads the stored gaps without working them out, so SetupStationing must have run before. Both
// edges count as inside the gap, and a gap of another scope does not match.
bool StringlineC::IsInChainageGap(const ChainageC& chainage) const
{
    const double c = chainage.GetChainage().GetDbl();
    for (const ChainageGapT& gap : m_data->layerGaps) {
        if (gap.scopeId == chainage.GetScopeId() && gap.from <= c && c <= gap.to) {
            return true;
        }
    }
    return false;
}

bool StringlineC::ExistsAtChainage(const ChainageC& chainage)
{
    // Asking for the start runs SetupStationing, which also fills the gaps that IsInChainageGap
    // reads further down. The two ends of the range itself count as existing.
    const ChainageC start = GetLayerStationStart();
    const ChainageC end = GetLayerStationEnd();
    const DoubleC c = chainage.GetChainage();
    return !(c < start.GetChainage() || c > end.GetChainage() || IsInChainageGap(chainage));
}

} // namespace WYM
