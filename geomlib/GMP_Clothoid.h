#pragma once
// Clothoid transition element (type 10): the curvature changes linearly with
// the length, radius x distance from the spiral's origin (the phantom point)
// being constant. An element is a full entry, a full exit or a partial spiral
// between two radii of one sense; it derives its frame again from its end
// points, radii and length whenever that may be stale.

#include "GMP_Segment.h"

#include <memory>

namespace GMP {

class LineC;

// Local coordinates of the spiral at distance l from its origin, for the
// radius `radius` reached at `fullLength` (A^2 = radius * fullLength, signed):
// the Fresnel series term by term, at most nine correction terms each.
int32_t CalcClothoidCoords(double l, double radius, double fullLength, double tolerance, int termLimit, double& x,
                           double& y);

class ClothoidC : public SegmentC {
public:
    enum SpirType : int32_t { eFullEntry = 0, eFullExit = 1, ePartialEntry = 2, ePartialExit = 3 };

    explicit ClothoidC(const RefCountPtrC<SpatialReferenceC>& reference = nullptr);
    ClothoidC(const ClothoidC& other);
    ClothoidC& operator=(const ClothoidC& other);
    ~ClothoidC() override;

    TypeT GetGeometryType() const override { return eClothoid; }
    bool IsEmpty() const override;
    void SetEmpty() override;
    int32_t SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference) override;

    int32_t CreateEntry(Point3DC from, Point3DC to, double radius, double length, bool clockwise);
    int32_t CreateEntry(Point3DC from, Point3DC to, double fromRadius, double toRadius, double length,
                        bool clockwise);
    int32_t CreateEntry(Point3DC from, double fromDirection, double radius, double length, bool clockwise);
    int32_t CreateExit(Point3DC from, Point3DC to, double radius, double length, bool clockwise);
    int32_t CreateExit(Point3DC from, Point3DC to, double fromRadius, double toRadius, double length,
                       bool clockwise);
    int32_t CreateExit(Point3DC from, double fromDirection, double radius, double length, bool clockwise);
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
    int16_t GetDefinitionMethod() const;
    int32_t CalcDirectionAtDist(double& direction, double station, double* radius) const;
    int32_t CalcRadiusAtDist(double& radius, double station);
    int32_t CalcSpiral(double station, double offset, Point3DC& point) const;
    int32_t CalculatePI();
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
    int32_t GetLengthFromProjection(double& length, CurveProjType type, double a, double b) const;

private:
    struct DataC;

    int32_t CheckDefinition(const Point3DC& from, const Point3DC* to, double radius1, double radius2,
                            double length, const double* fromDirection) const;
    int32_t Finish(int32_t built, int16_t method);
    int32_t BuildFullEntryFromCoordsAndRadius(double seriesTolerance, double endTolerance);
    int32_t BuildFullExitFromCoordsAndRadius(double seriesTolerance, double endTolerance);
    int32_t BuildPartialEntryFromCoordsAndRadii(double seriesTolerance, double endTolerance);
    int32_t BuildPartialExitFromCoordsAndRadii(double seriesTolerance, double endTolerance);
    int32_t BuildFullEntryBasic();
    int32_t BuildFullExitBasic();
    int32_t BuildFromCoords(double seriesTolerance, double endTolerance);
    // Directions at both ends and the PI point, once the frame is known.
    int32_t DeriveEnds(bool fromDirectionToo);
    int32_t CheckEnd(const Point3DC& computed, const Point3DC& given, double tolerance) const;
    void LocalToPlan(Point3DC& out, double x, double y) const;
    double DistanceFromPhantom(double station) const;
    int32_t Derive() const;
    int32_t QueryLine(double station, double length, double turn, LineC& out, SegmentExtension extension) const;

    bool m_computed = false;
    std::unique_ptr<DataC> m_data;
};

} // namespace GMP
