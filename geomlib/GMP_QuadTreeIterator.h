#pragma once
// Delivers the results of a quadtree query one object at a time. Envelope
// mode: the points inside the query envelope, then the rectangles that
// overlap it, each rectangle once. Nearest mode: the points in order of
// increasing horizontal distance from a reference point, found by searching
// boxes that grow in rings around it; on the ellipsoid (a tree of WGS84
// longitudes and latitudes), the points by increasing distance on the
// ellipsoid: the plane order of longitudes and latitudes proposes the
// candidates, each ranked by its straight-line distance on the ellipsoid,
// and a candidate is handed out once no point not yet proposed can be
// nearer (a bound from the plane distance of the last one proposed, which
// near a pole or across the date line reaches every point before it
// holds). The straight line orders as the geodesic does for points whose
// geodesic distances differ by more than 0.02 mm at 10 km, 2 cm at 100 km.
// The iterator holds its own references
// to the index's managers, so it outlives the index object that started it.

#include "GMP_Envelope.h"
#include "GMP_NodeCursor.h"
#include "GMP_Point3D.h"
#include "GMP_RefCountPtr.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace GMP {

class QuadTreeIteratorDataC {
public:
    QuadTreeIteratorDataC();
    QuadTreeIteratorDataC(const QuadTreeIteratorDataC& other);
    QuadTreeIteratorDataC& operator=(const QuadTreeIteratorDataC& other);

    [[nodiscard]] int32_t Init(int32_t typeMask, const EnvelopeC& envelope, const Point3DC& reference,
                               const RefCountPtrC<QuadTreeNodeManagerC>& pointNodes,
                               const RefCountPtrC<PointObjectSetMgrC>& pointLists,
                               const RefCountPtrC<QuadTreeNodeManagerC>& rectNodes,
                               const RefCountPtrC<RectObjectSetMgrC>& rectLists, bool onEllipsoid = false);
    [[nodiscard]] int32_t Reset();
    [[nodiscard]] int32_t Next(RefCountPtrC<QuadTreeObjectC>& out, double* distance, bool reuse);

private:
    enum PhaseT : int32_t { ePhaseNone = 0, ePhasePoints = 1, ePhaseRects = 30 };

    bool NearestMode() const { return !m_reference.IsEmpty(); }
    [[nodiscard]] int32_t NextPoint(QuadTreePointC& point, double& distance);
    [[nodiscard]] int32_t NextNearest(QuadTreePointC& point, double& distance);
    [[nodiscard]] int32_t NextOnEllipsoid(QuadTreePointC& point, double& distance);
    // The least straight-line distance on the ellipsoid (m) from the
    // reference of a point at least `planar` (radians) from it in the plane.
    double LeastEllipsoidDistance(double planar) const;
    [[nodiscard]] int32_t NextRect(QuadTreeRectC& rect);
    [[nodiscard]] int32_t OpenPointLeaf(const _ITEMID& leaf);
    [[nodiscard]] int32_t OpenRectLeaf(const _ITEMID& leaf);
    // Opens the leaves of `box` outside `exclusion`, growing the box until
    // some open cursor has a point. S_FALSE: no point is left anywhere.
    [[nodiscard]] int32_t RingSearch(QuadBoxT box, QuadBoxT exclusion);
    // The smallest step that still moves a coordinate at this magnitude.
    double Margin(const QuadBoxT& box) const;
    QuadBoxT BoxAround(double halfSide) const
    {
        return {m_refX - halfSide, m_refY - halfSide, m_refX + halfSide, m_refY + halfSide};
    }
    void ConnectCursors();

    double m_searchRadius = 0;
    // One cursor per leaf reached so far, each on its next point, ordered by
    // that point's distance and then by the order in which they were opened.
    std::multimap<std::pair<double, uint64_t>, PointNodeCursorC> m_openCursors;
    uint64_t m_cursorsOpened = 0;
    // Leaves opened by the running nearest search, so that none is opened twice.
    std::set<std::pair<int32_t, int32_t>> m_openedLeaves;
    RefCountPtrC<QuadTreeNodeManagerC> m_pointNodes;
    RefCountPtrC<PointObjectSetMgrC> m_pointLists;
    PointNodeCursorC m_pointCursor;
    std::vector<_ITEMID> m_pointLeaves;
    QuadTreePointC m_pointObject;
    RefCountPtrC<QuadTreeNodeManagerC> m_rectNodes;
    RefCountPtrC<RectObjectSetMgrC> m_rectLists;
    RectNodeCursorC m_rectCursor;
    std::vector<_ITEMID> m_rectLeaves;
    QuadTreeRectC m_rectObject;
    // Rectangles already delivered by this query that other leaves still hold.
    SharedRectTableC m_sharedRects;
    PhaseT m_phase = ePhaseNone;
    Point3DC m_reference;
    double m_refX = 0;
    double m_refY = 0;
    EnvelopeC m_envelope;
    int32_t m_leaf = -1;
    // Nearest on the ellipsoid: the reference as earth-centred X, Y, Z; the
    // candidates proposed and not yet handed out, by their distance; the
    // plane distance of the last one proposed; whether the plane order is
    // used up.
    bool m_onEllipsoid = false;
    double m_refCartesian[3] = {0, 0, 0};
    std::multimap<double, QuadTreePointC> m_ranked;
    double m_lastPlanar = 0;
    bool m_planarDone = false;
};

class QuadTreeIteratorC {
public:
    QuadTreeIteratorC();
    QuadTreeIteratorC(const QuadTreeIteratorC& other);
    QuadTreeIteratorC& operator=(const QuadTreeIteratorC& other);
    ~QuadTreeIteratorC();

    [[nodiscard]] int32_t Reset();
    // Releases what `out` held, then hands out the next result. With reuse
    // the iterator's own object is overwritten by every call; without, each
    // result is a new object owned through `out`. The distance is 0 in
    // envelope mode. E_FAIL at the end and on a read error alike.
    [[nodiscard]] int32_t Next(RefCountPtrC<QuadTreeObjectC>& out, double* distance, bool reuse);

    QuadTreeIteratorDataC* GetData() const { return m_data; }

private:
    QuadTreeIteratorDataC* m_data;
};

} // namespace GMP
