#pragma once
// Straight element (type 8) between two points: the simplest curve, and the
// one the other elements fall back on for tangents, normals and chords.

#include "GMP_Segment.h"

namespace GMP {

class CircularArcC;

class LineC : public SegmentC {
public:
    explicit LineC(const RefCountPtrC<SpatialReferenceC>& reference = nullptr);
    LineC(const Point3DC& from, const Point3DC& to);
    // A copy starts as defined by two points.
    LineC(const LineC& other);
    // The definition kind is not copied.
    LineC& operator=(const LineC& other);
    ~LineC() override;

    TypeT GetGeometryType() const override { return eLine; }
    void SetEmpty() override;

    [[nodiscard]] int32_t Create(const Point3DC& from, const Point3DC& to);
    [[nodiscard]] int32_t Create(const Point3DC& from, double direction, double distance, double slope);
    // A line through a point, reaching 1e10 on either side.
    [[nodiscard]] int32_t Create(const Point3DC& point, double direction);
    double GetDirection() const;
    // 1 defined by two points, 2 by a point and a direction.
    int16_t GetDefinitionKind() const { return m_definitionKind; }

    [[nodiscard]] int32_t GetClosestDistance(const Point3DC& point, double& distance, Dimension dimension) const override;
    [[nodiscard]] int32_t GetEnvelope(EnvelopeC& envelope) const override;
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

    [[nodiscard]] int32_t GetLengthFromProjection(double& length, CurveProjType type, double station1, double station2) const;

protected:
    static constexpr StationRuleT kStationRule{.alongY = true, .straight = true};
    [[nodiscard]] int32_t IntersectLine(const LineC& other, SegmentExtension extension, Point3DCollectionC& points,
                                        double* station) const;
    [[nodiscard]] int32_t IntersectCircle(const CircularArcC& arc, SegmentExtension extension, Point3DCollectionC& points,
                                          double* station) const;
    [[nodiscard]] int32_t IntersectTransition(const CurveC& element, const Point3DC& pi, SegmentExtension extension,
                                              Point3DCollectionC& points, double* station) const;

private:
    // A line at the given station and offset, rotated by `turn` from the
    // line's direction: the normal and tangent queries.
    [[nodiscard]] int32_t QueryLine(double station, double length, double turn, LineC& out, SegmentExtension extension) const;
    [[nodiscard]] int32_t SetPlanEnds(const Point3DC& from, const Point3DC& to);

    int16_t m_definitionKind = 1;
};

} // namespace GMP
