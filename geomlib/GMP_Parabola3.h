#pragma once
// Cubic parabola transition element (type 12): y = c x^3 in a local frame
// whose origin (the phantom point) is where the curvature is zero. An element
// is a full entry (straight to arc), a full exit (arc to straight) or a
// partial transition between two radii of one sense; it derives its frame
// again from its end points, radii and length whenever that may be stale.

#include "GMP_TransitionCurve.h"

#include <memory>

namespace GMP {

// Arc length from the frame origin to abscissa x of y = c x^3 (series).
double CalcCubicLength(double x, double c);
// Abscissa whose arc length is s, to within the tolerance; at most 20
// evaluations, then GMP_E_NO_CONVERGENCE.
[[nodiscard]] int32_t CalcCubicAbscissa(double s, double c, double tolerance, double& x);
// Radius at abscissa x; 1e10 at the origin.
[[nodiscard]] int32_t CalcCubicRadius(double c, double x, double& radius);

class Parabola3C : public TransitionCurveC {
public:
    explicit Parabola3C(const RefCountPtrC<SpatialReferenceC>& reference = nullptr);
    Parabola3C(const Parabola3C& other);
    Parabola3C& operator=(const Parabola3C& other);
    ~Parabola3C() override;

    TypeT GetGeometryType() const override { return eParabola3; }

    using TransitionCurveC::CreateEntry;
    using TransitionCurveC::CreateExit;
    [[nodiscard]] int32_t CreateEntry(Point3DC from, double fromDirection, double fromRadius, double toRadius, double length,
                                      bool clockwise);
    [[nodiscard]] int32_t CreateEntry(Point3DC from, double fromDirection, double radius, double length, bool clockwise);
    [[nodiscard]] int32_t CreateExit(Point3DC from, double fromDirection, double radius, double length, bool clockwise);
    [[nodiscard]] int32_t CreateExit(Point3DC from, double fromDirection, double fromRadius, double toRadius, double length,
                                     bool clockwise);

    [[nodiscard]] int32_t CalcDirectionAtDist(double& direction, double station, double* radius) const override;
    [[nodiscard]] int32_t CalcSpiral(double station, double offset, Point3DC& point) const override;

    [[nodiscard]] int32_t ProjectPointToCurve(const Point3DC& point, CurveProjType type, Point3DC& foot,
                                              SegmentExtension extension, double* station, double* offset,
                                              double* direction) const override;

protected:
    [[nodiscard]] int32_t BuildFromCoords() override;
    [[nodiscard]] int32_t BuildFromStart() override;
    [[nodiscard]] int32_t ExtremePoint(int crossing, Point3DC& extreme) const override;

private:
    struct DataC;

    [[nodiscard]] int32_t BuildFullEntryFromCoordsAndRadius(double solverTolerance, double endTolerance);
    [[nodiscard]] int32_t BuildFullExitFromCoordsAndRadius(double solverTolerance, double endTolerance);
    [[nodiscard]] int32_t BuildPartialFromCoordsAndRadius(double endTolerance);
    [[nodiscard]] int32_t BuildFullEntryBasic();
    [[nodiscard]] int32_t BuildFullExitBasic();
    [[nodiscard]] int32_t BuildPartialBasic();
    // Abscissa of the element's point at a station.
    [[nodiscard]] int32_t AbscissaAt(double station, double& x) const;

    std::unique_ptr<DataC> m_data;
};

} // namespace GMP
