#pragma once
// Abstract base of the curve elements that run from a from point to a to
// point. The stored points always carry the segment's own spatial reference.

#include "GMP_Curve.h"
#include "GMP_Point3D.h"

#include <initializer_list>

namespace GMP {

class SegmentC : public CurveC {
public:
    SegmentC();
    SegmentC(const SegmentC& other);
    SegmentC& operator=(const SegmentC& other);
    ~SegmentC() override;

    // Empty while either end point is empty.
    bool IsEmpty() const override;
    void SetEmpty() override;
    [[nodiscard]] int32_t SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference) override;
    [[nodiscard]] int32_t Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set) override;
    const Point3DC* GetFromPoint() const override;
    const Point3DC* GetToPoint() const override;
    // 0 for the plain segment; the elements override it.
    double GetLength() const override;

    [[nodiscard]] virtual int32_t SetFromPoint(const Point3DC& point);
    [[nodiscard]] virtual int32_t SetToPoint(const Point3DC& point);
    // Area between the element and its chord: 0 for the plain segment.
    virtual double GetArea() const;

    void GetVersion(unsigned char& major, unsigned char& minor) const override;

protected:
    // How an element measures its stations: along X (from the from point's
    // X), along Y where `alongY`, and along the curve up to GetLength(); a
    // `straight` element takes the plain continuations as the line does.
    struct StationRuleT {
        bool alongY = false;
        bool straight = false;
    };
    // The extension modes' range rule for a station measured along `type`:
    // E_NOTIMPL for a projection the element does not measure along.
    [[nodiscard]] int32_t IsExtensionValid(double station, CurveProjType type, SegmentExtension extension,
                                           StationRuleT rule) const;
    // The points an element is constructed from, in this order: the element
    // computable, each point in its reference, each with plan coordinates.
    [[nodiscard]] int32_t CheckDefiningPoints(std::initializer_list<const Point3DC*> points) const;

private:
    [[nodiscard]] int32_t SetEndPoint(Point3DC& stored, const Point3DC& point);

    Point3DC m_from;
    Point3DC m_to;
};

} // namespace GMP
