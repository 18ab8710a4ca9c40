#pragma once
// Triangulated terrain model (geometry type 15) in an object data file: a
// paged list of triangles and a quadtree index of their plan envelopes. The
// model does not triangulate: the caller adds triangles one by one. It finds
// the triangle under a plan position and drops points onto the surface.

#include "GMP_DataFile.h"
#include "GMP_Geometry.h"
#include "GMP_QuadTree.h"
#include "GMP_TriangleCollection.h"

namespace GMP {

class Area2DC;
class Polyline2DC;
class TriangleC;

class TerrainModelC : public GeometryC {
public:
    explicit TerrainModelC(DataFileC* file = nullptr);
    ~TerrainModelC() override;

    TypeT GetGeometryType() const override { return eTerrainModel; }
    bool IsEmpty() const override;
    // Triangles are never removed: no effect.
    void SetEmpty() override {}
    [[nodiscard]] int32_t GetClosestDistance(const Point3DC& point, double& distance, Dimension dimension) const override;
    [[nodiscard]] int32_t GetEnvelope(EnvelopeC& envelope) const override;
    [[nodiscard]] int32_t Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set) override;

    DataFileC* GetDataFile() const;
    [[nodiscard]] int32_t SetDataFile(DataFileC* file);
    DataFileC::SecurityLevel GetSecurityLevel() const;
    [[nodiscard]] int32_t SetSecurityLevel(DataFileC::SecurityLevel level);

    uint32_t GetTriangleCount() const;
    // The triangle joins the list and the index; a triangle the index
    // refuses stays in the list.
    [[nodiscard]] int32_t AddTriangle(const TriangleC& triangle);
    [[nodiscard]] int32_t GetTriangle(uint32_t index, TriangleC& triangle) const;
    // The first triangle in the index's order that contains the position;
    // E_FAIL outside the model. Only the plan search exists.
    [[nodiscard]] int32_t GetTriangleByPos(const Point3DC& position, TriangleC& triangle, bool planView) const;
    // The surface height under the position. With allowOutside a position
    // outside the model takes the plane of the nearest triangle, and the
    // outside distance is its plan distance from that triangle.
    [[nodiscard]] int32_t DropPoint(const Point3DC& position, double& height, bool allowOutside, double* outsideDistance) const;
    // Refused by the triangle list, which only appends.
    [[nodiscard]] int32_t UpdateTriangle(uint32_t index, const TriangleC& triangle);
    [[nodiscard]] int32_t RemoveTriangle(uint32_t index);
    [[nodiscard]] int32_t RemoveTriangles(uint32_t first, uint32_t count);
    // Not provided: E_FAIL.
    [[nodiscard]] int32_t InsertPoint(const Point3DC& point);
    [[nodiscard]] int32_t InsertBreakline(const Polyline2DC& breakline);
    [[nodiscard]] int32_t InsertIsland(const Area2DC& island);
    // Removes the model's index and triangles from its data file; the model
    // is empty afterwards. Every record of both is found before the first
    // goes: a model found damaged is left whole (E_FAIL).
    [[nodiscard]] int32_t Delete();
    // Both models are the one stored model: the same index in the same data
    // file (a model and its copy read back from its record).
    bool IsStoredAs(const TerrainModelC& other) const;

    // Writes the index and the triangle parts into the model's data file,
    // and the model's record into `stream` when given: appended the first
    // time, rewritten in place after.
    [[nodiscard]] int32_t Store(DataFileC* file, StreamC* stream);
    // The model's record, read with the data file it was stored in.
    [[nodiscard]] int32_t Load(StreamC& stream, DataFileC* file);

    [[nodiscard]] int32_t Move(const TranslationC& translation) override;
    [[nodiscard]] int32_t Rotate(const RotationC& rotation, const Point3DC* centre) override;
    [[nodiscard]] int32_t Scale(const ScaleC& scale) override;
    [[nodiscard]] int32_t Transform(const TransformationC& transformation) override;

    uint32_t GetStreamSize() const override;
    [[nodiscard]] int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override;
    [[nodiscard]] int32_t Load(StreamC& stream) override;

protected:
    // Copies are empty models: nothing of the source is taken.
    TerrainModelC(const TerrainModelC& other);
    TerrainModelC& operator=(const TerrainModelC& other);

private:
    // The triangle nearest to the position in plan, found through the index.
    [[nodiscard]] int32_t GetNearestTriangle(const Point3DC& position, TriangleC& triangle) const;
    // Every triangle whose envelope meets the box around the position.
    template <class Visit>
    [[nodiscard]] int32_t VisitTrianglesNear(double x, double y, double halfSide, Visit visit) const;

    QuadTreeC m_index;
    TriangleCollectionC m_triangles;
    // The model's record was written by Store or read by Load.
    bool m_recordStored = false;
};

} // namespace GMP
