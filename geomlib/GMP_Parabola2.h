#pragma once
// Quadratic parabola (type 11): the vertical curve between a grade line in
// and a grade line out, drawn in the element's own x-y plane (x the station,
// y the height). Grades are rise over run, positive uphill in increasing x.

#include "GMP_Segment.h"

#include <initializer_list>
#include <memory>

namespace GMP {

class Parabola2C : public SegmentC {
public:
    // Answer of the parameter computation when the grades are equal within
    // 0.0001: positive, yet a failure to every caller.
    static constexpr int32_t kEqualGrades = 522;

    explicit Parabola2C(const RefCountPtrC<SpatialReferenceC>& reference = nullptr);
    Parabola2C(const Parabola2C& other);
    Parabola2C& operator=(const Parabola2C& other);
    ~Parabola2C() override;

    TypeT GetGeometryType() const override { return eParabola2; }
    bool IsEmpty() const override;
    void SetEmpty() override;
    [[nodiscard]] int32_t SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference) override;

    // Derives length, PI point and parameter again from the end points and
    // the directions.
    [[nodiscard]] int32_t Create();
    [[nodiscard]] int32_t Create(const Point3DC& from, const Point3DC& to, double gradeIn, double gradeOut);
    [[nodiscard]] int32_t Create(const Point3DC& from, const Point3DC& to, double parameter);
    // A point on the grade line in, the PI point, a point on the grade line
    // out and the horizontal length of the curve.
    [[nodiscard]] int32_t Create(const Point3DC& p1, const Point3DC& pi, const Point3DC& p3, double length);
    // Three points on the curve, in increasing x.
    [[nodiscard]] int32_t Create(const Point3DC& p1, const Point3DC& p2, const Point3DC& p3);

    [[nodiscard]] int32_t CalculatePI();
    [[nodiscard]] int32_t SetPIPoint(const Point3DC& point);
    [[nodiscard]] int32_t CalcParameterFromGrades();
    [[nodiscard]] int32_t CalcGradesFromParameter();
    // The vertex: x as a distance from the from point, its height, crest or
    // sag. True when the vertex lies on the element.
    bool IsHighLowPoint(double* x, double* y, bool* isHigh) const;

    double GetFromDir() const;
    double GetToDir() const;
    double GetGradeIn() const;
    double GetGradeOut() const;
    const Point3DC* GetPIPoint() const;
    double GetParameter() const;
    // y(u) = a u^2 + b u + c with u the x distance from the from point.
    void GetQuadraticParameters(double& a, double& b, double& c) const;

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
    [[nodiscard]] int32_t GetLengthFromProjection(double& length, CurveProjType type, double end, double start) const;

private:
    struct DataC;

    // Arc length between the curve abscissae u1 and u2.
    [[nodiscard]] int32_t ArcLength(double u1, double u2, double& length) const;
    // The stored length from the current grades and end points.
    void DeriveLength();
    double Slope(double u) const;

    bool m_built = false;
    std::unique_ptr<DataC> m_data;
};

} // namespace GMP
