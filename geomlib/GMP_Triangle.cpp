/*
 * Builds and queries one triangle in space, taking most plan measurements as bearings and
 * distances from node 1. Create settles the turning order of the nodes, and the sign of the normal
 * depends on it. Contains lets DropPoint refuse positions outside and lets GetClosestDistance stop
 * at zero before it measures the edges. Save and Load pass the nodes as three consecutive vertex
 * records inside a sized slot; the terrain model pointer is not written and has to be set again by
 * the owner.
 */
#include "GMP_Triangle.h"

#include "GMP_Envelope.h"
#include "GMP_Numeric.h"
#include "GMP_PlaneGeometry.h"
#include "GMP_Result.h"
#include "GMP_StreamIO.h"
#include "GMP_TriangleEdge.h"
#include "GMP_Vector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace GMP {

namespace {

// Written by GetVersion. Load compares the major number when the header is refused, so the two
// must stay in step.
constexpr unsigned char kTriangleMajor = 1;
constexpr unsigned char kTriangleMinor = 0;

// Plan bearing from p to q, from +X towards +Y in [0, 2pi).
double Bearing(const VertexC& p, const VertexC& q)
{
    return GMP_PolarAngle(q.GetX() - p.GetX(), q.GetY() - p.GetY());
}

double PlanDistance(const VertexC& p, const VertexC& q)
{
    return std::hypot(q.GetX() - p.GetX(), q.GetY() - p.GetY());
}

// Plan distance from p to the segment from a to b.
double DistanceToSegment(const VertexC& p, const VertexC& a, const VertexC& b)
{
    const double dx = b.GetX() - a.GetX();
    const double dy = b.GetY() - a.GetY();
    const double squared = dx * dx + dy * dy;
    double t = 0.0;
    // Coincident ends give a zero squared length; t then stays 0 and the distance is taken to a,
    // without a division by zero.
    if (squared > 0.0) {
        // The clamp keeps the foot of the perpendicular on the segment. For a = (0,0), b = (10,0)
        // and p = (13,4), t is 1.3 and becomes 1, so the distance runs to b and is 5.
        t = std::clamp(((p.GetX() - a.GetX()) * dx + (p.GetY() - a.GetY()) * dy) / squared, 0.0, 1.0);
    }
    return std::hypot(p.GetX() - (a.GetX() + t * dx), p.GetY() - (a.GetY() + t * dy));
}

// Height is deliberately left out, so a vertex with only X and Y can be tested for containment or
// dropped onto the plane.
bool HasPlanPosition(const VertexC& v)
{
    return !IsNAN(v.GetX()) && !IsNAN(v.GetY());
}

} // namespace

TriangleC::TriangleC(const VertexC& p1, const VertexC& p2, const VertexC& p3)
{
    // A constructor cannot answer: nodes the triangle refuses leave it
    // empty, which every later query reports.
    (void)Create(p1, p2, p3);
}

TriangleC::TriangleC(const TriangleC& other) : PersistStreamC(other)
{
    *this = other;
}

// Copies the nodes and the model pointer, which is shared and not owned. The base class part is
// not assigned here.
TriangleC& TriangleC::operator=(const TriangleC& other)
{
    if (this != &other) {
        for (int i = 0; i < 3; ++i) {
            m_nodes[i] = other.m_nodes[i];
        }
        m_model = other.m_model;
    }
    return *this;
}

bool TriangleC::operator==(const TriangleC& other) const
{
    return m_nodes[0] == other.m_nodes[0] && m_nodes[1] == other.m_nodes[1] && m_nodes[2] == other.m_nodes[2];
}

int32_t TriangleC::Create(const VertexC& p1, const VertexC& p2, const VertexC& p3)
{
    // All three nodes are checked before the first is stored, so a refusal cannot leave a mix of
    // old and new nodes.
    if (!HasAllCoordinates(p1) || !HasAllCoordinates(p2) || !HasAllCoordinates(p3)) {
        return E_INVALIDARG;
    }
    m_nodes[0] = Point3DC(p1);
    m_nodes[1] = Point3DC(p2);
    m_nodes[2] = Point3DC(p3);
    const double a12 = Bearing(p1, p2);
    const double a13 = Bearing(p1, p3);
    // A positive sine means p3 lies counter-clockwise of the line from p1 to p2, and nodes 2 and 3
    // change places. With (0,0), (10,0), (0,10) the bearings are 0 and pi/2, the product is -10,
    // and the stored order becomes (0,0), (0,10), (10,0). Collinear nodes with a zero product keep
    // the order given.
    if (-PlanDistance(p1, p3) * std::sin(a13 - a12) < 0.0) {
        m_nodes[1] = Point3DC(p3);
        m_nodes[2] = Point3DC(p2);
    }
    return S_OK;
}

// Node 1 can speak for all three because Create and SetEmpty always treat the nodes together.
bool TriangleC::IsEmpty() const
{
    return m_nodes[0].IsEmpty();
}

void TriangleC::SetEmpty()
{
    for (Point3DC& node : m_nodes) {
        node.SetEmpty();
    }
}

// Nodes come out in stored order, so the second and third may be exchanged against the arguments
// of Create. A null pointer skips that node.
int32_t TriangleC::GetNodes(VertexC* n1, VertexC* n2, VertexC* n3) const
{
    if (IsEmpty()) {
        return E_FAIL;
    }
    VertexC* out[] = {n1, n2, n3};
    for (int i = 0; i < 3; ++i) {
        if (out[i] != nullptr) {
            *out[i] = m_nodes[i];
        }
    }
    return S_OK;
}

int32_t TriangleC::GetEdges(TriangleEdgeC* e12, TriangleEdgeC* e23, TriangleEdgeC* e31) const
{
    if (IsEmpty()) {
        return E_FAIL;
    }
    TriangleEdgeC* out[] = {e12, e23, e31};
    for (int i = 0; i < 3; ++i) {
        if (out[i] == nullptr) {
            continue;
        }
        // The modulo closes the ring: the third edge runs from node 3 back to node 1.
        if (const int32_t result = out[i]->Create(m_nodes[i], m_nodes[(i + 1) % 3], 0, 0); Failed(result)) {
            return result;
        }
        out[i]->SetTerrainModel(m_model);
    }
    return S_OK;
}

bool TriangleC::Contains(const VertexC& vertex) const
{
    if (IsEmpty() || !HasPlanPosition(vertex)) {
        return false;
    }
    // A node's plan position lies on the triangle whatever the height: its
    // zero offset from the node has no bearing to test.
    for (const Point3DC& node : m_nodes) {
        if (node.GetX() == vertex.GetX() && node.GetY() == vertex.GetY()) {
            return true;
        }
    }
    // The sectors at node 1 and at node 2 together cut out the triangle.
    const double a12 = Bearing(m_nodes[0], m_nodes[1]);
    const double a13 = Bearing(m_nodes[0], m_nodes[2]);
    if (!GMP_IsAngleBetween(a12, a13, Bearing(m_nodes[0], vertex))) {
        return false;
    }
    // The direction from node 2 back to node 1 is a12 turned by half a circle; fmod brings it back
    // into [0, 2pi), the range Bearing delivers.
    const double a21 = std::fmod(a12 + std::numbers::pi, 2.0 * std::numbers::pi);
    return GMP_IsAngleBetween(a21, Bearing(m_nodes[1], m_nodes[2]), Bearing(m_nodes[1], vertex));
}

// The vertex's own height is not used. The height is left untouched when the position is refused
// or the nodes span no plane, while the outside distance may already have been set to 0.
int32_t TriangleC::DropPoint(const VertexC& vertex, double& height, bool allowOutside, double* outsideDistance) const
{
    if (vertex.IsEmpty() || !HasPlanPosition(vertex)) {
        return E_INVALIDARG;
    }
    if (IsEmpty()) {
        return E_FAIL;
    }
    if (outsideDistance != nullptr) {
        *outsideDistance = 0.0;
    }
    if (!allowOutside && !Contains(vertex)) {
        return E_FAIL;
    }
    const VertexC& n1 = m_nodes[0];
    const double dp = PlanDistance(n1, vertex);
    const double ap = Bearing(n1, vertex);
    const double d2 = PlanDistance(n1, m_nodes[1]);
    const double a2 = Bearing(n1, m_nodes[1]);
    const double d3 = PlanDistance(n1, m_nodes[2]);
    const double a3 = Bearing(n1, m_nodes[2]);
    // A frame with its u axis from node 1 towards node 2, w towards node 3.
    const double up = std::cos(ap - a2) * dp;
    const double wp = -dp * std::sin(ap - a2);
    const double u3 = std::cos(a3 - a2) * d3;
    const double w3 = -d3 * std::sin(a3 - a2);
    // Both values are divisors below. Coincident nodes 1 and 2, or a node 3 on their line, define
    // no unique plane.
    if (d2 == 0.0 || w3 == 0.0) {
        return E_FAIL;
    }
    // The plane is built from two gradients: slope along the edge from node 1 to node 2, then
    // across at right angles to it. In the example slope is 1, zp is 3, z3 is 0 and across is 2,
    // which gives a height of 3 + 2 * 2 = 7.
    const double slope = (m_nodes[1].GetZ() - n1.GetZ()) / d2;
    const double zp = n1.GetZ() + slope * up;
    const double z3 = n1.GetZ() + slope * u3;
    const double across = (m_nodes[2].GetZ() - z3) / w3;
    height = zp + across * wp;
    if (outsideDistance != nullptr) {
        return GetClosestDistance(Point3DC(vertex), *outsideDistance, GeometryC::eDim2D);
    }
    return S_OK;
}

int32_t TriangleC::GetClosestDistance(const Point3DC& point, double& distance, GeometryC::Dimension dimension) const
{
    if (IsEmpty()) {
        return E_FAIL;
    }
    if (dimension != GeometryC::eDim2D) {
        return E_NOTIMPL;
    }
    if (!HasPlanPosition(point)) {
        return E_INVALIDARG;
    }
    distance = 0.0;
    if (Contains(point)) {
        return S_OK;
    }
    // Outside, the nearest point lies on the boundary, so the shortest of the three edge distances
    // is the answer.
    distance = std::min({DistanceToSegment(point, m_nodes[0], m_nodes[1]),
                         DistanceToSegment(point, m_nodes[1], m_nodes[2]),
                         DistanceToSegment(point, m_nodes[2], m_nodes[0])});
    return S_OK;
}

int32_t TriangleC::QueryNormal(VectorC& normal) const
{
    if (IsEmpty()) {
        return E_FAIL;
    }
    const VertexC& n1 = m_nodes[0];
    const double ax = m_nodes[1].GetX() - n1.GetX();
    const double ay = m_nodes[1].GetY() - n1.GetY();
    const double az = m_nodes[1].GetZ() - n1.GetZ();
    const double bx = m_nodes[2].GetX() - n1.GetX();
    const double by = m_nodes[2].GetY() - n1.GetY();
    const double bz = m_nodes[2].GetZ() - n1.GetZ();
    // Z equals twice the plan area, so it is zero for nodes in line in plan. Nodes (0,0,0),
    // (0,10,10), (10,0,20) give (-200, -100, 100) for a plan area of 50.
    normal.SetComponents(by * az - bz * ay, bz * ax - bx * az, bx * ay - by * ax);
    return S_OK;
}

int32_t TriangleC::GetEnvelope(EnvelopeC& envelope) const
{
    if (IsEmpty()) {
        return E_FAIL;
    }
    const auto [xMin, xMax] = std::minmax({m_nodes[0].GetX(), m_nodes[1].GetX(), m_nodes[2].GetX()});
    const auto [yMin, yMax] = std::minmax({m_nodes[0].GetY(), m_nodes[1].GetY(), m_nodes[2].GetY()});
    const auto [zMin, zMax] = std::minmax({m_nodes[0].GetZ(), m_nodes[1].GetZ(), m_nodes[2].GetZ()});
    envelope.SetXYCoords(xMin, yMin, xMax, yMax);
    envelope.SetZCoords(zMin, zMax);
    return S_OK;
}

void TriangleC::GetVersion(unsigned char& major, unsigned char& minor) const
{
    major = kTriangleMajor;
    minor = kTriangleMinor;
}

// The size varies with the nodes: a vertex record grows when it carries an ID.
uint32_t TriangleC::GetStreamSize() const
{
    return GetStreamHeaderSize() + m_nodes[0].GetVertexStreamSize() + m_nodes[1].GetVertexStreamSize() +
           m_nodes[2].GetVertexStreamSize();
}

int32_t TriangleC::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    // Taken before the header is handled, because the end of the slot is counted from here.
    const int64_t slotStart = StreamOffset(stream);
    uint32_t storedSize = 0;
    int32_t result = PrepareStreamToSaveObject(stream, asNew, storedSize);
    for (int i = 0; Succeeded(result) && i < 3; ++i) {
        result = m_nodes[i].SaveVertex(stream, true);
    }
    if (Failed(result)) {
        return result;
    }
    // When an existing slot is overwritten, the stream is moved to the end of the stored slot, so
    // that whatever follows is found at its old place.
    if (!asNew && Failed(SkipToSlotEnd(stream, slotStart, storedSize))) {
        return E_FAIL;
    }
    return PersistStreamC::Save(stream, asNew, clearChanged);
}

int32_t TriangleC::Load(StreamC& stream)
{
    unsigned char major = 0;
    unsigned char minor = 0;
    uint32_t storedSize = 0;
    const int64_t slotStart = StreamOffset(stream);
    int32_t result = PrepareStreamToLoadObject(stream, major, minor, storedSize);
    if (Failed(result)) {
        // A major number other than the current one turns the failure into E_FAIL; otherwise the
        // reader's own result is passed on.
        return major != kTriangleMajor ? E_FAIL : result;
    }
    // Nodes are taken in the order they were saved, without repeating the turn test of Create. A
    // failure part way leaves the nodes already read in place.
    for (int i = 0; Succeeded(result) && i < 3; ++i) {
        result = m_nodes[i].LoadVertex(stream);
    }
    if (Failed(result)) {
        return result;
    }
    SetDirty(false);
    return SkipToSlotEnd(stream, slotStart, storedSize);
}

} // namespace GMP
