#pragma once
// Edge between two nodes of a terrain model's triangle. Edges carry no
// topology: neighbouring triangles are not looked up.

#include "GMP_Vertex.h"

#include <cstdint>

namespace GMP {

class TerrainModelC;
class TriangleC;

class TriangleEdgeC {
public:
    TriangleEdgeC() = default;
    TriangleEdgeC(const TriangleEdgeC& other) = default;
    TriangleEdgeC& operator=(const TriangleEdgeC& other) = default;
    virtual ~TriangleEdgeC() = default;

    // Both values are kept for the caller; nothing here reads them.
    [[nodiscard]] int32_t Create(const VertexC& from, const VertexC& to, uint32_t value1, uint32_t value2);
    const VertexC* GetFromPoint() const { return &m_from; }
    const VertexC* GetToPoint() const { return &m_to; }
    uint32_t GetValue1() const { return m_value1; }
    uint32_t GetValue2() const { return m_value2; }
    const TerrainModelC* GetTerrainModel() const { return m_model; }
    bool IsEmpty() const { return m_from.IsEmpty() || m_to.IsEmpty(); }

    // Not computed for edges: 0.
    double GetAzimuth() const { return 0.0; }
    double GetDistance() const { return 0.0; }
    double GetInclination() const { return 0.0; }
    // Edges know no neighbours: E_NOTIMPL.
    [[nodiscard]] int32_t GetLeftTriangle(const TriangleC& triangle) const;
    [[nodiscard]] int32_t GetRightTriangle(const TriangleC& triangle) const;

protected:
    friend class TriangleC;
    void SetTerrainModel(const TerrainModelC* model) { m_model = model; }
    void Shutdown() { m_model = nullptr; }

private:
    VertexC m_from;
    VertexC m_to;
    uint32_t m_value1 = 0;
    uint32_t m_value2 = 0;
    const TerrainModelC* m_model = nullptr;
};

} // namespace GMP
