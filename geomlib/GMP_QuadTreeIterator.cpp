/*
 * Walks the leaves of a point tree and a rectangle tree and hands out what they hold one object at
 * a time. Init picks the mode by whether the reference point is empty, stores the managers and
 * ends with Reset, which must succeed before Next can deliver. With an envelope, the leaves are
 * listed up front and read one after another, with m_phase and m_leaf marking the place. With a
 * reference, RingSearch opens leaves in growing boxes, NextNearest merges their cursors by
 * distance, and NextOnEllipsoid ranks that stream again by distance on the ellipsoid.
 */
#include "GMP_QuadTreeIterator.h"

#include "GMP_Numeric.h"

#include "CVT_EllipsoidShape.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace GMP {

namespace {

// Smallest growth of a search box, and the margin by which a search radius
// stays inside what was searched.
constexpr double kMinimumStep = 1e-10;

// Measures the x side alone, so the box has to be a square, as the ones built by BoxAround and
// RingSearch are.
double Extent(const QuadBoxT& box)
{
    return box.xMax - box.xMin;
}

// The root square of a tree, or an empty box.
QuadBoxT RootSquare(const QuadTreeNodeManagerC& nodes, const QuadTreeNodeC** root)
{
    // A failed lookup leaves `root` null. A root whose square was never set gives an empty box
    // with a non-null `root`, so a caller that needs the square must test the box.
    uint32_t index = 0;
    *root = Succeeded(nodes.GetRootIndex(index)) ? nodes.GetNodePtr(index) : nullptr;
    return *root != nullptr && (*root)->HasSquare() ? QuadBoxT::Square(**root) : QuadBoxT::Empty();
}

} // namespace

QuadTreeIteratorDataC::QuadTreeIteratorDataC()
{
    ConnectCursors();
}

QuadTreeIteratorDataC::QuadTreeIteratorDataC(const QuadTreeIteratorDataC& other)
{
    *this = other;
}

QuadTreeIteratorDataC& QuadTreeIteratorDataC::operator=(const QuadTreeIteratorDataC& other)
{
    if (this == &other) {
        return *this;
    }
    m_searchRadius = other.m_searchRadius;
    m_openCursors = other.m_openCursors;
    m_cursorsOpened = other.m_cursorsOpened;
    m_openedLeaves = other.m_openedLeaves;
    m_pointNodes = other.m_pointNodes;
    m_pointLists = other.m_pointLists;
    m_pointCursor = other.m_pointCursor;
    m_pointLeaves = other.m_pointLeaves;
    m_pointObject = other.m_pointObject;
    m_rectNodes = other.m_rectNodes;
    m_rectLists = other.m_rectLists;
    m_rectCursor = other.m_rectCursor;
    m_rectLeaves = other.m_rectLeaves;
    m_rectObject = other.m_rectObject;
    m_sharedRects = other.m_sharedRects;
    m_phase = other.m_phase;
    m_reference = other.m_reference;
    m_refX = other.m_refX;
    m_refY = other.m_refY;
    m_envelope = other.m_envelope;
    m_leaf = other.m_leaf;
    m_onEllipsoid = other.m_onEllipsoid;
    std::copy(std::begin(other.m_refCartesian), std::end(other.m_refCartesian), std::begin(m_refCartesian));
    m_ranked = other.m_ranked;
    m_lastPlanar = other.m_lastPlanar;
    m_planarDone = other.m_planarDone;
    // The rectangle cursor is given the address of a table inside its owner. After the member
    // copies above it must be pointed at this object's own m_sharedRects, so that two iterators do
    // not share one record of delivered rectangles.
    ConnectCursors();
    return *this;
}

void QuadTreeIteratorDataC::ConnectCursors()
{
    m_rectCursor.SetSharedTable(&m_sharedRects);
}

int32_t QuadTreeIteratorDataC::Init(int32_t typeMask, const EnvelopeC& envelope, const Point3DC& reference,
                                    const RefCountPtrC<QuadTreeNodeManagerC>& pointNodes,
                                    const RefCountPtrC<PointObjectSetMgrC>& pointLists,
                                    const RefCountPtrC<QuadTreeNodeManagerC>& rectNodes,
                                    const RefCountPtrC<RectObjectSetMgrC>& rectLists, bool onEllipsoid)
{
    if ((typeMask & ~QuadTreeObjectC::eTypeAll) != 0) {
        return E_INVALIDARG;
    }
    m_pointLeaves.clear();
    m_rectLeaves.clear();
    const bool nearest = !reference.IsEmpty();
    // Leaves of a tree that the envelope reaches; a tree without a root
    // (nothing of that kind was ever added) has none.
    const auto collect = [&](const QuadTreeNodeManagerC& nodes, std::vector<_ITEMID>& leaves) {
        const QuadTreeNodeC* root = nullptr;
        RootSquare(nodes, &root);
        // CollectLeaves fails on an empty box, so an empty envelope is turned here into success
        // with no leaves.
        return root != nullptr && !envelope.IsEmpty()
                   ? nodes.CollectLeaves(*root, QuadBoxT::Of(envelope), QuadBoxT::Empty(), leaves, nullptr)
                   : S_OK;
    };
    if ((typeMask & QuadTreeObjectC::eTypePoint) != 0) {
        if (!pointNodes || !pointLists) {
            return E_INVALIDARG;
        }
        if (!nearest) {
            const int32_t rc = collect(*pointNodes, m_pointLeaves);
            if (Failed(rc)) {
                return rc;
            }
        }
        m_pointNodes = pointNodes;
        m_pointLists = pointLists;
    }
    if ((typeMask & QuadTreeObjectC::eTypeAllRects) != 0) {
        if (!rectNodes || !rectLists) {
            return E_INVALIDARG;
        }
        if (!nearest) {
            const int32_t rc = collect(*rectNodes, m_rectLeaves);
            if (Failed(rc)) {
                return rc;
            }
        }
        m_rectNodes = rectNodes;
        m_rectLists = rectLists;
    }
    // Both must be in place before Reset, which reads the mode from m_reference and already opens
    // the first leaves.
    m_envelope = envelope;
    m_reference = reference;
    if (nearest) {
        m_refX = reference.GetX();
        m_refY = reference.GetY();
        // Latitude goes first in this array, hence y before x; the height is 0.
        const double ellipsoidal[3] = {m_refY, m_refX, 0.0};
        CVT::EllipsoidShapeC::wgs84().toCartesian(ellipsoidal, m_refCartesian);
    }
    m_onEllipsoid = nearest && onEllipsoid;
    return Reset();
}

// The cursor gets the envelope as well as the list, because a listed leaf merely overlaps the
// envelope and may hold points outside it.
int32_t QuadTreeIteratorDataC::OpenPointLeaf(const _ITEMID& leaf)
{
    PointListHandleC handle;
    if (Failed(m_pointLists->OpenList(leaf, &handle)) ||
        Failed(m_pointCursor.Fill(m_envelope, Point3DC(), handle))) {
        return E_FAIL;
    }
    return S_OK;
}

int32_t QuadTreeIteratorDataC::OpenRectLeaf(const _ITEMID& leaf)
{
    RectListHandleC handle;
    if (Failed(m_rectLists->OpenList(leaf, &handle)) || Failed(m_rectCursor.Fill(m_envelope, Point3DC(), handle))) {
        return E_FAIL;
    }
    return S_OK;
}

// Puts the query back to its start without listing the leaves again. In a nearest query, a first
// search that ends in S_FALSE, meaning the tree holds no point, is reported as E_FAIL too. In an
// envelope query without leaves the phase stays ePhaseNone, Reset succeeds and the first Next
// returns E_FAIL.
int32_t QuadTreeIteratorDataC::Reset()
{
    m_leaf = -1;
    m_phase = ePhaseNone;
    m_ranked.clear();
    m_lastPlanar = 0;
    m_planarDone = false;
    if (m_pointLists && NearestMode()) {
        m_openCursors.clear();
        m_openedLeaves.clear();
        const QuadTreeNodeC* root = nullptr;
        const QuadBoxT square = RootSquare(*m_pointNodes, &root);
        if (root == nullptr || square.IsEmpty()) {
            return E_FAIL;
        }
        double radius = 0;
        if (!square.Contains(m_refX, m_refY)) {
            // A reference outside the root square needs a first box that just reaches the square.
            // With a square from 0 to 10 and a reference at (13, 4), dx is 3 and dy is 0, so the
            // half side is 3 plus the margin. A reference inside starts with a box of no size,
            // which still finds the leaf around it.
            const double dx = std::max({square.xMin - m_refX, m_refX - square.xMax, 0.0});
            const double dy = std::max({square.yMin - m_refY, m_refY - square.yMax, 0.0});
            radius = std::max(dx, dy) + Margin(square);
        }
        if (RingSearch(BoxAround(radius), QuadBoxT::Empty()) != S_OK) {
            return E_FAIL;
        }
        m_phase = ePhasePoints;
        return S_OK;
    }
    if (m_pointLists && !m_pointLeaves.empty()) {
        if (Failed(OpenPointLeaf(m_pointLeaves.front()))) {
            return E_FAIL;
        }
        m_phase = ePhasePoints;
    }
    if (m_rectLists && !m_rectLeaves.empty()) {
        // Cleared before the leaf is opened, or rectangles noted by an earlier run would still
        // count as delivered. The first rectangle leaf is opened even when points come first, so
        // Next can switch phase without opening anything.
        m_sharedRects.Clear();
        if (Failed(OpenRectLeaf(m_rectLeaves.front()))) {
            return E_FAIL;
        }
        if (m_phase == ePhaseNone) {
            m_phase = ePhaseRects;
        }
    }
    m_leaf = 0;
    return S_OK;
}

// The relative part takes over for large coordinates: at 1e6 it is about 1.4e-8, while at 180 it
// is about 2.6e-12 and kMinimumStep wins.
double QuadTreeIteratorDataC::Margin(const QuadBoxT& box) const
{
    const double scale = std::max({std::fabs(m_refX), std::fabs(m_refY), std::fabs(box.xMin), std::fabs(box.xMax),
                                   std::fabs(box.yMin), std::fabs(box.yMax)});
    return std::max(kMinimumStep, 64 * DBL_EPSILON * scale);
}

// Each round opens the leaves the box reaches, then stops if some cursor has a point, or grows the
// box just past the nearest quadrant side and tries again. On success m_searchRadius is the
// distance up to which no unopened leaf can hold a point.
int32_t QuadTreeIteratorDataC::RingSearch(QuadBoxT box, QuadBoxT exclusion)
{
    if (!m_pointNodes || !m_pointLists) {
        return E_FAIL;
    }
    for (;;) {
        const QuadTreeNodeC* root = nullptr;
        const QuadBoxT square = RootSquare(*m_pointNodes, &root);
        if (square.IsEmpty()) {
            return E_FAIL;
        }
        std::vector<_ITEMID> leaves;
        // NaN stands for "no quadrant side lies beyond the box"; CollectLeaves replaces it with
        // the smallest positive gap it meets.
        double gap = GetQuietNAN4Double();
        if (Failed(m_pointNodes->CollectLeaves(*root, box, exclusion, leaves, &gap))) {
            return E_FAIL;
        }
        for (const _ITEMID& leaf : leaves) {
            // The same leaf can be collected in several rounds, since the exclusion is drawn in a
            // little. A second cursor on it would deliver its points twice.
            if (!m_openedLeaves.insert({leaf.GetObjectID(), leaf.GetItemNumber()}).second) {
                continue;
            }
            PointListHandleC handle;
            PointNodeCursorC cursor;
            if (Failed(m_pointLists->OpenList(leaf, &handle)) || Failed(cursor.Fill(EnvelopeC(), m_reference, handle))) {
                return E_FAIL;
            }
            QuadTreePointC first;
            double distance = 0;
            // Next moves the cursor onto its nearest point, whose distance becomes the key. The
            // running number separates cursors at equal distances. A leaf without points gets no
            // cursor but stays marked as opened.
            if (Succeeded(cursor.Next(&first, &distance))) {
                m_openCursors.emplace(std::make_pair(distance, m_cursorsOpened++), cursor);
            }
        }
        const double margin = Margin(box);
        const double half = Extent(box) / 2;
        // With a half side of 4 and the nearest quadrant side 1.5 further out, the box could grow
        // to 5.5 before it entered a new quadrant, so the radius becomes 5.5 less the margin.
        if (!m_openCursors.empty()) {
            // Every point nearer than this lies in a leaf opened so far; a
            // box that reaches past every quadrant has found them all.
            m_searchRadius = IsNAN(gap) ? HUGE_VAL : std::max(half, half + gap - margin);
            return S_OK;
        }
        if (box.Contains(square) || IsNAN(gap)) {
            return S_FALSE;
        }
        const double cx = (box.xMin + box.xMax) / 2;
        const double cy = (box.yMin + box.yMax) / 2;
        // The margin is added this time, so that the new box crosses the quadrant side instead of
        // ending on it: 4 and 1.5 give slightly more than 5.5.
        QuadBoxT grown{cx - (half + gap + margin), cy - (half + gap + margin), cx + (half + gap + margin),
                       cy + (half + gap + margin)};
        // Rounding can swallow a tiny step. The box is then doubled, and if even that does not
        // enlarge it the search fails rather than loop forever.
        if (Extent(grown) - Extent(box) < margin) {
            const double full = Extent(box);
            grown = {cx - full, cy - full, cx + full, cy + full};
            if (Extent(grown) - Extent(box) < margin) {
                return E_FAIL;
            }
        }
        // Must be taken from the old box before it is replaced. Drawing it in lets leaves at the
        // very edge be collected again instead of lost to rounding.
        exclusion = box.Grown(-2 * margin);
        box = grown;
    }
}

// Delivers points by increasing plane distance. The first cursor's point may be handed out once
// its distance is within m_searchRadius; until then more leaves are opened.
int32_t QuadTreeIteratorDataC::NextNearest(QuadTreePointC& point, double& distance)
{
    while (m_openCursors.empty() || m_openCursors.begin()->first.first > m_searchRadius) {
        // A point nearer than this one, or the next point at all once the
        // leaves opened so far are used up, may lie in a leaf not opened
        // yet. Leaves that only touch the searched box by rounding are
        // opened again rather than missed; the opened set keeps them single.
        if (m_searchRadius == HUGE_VAL) {
            if (m_openCursors.empty()) {
                return E_FAIL;
            }
            break;
        }
        const QuadBoxT searched = BoxAround(m_searchRadius);
        const bool usedUp = m_openCursors.empty();
        // With cursors left, it is enough to search out to the first one's distance. If the radius
        // is 5 and that point is 7 away, the leaves between the boxes of half side 5 and 7 are
        // opened. With none left, the search starts from the old box and grows until a point turns
        // up.
        const int32_t rc = usedUp ? RingSearch(searched, QuadBoxT::Empty())
                                  : RingSearch(BoxAround(m_openCursors.begin()->first.first),
                                               searched.Grown(-2 * Margin(searched)));
        if (Failed(rc)) {
            return rc;
        }
        if (rc == S_FALSE) {
            m_searchRadius = HUGE_VAL;  // every leaf is open
        } else if (!usedUp) {
            // Leaves the loop without testing the radius again, because a half side worked out
            // from rounded corners can fall just below the distance asked for.
            break;  // every point nearer than the first one is open now
        }
    }
    // Taking the map node out allows its key to change without copying the cursor. Peek returns
    // the point the cursor already stands on, the one its key was made from.
    auto nearest = m_openCursors.extract(m_openCursors.begin());
    const int32_t rc = nearest.mapped().Peek(&point, &distance);
    if (Failed(rc)) {
        return rc;
    }
    QuadTreePointC following;
    double next = 0;
    if (Succeeded(nearest.mapped().Next(&following, &next))) {
        // The running number in the key is kept, so ties still go by opening order. A cursor with
        // no further point is dropped with its node.
        nearest.key().first = next;
        m_openCursors.insert(std::move(nearest));
    }
    return S_OK;
}

double QuadTreeIteratorDataC::LeastEllipsoidDistance(double planar) const
{
    // A point at least `planar` away in the plane is at least planar/sqrt(2)
    // away in latitude or in longitude. In latitude the central angle is at
    // least that; in longitude (at most pi - |lon0| once over the date line)
    // the haversine's longitude term is at least cos(lat0) cos(lat) hav(dLon),
    // with |lat| below |lat0| + planar/sqrt(2). The central angle gives the
    // chord on a sphere that the ellipsoid lies outside of (radius
    // a (1 - e2), the least radius of curvature), less 1 % for the latitudes
    // being geodetic ones.
    const double side = planar / std::numbers::sqrt2;
    const auto hav = [](double angle) { return std::pow(std::sin(angle / 2), 2); };
    const double latitudeTerm = hav(std::min(side, std::numbers::pi));
    // For a reference at longitude 3.0 this stops at about 0.14, because a point just across the
    // date line is that close on the ground though almost 2 pi away in the plane.
    const double longitude = std::clamp(std::min(side, std::numbers::pi - std::fabs(m_refX)), 0.0, std::numbers::pi);
    // Once the reach touches a pole the cosine drops to practically zero and the bound with it, so
    // candidates are held back until the plane order ends.
    const double farthestLatitude = std::min(std::numbers::pi / 2, std::fabs(m_refY) + side);
    const double longitudeTerm =
        std::max(0.0, std::cos(m_refY) * std::cos(farthestLatitude)) * hav(longitude);
    // The smaller term counts, as the point may be far away in just one of the two directions. The
    // clamp keeps rounding from pushing the asin argument out of range.
    const double central = 2 * std::asin(std::sqrt(std::clamp(std::min(latitudeTerm, longitudeTerm), 0.0, 1.0)));
    const CVT::EllipsoidShapeC& wgs84 = CVT::EllipsoidShapeC::wgs84();
    return 0.99 * 2 * wgs84.a * (1 - wgs84.e2) * std::sin(central / 2);
}

int32_t QuadTreeIteratorDataC::NextOnEllipsoid(QuadTreePointC& point, double& distance)
{
    for (;;) {
        // The plane distances arrive in increasing order, so the last one bounds every point still
        // to come. Around (0, 0) with a last plane distance of 0.01, the bound is roughly 44 km: a
        // candidate at 30 km goes out, one at 50 km waits.
        if (!m_ranked.empty() && (m_planarDone || m_ranked.begin()->first <= LeastEllipsoidDistance(m_lastPlanar))) {
            auto nearest = m_ranked.begin();
            distance = nearest->first;
            point = nearest->second;
            m_ranked.erase(nearest);
            return S_OK;
        }
        if (m_planarDone) {
            return E_FAIL;
        }
        QuadTreePointC candidate;
        double planar = 0;
        if (Failed(NextNearest(candidate, planar))) {
            m_planarDone = true; // the end, or a leaf that cannot be read: what was proposed still comes
            continue;
        }
        m_lastPlanar = planar;
        const double ellipsoidal[3] = {candidate.GetY(), candidate.GetX(), 0.0};
        double cartesian[3];
        CVT::EllipsoidShapeC::wgs84().toCartesian(ellipsoidal, cartesian);
        const double chord = std::hypot(cartesian[0] - m_refCartesian[0], cartesian[1] - m_refCartesian[1],
                                        cartesian[2] - m_refCartesian[2]);
        m_ranked.emplace(chord, candidate);
    }
}

// S_FALSE means the points are used up and tells Next to go on to the rectangles; E_FAIL is kept
// for a leaf that cannot be opened.
int32_t QuadTreeIteratorDataC::NextPoint(QuadTreePointC& point, double& distance)
{
    distance = 0;
    for (;;) {
        if (Succeeded(m_pointCursor.Next(&point, nullptr))) {
            return S_OK;
        }
        if (static_cast<std::size_t>(m_leaf) + 1 >= m_pointLeaves.size()) {
            return S_FALSE;
        }
        ++m_leaf;
        if (Failed(OpenPointLeaf(m_pointLeaves[static_cast<std::size_t>(m_leaf)]))) {
            return E_FAIL;
        }
    }
}

int32_t QuadTreeIteratorDataC::NextRect(QuadTreeRectC& rect)
{
    for (;;) {
        if (Succeeded(m_rectCursor.Next(&rect, nullptr))) {
            return S_OK;
        }
        if (static_cast<std::size_t>(m_leaf) + 1 >= m_rectLeaves.size()) {
            return E_FAIL;
        }
        ++m_leaf;
        if (Failed(OpenRectLeaf(m_rectLeaves[static_cast<std::size_t>(m_leaf)]))) {
            return E_FAIL;
        }
    }
}

int32_t QuadTreeIteratorDataC::Next(RefCountPtrC<QuadTreeObjectC>& out, double* distance, bool reuse)
{
    out = nullptr;
    double found = 0;
    if (m_phase == ePhasePoints) {
        QuadTreePointC point;
        const int32_t rc = !NearestMode() ? NextPoint(point, found)
                           : m_onEllipsoid ? NextOnEllipsoid(point, found)
                                           : NextNearest(point, found);
        // The nearest modes report their end as a failure, so they return here and do not reach
        // the rectangle phase.
        if (Failed(rc)) {
            return rc;
        }
        if (rc == S_OK) {
            if (reuse) {
                m_pointObject = point;
                out = &m_pointObject;
            } else {
                out = new QuadTreePointC(point);
            }
            if (distance != nullptr) {
                *distance = found;
            }
            return S_OK;
        }
        // The points are exhausted: the rectangles follow.
        if (!m_rectLists || m_rectLeaves.empty()) {
            return E_FAIL;
        }
        // Reset has already opened the first rectangle leaf, so just the position is set back.
        m_leaf = 0;
        m_phase = ePhaseRects;
    }
    if (m_phase != ePhaseRects) {
        return E_FAIL;
    }
    QuadTreeRectC rect;
    const int32_t rc = NextRect(rect);
    if (Failed(rc)) {
        return rc;
    }
    if (reuse) {
        m_rectObject = rect;
        out = &m_rectObject;
    } else {
        out = new QuadTreeRectC(rect);
    }
    if (distance != nullptr) {
        *distance = 0;
    }
    return S_OK;
}

// Handle -----------------------------------------------------------------------------------

QuadTreeIteratorC::QuadTreeIteratorC() : m_data(new QuadTreeIteratorDataC) {}

// Each handle owns one data object, which its destructor deletes, so a copy needs an object of its
// own. Copying the pointer would delete it twice.
QuadTreeIteratorC::QuadTreeIteratorC(const QuadTreeIteratorC& other)
    : m_data(new QuadTreeIteratorDataC(*other.m_data))
{
}

QuadTreeIteratorC& QuadTreeIteratorC::operator=(const QuadTreeIteratorC& other)
{
    if (this != &other) {
        *m_data = *other.m_data;
    }
    return *this;
}

QuadTreeIteratorC::~QuadTreeIteratorC()
{
    delete m_data;
}

int32_t QuadTreeIteratorC::Reset()
{
    return m_data != nullptr ? m_data->Reset() : E_UNEXPECTED;
}

int32_t QuadTreeIteratorC::Next(RefCountPtrC<QuadTreeObjectC>& out, double* distance, bool reuse)
{
    if (m_data == nullptr) {
        out = nullptr;
        return E_UNEXPECTED;
    }
    return m_data->Next(out, distance, reuse);
}

} // namespace GMP
