#pragma once
// Base of every geometry: spatial reference, emptiness, envelope, closest
// distance, re-projection and the persisted head shared by all geometries.

#include "GMP_GeometryBase.h"
#include "GMP_PersistStream.h"
#include "GMP_Result.h"
#include "GMP_RefCountPtr.h"
#include "GMP_Transform.h"

namespace GMP {

class SpatialReferenceC;
class EnvelopeC;
class GeoTransformationSetC;

class GeometryC : public GeometryBaseC, public PersistStreamC, public TransformC {
public:
    enum Dimension : int32_t { eDimHeight = 0, eDim2D = 1, eDim3D = 2 };

    GeometryC();
    // A fresh counted object (count 0, own heap mark), then assignment.
    GeometryC(const GeometryC& other);
    // Spatial reference by the sharing rule; count, heap and dirty marks stay.
    GeometryC& operator=(const GeometryC& other);
    ~GeometryC() override;

    virtual bool IsEmpty() const = 0;
    virtual void SetEmpty() = 0;
    // Never null: a geometry without one adopts the shared unknown default.
    virtual RefCountPtrC<SpatialReferenceC> GetSpatialReference() const;
    [[nodiscard]] virtual int32_t SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference);
    [[nodiscard]] virtual int32_t GetClosestDistance(const Point3DC& point, double& distance, Dimension dimension) const = 0;
    [[nodiscard]] virtual int32_t GetEnvelope(EnvelopeC& envelope) const = 0;
    [[nodiscard]] virtual int32_t Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set) = 0;

    void GetVersion(unsigned char& major, unsigned char& minor) const override;
    uint32_t GetStreamSize() const override;
    [[nodiscard]] int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override;
    [[nodiscard]] int32_t Load(StreamC& stream) override;

protected:
    // Plane computations run only in a grid (system kind 3).
    virtual bool CanComputeOnCoordSystem() const;
    bool CheckSpatialReference(const GeometryC& other) const;
    // True when a spatial reference is held (without adopting the default).
    bool HoldsSpatialReference() const { return static_cast<bool>(m_spatialReference); }

    // Header steps of the geometry part itself: its header carries the
    // geometry part's own size, whatever class the object is.
    [[nodiscard]] int32_t PrepareStreamToSaveGeometryObject(StreamC& stream, bool asNew, uint32_t& storedSize) const;
    [[nodiscard]] int32_t PrepareStreamToLoadGeometryObject(StreamC& stream, unsigned char& major, unsigned char& minor,
                                                            uint32_t& storedSize) const;

private:
    uint32_t GetGeometryPartSize() const;

    mutable RefCountPtrC<SpatialReferenceC> m_spatialReference;
};

// Interface of hit tests, a base of the geometries that offer them.
class HitTestC {
public:
    // Which part of a geometry a hit test probes.
    enum GeometryPartType : int32_t { ePartAny = 0 };

    HitTestC() = default;
    // The copy takes nothing from the other object.
    HitTestC(const HitTestC&) {}
    HitTestC& operator=(const HitTestC&) { return *this; }
    virtual ~HitTestC() = default;

    // Geometries that compute no hit test answer E_NOTIMPL.
    [[nodiscard]] virtual int32_t HitTest(const Point3DC& probe, double tolerance, GeometryPartType part, Point3DC* hit,
                                          double* distance, int32_t* index, bool* onBoundary,
                                          GeometryC::Dimension dimension) const;
};

} // namespace GMP
