#pragma once
// Common part of the two plan transition elements, the clothoid and the
// cubic parabola. An element is a full entry (straight to arc), a full exit
// (arc to straight) or a partial transition between two radii of one sense;
// it is defined by its end points, radii and length, which are also all that
// is stored, and derives its local frame again whenever that may be stale.
// Each kind brings its own curve, constructions and point projection.

#include "GMP_Numeric.h"
#include "GMP_Segment.h"

namespace GMP {

class LineC;

class TransitionCurveC : public SegmentC {
public:
    enum SpirType : int32_t { eFullEntry = 0, eFullExit = 1, ePartialEntry = 2, ePartialExit = 3 };

    ~TransitionCurveC() override;

    bool IsEmpty() const override;
    void SetEmpty() override;
    [[nodiscard]] int32_t SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference) override;

    // Constructions from both end points, a full element with one radius, a
    // partial one with both.
    [[nodiscard]] int32_t CreateEntry(Point3DC from, Point3DC to, double radius, double length, bool clockwise);
    [[nodiscard]] int32_t CreateEntry(Point3DC from, Point3DC to, double fromRadius, double toRadius, double length,
                                      bool clockwise);
    [[nodiscard]] int32_t CreateExit(Point3DC from, Point3DC to, double radius, double length, bool clockwise);
    [[nodiscard]] int32_t CreateExit(Point3DC from, Point3DC to, double fromRadius, double toRadius, double length,
                                     bool clockwise);
    // Derives the element again from its end points, radii and length.
    [[nodiscard]] int32_t Create();

    double GetFromRadius() const;
    double GetToRadius() const;
    bool IsClockwise() const;
    const Point3DC* GetPIPoint() const;
    const Point3DC* GetPhantomPoint() const;
    double GetFromDir() const;
    double GetToDir() const;
    SpirType GetSpiralSubType() const;
    // Direction (and, when asked, the signed radius) at a station.
    [[nodiscard]] virtual int32_t CalcDirectionAtDist(double& direction, double station, double* radius) const = 0;
    [[nodiscard]] int32_t CalcRadiusAtDist(double& radius, double station);
    // The point at a station and an offset to the right of the element.
    [[nodiscard]] virtual int32_t CalcSpiral(double station, double offset, Point3DC& point) const = 0;
    [[nodiscard]] int32_t ComputeTangentDir(double station, CurveProjType type, SegmentExtension extension,
                                            double& direction) const;

    [[nodiscard]] int32_t GetClosestDistance(const Point3DC& point, double& distance, Dimension dimension) const override;
    [[nodiscard]] int32_t GetEnvelope(EnvelopeC& envelope) const override;
    [[nodiscard]] int32_t Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set) override;
    double GetLength() const override;
    double GetArea() const override;
    [[nodiscard]] int32_t ComputePointAlongCurve(double station, double offset, Point3DC& point, CurveProjType type,
                                                 SegmentExtension extension) const override;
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
    // What defines the element: the stored values and the points derived
    // with the frame.
    struct DefinitionC {
        Point3DC pi;
        Point3DC phantom;
        double length = GetQuietNAN4Double();
        double fromRadius = GetQuietNAN4Double();
        double toRadius = GetQuietNAN4Double();
        double fromDirection = GetQuietNAN4Double();
        double toDirection = GetQuietNAN4Double();
        bool clockwise = true;
        SpirType kind = eFullEntry;
        // 1: from both end points, 2: from the start point and direction.
        int16_t creationKind = 0;

        bool IsExit() const { return kind == eFullExit || kind == ePartialExit; }
    };

    TransitionCurveC();
    TransitionCurveC(const TransitionCurveC& other);
    TransitionCurveC& operator=(const TransitionCurveC& other);

    static constexpr StationRuleT kStationRule{.alongY = true};
    [[nodiscard]] int32_t GetLengthFromProjection(double& length, CurveProjType type, double end, double start) const;

    // The construction from a start point and direction of the kind given.
    [[nodiscard]] int32_t CreateFromStart(const Point3DC& from, double fromDirection, double fromRadius, double toRadius,
                                          double length, bool clockwise, SpirType kind);
    // The construction from both end points that matches the stored kind.
    [[nodiscard]] virtual int32_t BuildFromCoords() = 0;
    // The construction from the start point and direction of the stored kind.
    [[nodiscard]] virtual int32_t BuildFromStart() = 0;
    // The point furthest out across the axis the element's tangent turns
    // over; `crossing` is the quadrant pair of its end directions.
    [[nodiscard]] virtual int32_t ExtremePoint(int crossing, Point3DC& extreme) const = 0;
    // Directions at both ends and the PI point, once the frame is known.
    [[nodiscard]] int32_t DeriveEnds(bool fromDirectionToo);
    [[nodiscard]] int32_t CalculatePI();
    [[nodiscard]] int32_t Derive() const;

    DefinitionC m_def;

private:
    [[nodiscard]] int32_t CheckDefinition(const Point3DC& from, const Point3DC* to, double radius1, double radius2,
                                          double length, const double* fromDirection) const;
    [[nodiscard]] int32_t CreateFromEnds(const Point3DC& from, const Point3DC& to, double fromRadius, double toRadius,
                                         double length, bool clockwise, SpirType kind);
    void StoreDefinition(const Point3DC& from, const Point3DC* to, double fromRadius, double toRadius,
                         double length, bool clockwise, SpirType kind);
    [[nodiscard]] int32_t Finish(int32_t built, int16_t creationKind);
    [[nodiscard]] int32_t QueryLine(double station, double length, double turn, LineC& out, SegmentExtension extension) const;

    bool m_built = false;
};

} // namespace GMP
