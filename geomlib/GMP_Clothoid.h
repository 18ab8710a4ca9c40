#pragma once
// Clothoid transition element (type 10): the curvature changes linearly with
// the length, radius x distance from the spiral's origin (the phantom point)
// being constant. An element is a full entry, a full exit or a partial spiral
// between two radii of one sense; it derives its frame again from its end
// points, radii and length whenever that may be stale.

#include "GMP_TransitionCurve.h"

#include <memory>

namespace GMP {

// Local coordinates of the spiral at distance l from its origin, for the
// radius `radius` reached at `fullLength` (A^2 = radius * fullLength, signed):
// the Fresnel series term by term, at most nine correction terms each.
[[nodiscard]] int32_t CalcClothoidCoords(double l, double radius, double fullLength, double tolerance, int termLimit, double& x,
                                         double& y);

class ClothoidC : public TransitionCurveC {
public:
    explicit ClothoidC(const RefCountPtrC<SpatialReferenceC>& reference = nullptr);
    ClothoidC(const ClothoidC& other);
    ClothoidC& operator=(const ClothoidC& other);
    ~ClothoidC() override;

    TypeT GetGeometryType() const override { return eClothoid; }

    using TransitionCurveC::CreateEntry;
    using TransitionCurveC::CreateExit;
    [[nodiscard]] int32_t CreateEntry(Point3DC from, double fromDirection, double radius, double length, bool clockwise);
    [[nodiscard]] int32_t CreateExit(Point3DC from, double fromDirection, double radius, double length, bool clockwise);

    int16_t GetDefinitionMethod() const;
    [[nodiscard]] int32_t CalcDirectionAtDist(double& direction, double station, double* radius) const override;
    [[nodiscard]] int32_t CalcSpiral(double station, double offset, Point3DC& point) const override;
    using TransitionCurveC::CalculatePI;

    [[nodiscard]] int32_t ProjectPointToCurve(const Point3DC& point, CurveProjType type, Point3DC& foot,
                                              SegmentExtension extension, double* station, double* offset,
                                              double* direction) const override;

protected:
    [[nodiscard]] int32_t BuildFromCoords() override;
    [[nodiscard]] int32_t BuildFromStart() override;
    [[nodiscard]] int32_t ExtremePoint(int crossing, Point3DC& extreme) const override;

private:
    struct DataC;

    [[nodiscard]] int32_t BuildFullEntryFromCoordsAndRadius(double seriesTolerance, double endTolerance);
    [[nodiscard]] int32_t BuildFullExitFromCoordsAndRadius(double seriesTolerance, double endTolerance);
    [[nodiscard]] int32_t BuildPartialEntryFromCoordsAndRadii(double seriesTolerance, double endTolerance);
    [[nodiscard]] int32_t BuildPartialExitFromCoordsAndRadii(double seriesTolerance, double endTolerance);
    [[nodiscard]] int32_t BuildFullEntryBasic();
    [[nodiscard]] int32_t BuildFullExitBasic();
    void LocalToPlan(Point3DC& out, double x, double y) const;
    double DistanceFromPhantom(double station) const;

    std::unique_ptr<DataC> m_data;
};

} // namespace GMP
