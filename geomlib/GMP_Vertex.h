#pragma once
// One surveyed position: X, Y, Z and an identifier; NaN marks an unset coordinate.

#include "GMP_Geometry.h"

namespace GMP {

class EnvelopeC;
class Point3DC;
class StreamC;
class VectorC;

class VertexC {
public:
    VertexC();
    VertexC(double x, double y, double z);
    // The copy is marked changed, as after an assignment.
    VertexC(const VertexC& other);
    VertexC& operator=(const VertexC& other);
    virtual ~VertexC();

    double GetX() const { return m_x; }
    double GetY() const { return m_y; }
    double GetZ() const { return m_z; }
    int32_t GetID() const { return m_id; }
    void SetX(double x);
    void SetY(double y);
    void SetZ(double z);
    void SetCoords(double x, double y, double z);
    void SetID(int32_t id);
    [[nodiscard]] int32_t GetCoords(double* x, double* y, double* z) const;

    // Empty when X or Y is unset and Z is unset.
    bool IsEmpty() const;
    void SetEmpty();
    bool IsDirty() const { return m_dirty; }
    void SetDirty(bool dirty) { m_dirty = dirty; }

    [[nodiscard]] int32_t GetEnvelope(EnvelopeC& envelope) const;
    // other minus this, axis by axis.
    [[nodiscard]] int32_t QueryVector(const VertexC& other, VectorC& vector) const;
    [[nodiscard]] int32_t GetClosestDistance(const Point3DC& point, double& distance, GeometryC::Dimension dimension) const;

    // Equal identifiers and each coordinate exactly equal or NaN in both.
    bool operator==(const VertexC& other) const;

    uint32_t GetVertexStreamSize() const;
    [[nodiscard]] int32_t SaveVertex(StreamC& stream, bool clearChanged) const;
    [[nodiscard]] int32_t LoadVertex(StreamC& stream);

protected:
    uint8_t GetVertexFlag() const;

private:
    int32_t m_id = 0;
    double m_x;
    double m_y;
    double m_z;
    mutable bool m_dirty = false;
};

// True when none of the vertex's coordinates is unset.
bool HasAllCoordinates(const VertexC& v);

} // namespace GMP
