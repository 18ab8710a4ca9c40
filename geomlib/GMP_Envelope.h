/*
 * Declares a box held as six doubles, a min and a max per axis, on top of GeometryC, which brings
 * the spatial reference and the stored head, and HitTestC, which brings the hit test interface.
 * The inline getters hand out the bounds as they stand. Code that changes bounds has to keep min
 * <= max, with ChangeBound and Normalize as the helpers for it. Operations that can fail return an
 * int32_t result and deliver their values through parameters.
 */
#pragma once
// Axis-aligned bounding box (geometry type 3). A NaN bound is unset; an axis
// has a range when both its bounds are numbers, and then min <= max.

#include "GMP_Geometry.h"

namespace GMP {

class EnvelopeC : public GeometryC, public HitTestC {
public:
    // Empty; a null reference leaves it without one.
    EnvelopeC();
    explicit EnvelopeC(const RefCountPtrC<SpatialReferenceC>& reference);
    EnvelopeC(const EnvelopeC& other);
    EnvelopeC& operator=(const EnvelopeC& other);
    ~EnvelopeC() override;

    // Bounds compared (NaN equals NaN); spatial references are not.
    bool operator==(const EnvelopeC& other) const;

    // An unset bound comes back as NaN. Ordered comparisons and == with NaN are false, so test for
    // it explicitly before using the value.
    double GetXMin() const { return m_xMin; }
    double GetYMin() const { return m_yMin; }
    double GetZMin() const { return m_zMin; }
    double GetXMax() const { return m_xMax; }
    double GetYMax() const { return m_yMax; }
    double GetZMax() const { return m_zMax; }
    void SetXMin(double value);
    void SetYMin(double value);
    void SetZMin(double value);
    void SetXMax(double value);
    void SetYMax(double value);
    void SetZMax(double value);

    double GetDeltaX() const;
    double GetDeltaY() const;
    double GetDeltaZ() const;

    [[nodiscard]] int32_t GetXYCoords(double& xMin, double& yMin, double& xMax, double& yMax) const;
    [[nodiscard]] int32_t GetZCoords(double& zMin, double& zMax) const;
    void SetXYCoords(double xMin, double yMin, double xMax, double yMax);
    void SetZCoords(double zMin, double zMax);

    [[nodiscard]] int32_t GetLowerLeft(Point3DC& point) const;
    [[nodiscard]] int32_t GetUpperRight(Point3DC& point) const;
    [[nodiscard]] int32_t SetLowerLeft(const Point3DC& point);
    [[nodiscard]] int32_t SetUpperRight(const Point3DC& point);
    [[nodiscard]] int32_t GetCenterPoint(Point3DC& point) const;

    [[nodiscard]] int32_t Union(const EnvelopeC& other);
    // The answer arrives in the bool, separate from the int32_t result, so a false answer and a
    // failed call are different things.
    [[nodiscard]] int32_t Contains(const GeometryC& geometry, bool& contained, Dimension dimension) const;
    [[nodiscard]] int32_t Overlaps(const GeometryC& geometry, bool& overlapping, Dimension dimension) const;

    // GeometryC::Save writes this code into the stream and GeometryC::Load refuses a stream
    // holding another one.
    TypeT GetGeometryType() const override { return eEnvelope; }
    bool IsEmpty() const override;
    void SetEmpty() override;
    [[nodiscard]] int32_t GetClosestDistance(const Point3DC& point, double& distance, Dimension dimension) const override;
    [[nodiscard]] int32_t GetEnvelope(EnvelopeC& envelope) const override;
    [[nodiscard]] int32_t Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set) override;

    [[nodiscard]] int32_t Move(const TranslationC& translation) override;
    [[nodiscard]] int32_t Rotate(const RotationC& rotation, const Point3DC* centre) override;
    [[nodiscard]] int32_t Scale(const ScaleC& scale) override;
    [[nodiscard]] int32_t Transform(const TransformationC& transformation) override;

    [[nodiscard]] int32_t HitTest(const Point3DC& probe, double tolerance, GeometryPartType part, Point3DC* hit, double* distance,
                                  int32_t* index, bool* onBoundary, Dimension dimension) const override;

    // Has to agree with the bytes Save writes. Overriding it does not alter the size in the
    // geometry part's own header, which GeometryC computes without a virtual call.
    uint32_t GetStreamSize() const override;
    [[nodiscard]] int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override;
    [[nodiscard]] int32_t Load(StreamC& stream) override;

protected:
    // Bit 0: X has a range, bit 1: Y, bit 2: Z.
    uint8_t GetRangeFlag() const;
    void Normalize();

private:
    // Sets one bound (keeping the opposite one consistent), normalises and marks the change.
    void ChangeBound(double& bound, double& opposite, double value);
    [[nodiscard]] int32_t CornerPoint(Point3DC& point, double x, double y, double z) const;

    // The six bounds have no initialisers, so each constructor must set them. With X 0 to 10, Y 0
    // to 5 and both Z bounds NaN, GetRangeFlag gives 1 + 2 = 3.
    double m_xMin;
    double m_yMin;
    double m_zMin;
    double m_xMax;
    double m_yMax;
    double m_zMax;
};

} // namespace GMP
