/*
 * Declares a curve that looks like one segment from outside but is a chain of straight chords
 * inside. The base segment holds the two end points, m_points holds what lies between them, and
 * chords are built when a method needs them instead of being stored. Editing a point therefore
 * needs no update of derived data. Stations passed to the public methods run along the whole
 * chain, not along a single chord.
 */
#pragma once
// Multipoint curve element (type 13): straight chords from the from point
// through an ordered list of intermediate points to the to point.

#include "GMP_Point3DCollection.h"
#include "GMP_Segment.h"

namespace GMP {

class LineC;

class MultipointCurveC : public SegmentC {
public:
    explicit MultipointCurveC(const RefCountPtrC<SpatialReferenceC>& reference = nullptr);
    MultipointCurveC(const MultipointCurveC& other);
    MultipointCurveC& operator=(const MultipointCurveC& other);
    ~MultipointCurveC() override;

    TypeT GetGeometryType() const override { return eMultipointCurve; }
    void SetEmpty() override;
    [[nodiscard]] int32_t SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference) override;

    // Counts the intermediate points alone; the from and to points are reached through the
    // segment's own accessors.
    uint32_t GetPointCount() const;
    [[nodiscard]] int32_t GetPoint(uint32_t index, Point3DC& point) const;
    [[nodiscard]] int32_t AddPoints(uint32_t count, const Point3DC* points);
    // The order here is index, points, count, unlike MultipointC::InsertPoints, which takes the
    // count first and the index last.
    [[nodiscard]] int32_t InsertPoints(uint32_t index, const Point3DC* points, uint32_t count);
    [[nodiscard]] int32_t RemovePoints(uint32_t index, uint32_t count);
    [[nodiscard]] int32_t UpdatePoint(uint32_t index, const Point3DC& point);

    // On a vertex the direction is that of the chord starting there.
    [[nodiscard]] int32_t GetDirection(double station, double& direction) const;
    // The result is signed, a minus b, so swapping the two arguments flips its sign.
    [[nodiscard]] int32_t GetLengthFromProjection(double& length, CurveProjType type, double a, double b) const;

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
    // Relies on Intersect having checked both curves and set the reference of the result; it
    // clears the points itself.
    [[nodiscard]] int32_t IntersectLine(const LineC& line, Point3DCollectionC& points, SegmentExtension extension,
                                        double* station) const;

private:
    static constexpr StationRuleT kStationRule{.alongY = true};
    // Chords 0 .. GetPointCount(); the end points enter in plan.
    uint32_t GetChordCount() const;
    // The index must be below GetChordCount(); the chord passed in is overwritten, so one object
    // can serve a whole loop.
    [[nodiscard]] int32_t GetChord(uint32_t index, LineC& chord) const;
    [[nodiscard]] int32_t QueryLine(double station, double length, double turn, LineC& out, SegmentExtension extension) const;
    // The body stands in the source file, so this template can be used just where that definition
    // is visible.
    template <class Apply>
    [[nodiscard]] int32_t TransformPoints(Apply apply);

    // The order of this list is the order of travel, so it decides the shape and the length of the
    // curve.
    Point3DCollectionC m_points;
};

} // namespace GMP
