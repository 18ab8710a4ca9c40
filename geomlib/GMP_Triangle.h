#pragma once
// Triangle of a terrain model: three nodes in space, node 3 never counter-
// clockwise of the line from node 1 to node 2. It tests plan containment,
// interpolates heights on its plane, measures plan distances and is
// persisted as three vertex records. Triangles are values.

#include "GMP_Geometry.h"
#include "GMP_Point3D.h"

namespace GMP {

class EnvelopeC;
class TerrainModelC;
class TriangleEdgeC;
class VectorC;

class TriangleC : public PersistStreamC {
public:
    TriangleC() = default;
    // Create's result is not reported: check IsEmpty.
    TriangleC(const VertexC& p1, const VertexC& p2, const VertexC& p3);
    TriangleC(const TriangleC& other);
    TriangleC& operator=(const TriangleC& other);
    ~TriangleC() override = default;

    // Nodes pairwise equal in order; no rotation of the nodes is tried.
    bool operator==(const TriangleC& other) const;

    // E_INVALIDARG, triangle unchanged, when any coordinate is empty.
    [[nodiscard]] int32_t Create(const VertexC& p1, const VertexC& p2, const VertexC& p3);
    bool IsEmpty() const;
    void SetEmpty();
    [[nodiscard]] int32_t GetNodes(VertexC* n1, VertexC* n2, VertexC* n3) const;
    [[nodiscard]] int32_t GetEdges(TriangleEdgeC* e12, TriangleEdgeC* e23, TriangleEdgeC* e31) const;
    const TerrainModelC* GetTerrainModel() const { return m_model; }

    // Plan containment, edges and the nodes' plan positions included.
    bool Contains(const VertexC& vertex) const;
    // Height of the triangle's plane at the vertex's plan position; outside
    // the triangle only with allowOutside. The outside distance is the plan
    // distance from the triangle (0 inside).
    [[nodiscard]] int32_t DropPoint(const VertexC& vertex, double& height, bool allowOutside, double* outsideDistance) const;
    // Plan distance from the triangle: 0 inside or on an edge.
    [[nodiscard]] int32_t GetClosestDistance(const Point3DC& point, double& distance, GeometryC::Dimension dimension) const;
    // (node 3 - node 1) x (node 2 - node 1), not normalised; Z >= 0.
    [[nodiscard]] int32_t QueryNormal(VectorC& normal) const;
    [[nodiscard]] int32_t GetEnvelope(EnvelopeC& envelope) const;

    void GetVersion(unsigned char& major, unsigned char& minor) const override;
    uint32_t GetStreamSize() const override;
    [[nodiscard]] int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override;
    [[nodiscard]] int32_t Load(StreamC& stream) override;

protected:
    friend class TerrainModelC;
    friend class TriangleCollectionC;
    void SetTerrainModel(const TerrainModelC* model) { m_model = model; }
    void Shutdown() { m_model = nullptr; }

private:
    Point3DC m_nodes[3];
    const TerrainModelC* m_model = nullptr;
};

} // namespace GMP
