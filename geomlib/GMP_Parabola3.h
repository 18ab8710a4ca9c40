#pragma once
// Cubic parabola transition element (type 12): y = c x^3 in a local frame
// whose origin (the phantom point) is where the curvature is zero. An element
// is a full entry (straight to arc), a full exit (arc to straight) or a
// partial transition between two radii of one sense; it derives its frame
// again from its end points, radii and length whenever that may be stale.

#include "GMP_Segment.h"

#include <memory>

namespace GMP {

// Arc length from the frame origin to abscissa x of y = c x^3 (series).
double CalcCubicLength(double x, double c);
// Abscissa whose arc length is s, to within the tolerance; at most 20
// evaluations, then GMP_E_NO_CONVERGENCE.
int32_t CalcCubicAbscissa(double s, double c, double tolerance, double& x);
// Radius at abscissa x; 1e10 at the origin.
int32_t CalcCubicRadius(double c, double x, double& radius);

class Parabola3C : public SegmentC {
public:
    enum SpirType : int32_t { eFullEntry = 0, eFullExit = 1, ePartialEntry = 2, ePartialExit = 3 };

    explicit Parabola3C(const RefCountPtrC<SpatialReferenceC>& reference = nullptr);
    Parabola3C(const Parabola3C& other);
    Parabola3C& operator=(const Parabola3C& other);
    ~Parabola3C() override;

    TypeT GetGeometryType() const override { return eParabola3; }
    bool IsEmpty() const override;
    void SetEmpty() override;
    int32_t SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference) override;

    int32_t CreateEntry(Point3DC from, Point3DC to, double radius, double length, bool clockwise);
    int32_t CreateEntry(Point3DC from, Point3DC to, double fromRadius, double toRadius, double length,
                        bool clockwise);
    int32_t CreateEntry(Point3DC from, double fromDirection, double fromRadius, double toRadius, double length,
                        bool clockwise);
    int32_t CreateEntry(Point3DC from, double fromDirection, double radius, double length, bool clockwise);
    int32_t CreateExit(Point3DC from, Point3DC to, double radius, double length, bool clockwise);
    int32_t CreateExit(Point3DC from, Point3DC to, double fromRadius, double toRadius, double length,
                       bool clockwise);
    int32_t CreateExit(Point3DC from, double fromDirection, double radius, double length, bool clockwise);
    int32_t CreateExit(Point3DC from, double fromDirection, double fromRadius, double toRadius, double length,
                       bool clockwise);
    // Derives the element again from its end points, radii and length.
    int32_t Create();

    double GetFromRadius() const;
    double GetToRadius() const;
    bool IsClockwise() const;
    const Point3DC* GetPIPoint() const;
    const Point3DC* GetPhantomPoint() const;
    double GetFromDir() const;
    double GetToDir() const;
    SpirType GetSpiralSubType() const;
    int32_t CalcDirectionAtDist(double& direction, double station, double* radius) const;
    int32_t CalcRadiusAtDist(double& radius, double station);
    int32_t CalcSpiral(double station, double offset, Point3DC& point) const;
    int32_t ComputeTangentDir(double station, CurveProjType type, SegmentExtension extension,
                              double& direction) const;

    int32_t GetClosestDistance(const Point3DC& point, double& distance, Dimension dimension) const override;
    int32_t GetEnvelope(EnvelopeC& envelope) const override;
    int32_t Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set) override;
    double GetLength() const override;
    double GetArea() const override;
    int32_t ComputePointAlongCurve(double station, double offset, Point3DC& point, CurveProjType type,
                                   SegmentExtension extension) const override;
    int32_t ProjectPointToCurve(const Point3DC& point, CurveProjType type, Point3DC& foot,
                                SegmentExtension extension, double* station, double* offset,
                                double* direction) const override;
    int32_t Intersect(const CurveC& other, Point3DCollectionC& points, SegmentExtension extension,
                      double* station) const override;
    int32_t QueryNormal(double station, double length, LineC& normal, SegmentExtension extension) const override;
    int32_t QueryTangent(double station, double length, LineC& tangent, SegmentExtension extension) const override;

    int32_t Move(const TranslationC& translation) override;
    int32_t Rotate(const RotationC& rotation, const Point3DC* centre) override;
    int32_t Scale(const ScaleC& scale) override;
    int32_t Transform(const TransformationC& transformation) override;

    uint32_t GetStreamSize() const override;
    int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override;
    int32_t Load(StreamC& stream) override;

protected:
    int32_t IsExtensionValid(double station, CurveProjType type, SegmentExtension extension) const;
    int32_t GetLengthFromProjection(double& length, CurveProjType type, double end, double start) const;

private:
    struct DataC;

    int32_t CheckDefinition(const Point3DC& from, const Point3DC* to, double radius1, double radius2,
                            double length, const double* fromDirection) const;
    void StoreDefinition(const Point3DC& from, const Point3DC* to, double fromRadius, double toRadius,
                         double length, bool clockwise, SpirType kind);
    int32_t Finish(int32_t built, int16_t creationKind);
    int32_t BuildFullEntryFromCoordsAndRadius(double solverTolerance, double endTolerance);
    int32_t BuildFullExitFromCoordsAndRadius(double solverTolerance, double endTolerance);
    int32_t BuildPartialFromCoordsAndRadius(double endTolerance);
    int32_t BuildFullEntryBasic();
    int32_t BuildFullExitBasic();
    int32_t BuildPartialBasic();
    // The construction from both end points that matches the stored kind.
    int32_t BuildFromCoords();
    // Directions at both ends and the PI point, once the frame is known.
    int32_t DeriveEnds(bool fromDirectionToo);
    int32_t CalculatePI();
    // Abscissa of the element's point at a station.
    int32_t AbscissaAt(double station, double& x) const;
    int32_t Derive() const;
    int32_t QueryLine(double station, double length, double turn, LineC& out, SegmentExtension extension) const;

    bool m_built = false;
    std::unique_ptr<DataC> m_data;
};

} // namespace GMP
