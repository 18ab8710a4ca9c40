#pragma once
// Circular arc element (type 9). A positive radius turns clockwise (the centre
// lies on the positive-offset side). The arc remembers how it was defined and
// derives its directions and PI point again whenever they may be stale.

#include "GMP_Segment.h"

#include <memory>

namespace GMP {

class LineC;

class CircularArcC : public SegmentC {
public:
    explicit CircularArcC(const RefCountPtrC<SpatialReferenceC>& reference = nullptr);
    // A copy is derived again on first use.
    CircularArcC(const CircularArcC& other);
    // The computed flag of the target stays.
    CircularArcC& operator=(const CircularArcC& other);
    ~CircularArcC() override;

    TypeT GetGeometryType() const override { return eCircularArc; }
    bool IsEmpty() const override;
    void SetEmpty() override;
    [[nodiscard]] int32_t SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference) override;
    // A moved end leaves the arc to be derived again from its definition.
    [[nodiscard]] int32_t SetFromPoint(const Point3DC& point) override;
    [[nodiscard]] int32_t SetToPoint(const Point3DC& point) override;

    // At most a half circle; the sign of the radius is ignored.
    [[nodiscard]] int32_t Create(const Point3DC& from, const Point3DC& to, double radius, bool clockwise);
    [[nodiscard]] int32_t Create(const Point3DC& from, const Point3DC& to, const Point3DC& centre, bool clockwise);
    // Fitted between the tangents P1-PI and PI-P3.
    [[nodiscard]] int32_t Create(const Point3DC& p1, const Point3DC& pi, const Point3DC& p3, double radius);
    // From P1 through P2 to P3.
    [[nodiscard]] int32_t Create(const Point3DC& p1, const Point3DC& p2, const Point3DC& p3);
    // Derives the arc again from its stored definition; 1 for an arc never defined.
    [[nodiscard]] int32_t Create();

    const Point3DC* GetCenterPoint() const;
    double GetRadius() const;
    const Point3DC* GetPIPoint() const;
    bool IsClockwise() const;
    double GetFromDir() const;
    double GetToDir() const;
    double GetFromAngle() const;
    double GetToAngle() const;
    double GetCentralAngle() const;
    // Direction of the chord from the from point to the to point.
    double GetChordAngle() const;
    [[nodiscard]] int32_t GetDirection(double& direction, double station, SegmentExtension extension) const;
    [[nodiscard]] int32_t CalculatePI();
    int16_t GetDefinitionMethod() const;

    [[nodiscard]] int32_t GetClosestDistance(const Point3DC& point, double& distance, Dimension dimension) const override;
    [[nodiscard]] int32_t GetEnvelope(EnvelopeC& envelope) const override;
    [[nodiscard]] int32_t Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set) override;
    double GetLength() const override;
    double GetArea() const override;
    [[nodiscard]] int32_t ComputePointAlongCurve(double station, double offset, Point3DC& point, CurveProjType type,
                                                 SegmentExtension extension) const override;
    [[nodiscard]] int32_t ProjectPointToCurve(const Point3DC& point, CurveProjType type, Point3DC& foot,
                                              SegmentExtension extension, double* station, double* offset,
                                              double* direction) const override;
    [[nodiscard]] int32_t Intersect(const CurveC& other, Point3DCollectionC& points, SegmentExtension extension,
                                    double* station) const override;
    [[nodiscard]] int32_t QueryNormal(double station, double length, LineC& normal, SegmentExtension extension) const override;
    [[nodiscard]] int32_t QueryTangent(double station, double length, LineC& tangent, SegmentExtension extension) const override;

    [[nodiscard]] int32_t Move(const TranslationC& translation) override;
    [[nodiscard]] int32_t Rotate(const RotationC& rotation, const Point3DC* centre) override;
    [[nodiscard]] int32_t Scale(const ScaleC& scale) override;
    [[nodiscard]] int32_t Transform(const TransformationC& transformation) override;

    uint32_t GetStreamSize() const override;
    [[nodiscard]] int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override;
    [[nodiscard]] int32_t Load(StreamC& stream) override;

protected:
    static constexpr StationRuleT kStationRule{};
    [[nodiscard]] int32_t IntersectLine(const LineC& line, SegmentExtension extension, Point3DCollectionC& points,
                                        double* station) const;
    [[nodiscard]] int32_t IntersectCircle(const CircularArcC& arc, SegmentExtension extension, Point3DCollectionC& points,
                                          double* station) const;
    [[nodiscard]] int32_t GetLengthFromProjection(double& length, CurveProjType type, double a, double b) const;

private:
    struct DataC;

    void CalcToFromDir();
    // Runs Create() for the queries, which may find a copied or loaded arc.
    [[nodiscard]] int32_t Derive() const;
    [[nodiscard]] int32_t AppendAccepted(Point3DC (&candidates)[2], SegmentExtension extension, Point3DCollectionC& points,
                                         double* station) const;
    [[nodiscard]] int32_t QueryLine(double station, double length, double turn, LineC& out, SegmentExtension extension) const;
    template <class Apply>
    [[nodiscard]] int32_t TransformPoints(Apply apply);

    bool m_computed = false;
    std::unique_ptr<DataC> m_data;
};

} // namespace GMP
