#pragma once
// Spatial references: the coordinate reference system a geometry's
// coordinates are expressed in. Counted and persistent; three kinds.

#include "GMP_PersistStream.h"
#include "GMP_Result.h"
#include "GMP_RefCount.h"
#include "GMP_RefCountPtr.h"

#include "SDI_Position.h"

#include <memory>

namespace CVT {
class EllipsoidC;
class GeoidModelC;
class ProjectionC;
class TESSELModelC;
} // namespace CVT

namespace GMP {

class SpatialReferenceC : public RefCountC, public PersistStreamC {
public:
    enum SpatialRefType : uint8_t { eUnknown = 0, eGeographic = 1, eProjected = 2 };
    using CoordSystemKindT = SDI::CoordinateReferenceSystemC::CoordSystemKindT;
    using GeodeticDatumKindT = SDI::CoordinateReferenceSystemC::GeodeticDatumKindT;
    using HeightKindT = SDI::CoordinateReferenceSystemC::HeightKindT;

    SpatialReferenceC(CoordSystemKindT system = CoordSystemKindT(0), GeodeticDatumKindT datum = GeodeticDatumKindT(1),
                      HeightKindT height = HeightKindT(0));
    SpatialReferenceC(const SpatialReferenceC& other);
    SpatialReferenceC& operator=(const SpatialReferenceC& other);
    ~SpatialReferenceC() override;

    virtual SpatialRefType GetType() const = 0;
    // Type, the three kinds and the reference ellipsoids (exactly) agree;
    // projected references also need equal projections.
    virtual bool IsEqual(const RefCountPtrC<SpatialReferenceC>& other) const;
    // Stores the three kinds as given, without validation.
    [[nodiscard]] virtual int32_t SetCoordinateReferenceSystem(const SDI::CoordinateReferenceSystemC& crs);
    virtual SDI::CoordinateReferenceSystemC GetCoordinateReferenceSystem() const;
    virtual CoordSystemKindT GetSystemKind() const;
    [[nodiscard]] virtual int32_t SetSystemKind(CoordSystemKindT kind);
    virtual GeodeticDatumKindT GetDatumKind() const;
    [[nodiscard]] virtual int32_t SetDatumKind(GeodeticDatumKindT kind);
    virtual HeightKindT GetHeightKind() const;
    [[nodiscard]] virtual int32_t SetHeightKind(HeightKindT kind);
    // Copies the ellipsoid (null removes it).
    [[nodiscard]] virtual int32_t SetReferenceEllipsoid(const CVT::EllipsoidC* ellipsoid);
    // The owned ellipsoid or null; valid until the next change.
    virtual const CVT::EllipsoidC* GetReferenceEllipsoid() const;
    // Changes whenever the ellipsoid, projection or a model changes (the
    // parts a converter is prepared from), and differs between objects.
    uint64_t GetRevision() const { return m_revision; }

    void GetVersion(unsigned char& major, unsigned char& minor) const override;
    uint32_t GetStreamSize() const override;
    [[nodiscard]] int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override;
    [[nodiscard]] int32_t Load(StreamC& stream) override;

protected:
    virtual bool IsCoordinateSystemValid(const SDI::CoordinateReferenceSystemC& crs) const;
    virtual bool IsSystemKindValid(CoordSystemKindT kind) const = 0;
    virtual bool IsDatumKindValid(GeodeticDatumKindT kind) const = 0;
    virtual bool IsHeightKindValid(HeightKindT kind) const = 0;
    // Save and Load of a concrete kind: its own frame around the base part.
    [[nodiscard]] int32_t SaveConcrete(StreamC& stream, bool asNew, bool clearChanged) const;
    [[nodiscard]] int32_t LoadConcrete(StreamC& stream);
    void RenewRevision();

private:
    uint64_t m_revision;
    SDI::CoordinateReferenceSystemC m_crs;
    std::unique_ptr<CVT::EllipsoidC> m_ellipsoid;
};

class GeographicCoordinateSystemC : public SpatialReferenceC {
public:
    // Kinds (2, 0, 1) on the WGS84 ellipsoid.
    GeographicCoordinateSystemC();
    GeographicCoordinateSystemC(const GeographicCoordinateSystemC& other);
    GeographicCoordinateSystemC& operator=(const GeographicCoordinateSystemC& other) = default;

    SpatialRefType GetType() const override { return eGeographic; }
    uint32_t GetStreamSize() const override;
    [[nodiscard]] int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override;
    [[nodiscard]] int32_t Load(StreamC& stream) override;

protected:
    bool IsSystemKindValid(CoordSystemKindT kind) const override;
    bool IsDatumKindValid(GeodeticDatumKindT kind) const override;
    bool IsHeightKindValid(HeightKindT kind) const override;
};

class ProjectedCoordinateSystemC : public SpatialReferenceC {
public:
    // Kinds (3, 1, 2), no ellipsoid or projection.
    ProjectedCoordinateSystemC();
    ProjectedCoordinateSystemC(const ProjectedCoordinateSystemC& other);
    ProjectedCoordinateSystemC& operator=(const ProjectedCoordinateSystemC& other);
    ~ProjectedCoordinateSystemC() override;

    SpatialRefType GetType() const override { return eProjected; }
    // Also the projections agree (ProjectionHelperC::IsProjectionEqual).
    bool IsEqual(const RefCountPtrC<SpatialReferenceC>& other) const override;
    // Copies the projection (null removes it).
    [[nodiscard]] virtual int32_t SetProjection(const CVT::ProjectionC* projection);
    virtual const CVT::ProjectionC* GetProjection() const;
    [[nodiscard]] virtual int32_t SetGeoidModel(const CVT::GeoidModelC* model);
    virtual const CVT::GeoidModelC* GetGeoidModel() const;
    [[nodiscard]] virtual int32_t SetTESSELModel(const CVT::TESSELModelC* model);
    virtual const CVT::TESSELModelC* GetTESSELModel() const;

    uint32_t GetStreamSize() const override;
    [[nodiscard]] int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override;
    [[nodiscard]] int32_t Load(StreamC& stream) override;

protected:
    bool IsSystemKindValid(CoordSystemKindT kind) const override;
    bool IsDatumKindValid(GeodeticDatumKindT kind) const override;
    bool IsHeightKindValid(HeightKindT kind) const override;

private:
    std::unique_ptr<CVT::ProjectionC> m_projection;
    std::unique_ptr<CVT::GeoidModelC> m_geoidModel;
    std::unique_ptr<CVT::TESSELModelC> m_tesselModel;
};

class UnknownCoordinateSystemC : public SpatialReferenceC {
public:
    // Datum 1 and height 2 for a grid (kind 3); datum 0 and height 1 otherwise.
    explicit UnknownCoordinateSystemC(CoordSystemKindT kind = CoordSystemKindT(3));
    UnknownCoordinateSystemC(const UnknownCoordinateSystemC& other);
    UnknownCoordinateSystemC& operator=(const UnknownCoordinateSystemC& other) = default;

    SpatialRefType GetType() const override { return eUnknown; }
    // An unknown reference carries no ellipsoid: E_FAIL.
    [[nodiscard]] int32_t SetReferenceEllipsoid(const CVT::EllipsoidC* ellipsoid) override;
    const CVT::EllipsoidC* GetReferenceEllipsoid() const override;

    uint32_t GetStreamSize() const override;
    [[nodiscard]] int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override;
    [[nodiscard]] int32_t Load(StreamC& stream) override;

protected:
    bool IsSystemKindValid(CoordSystemKindT kind) const override;
    bool IsDatumKindValid(GeodeticDatumKindT kind) const override;
    bool IsHeightKindValid(HeightKindT kind) const override;
};

} // namespace GMP
