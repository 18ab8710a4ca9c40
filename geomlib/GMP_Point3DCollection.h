#pragma once
// Persistent ordered list of points sharing one spatial reference. A value
// object (not counted) that owns copies of its points.

#include "GMP_PersistStream.h"
#include "GMP_Result.h"
#include "GMP_RefCountPtr.h"

#include <cstdint>
#include <vector>

namespace GMP {

class GeoTransformationSetC;
class Point3DC;
class SpatialReferenceC;

class Point3DCollectionC : public PersistStreamC {
public:
    Point3DCollectionC();
    Point3DCollectionC(const Point3DCollectionC& other);
    Point3DCollectionC& operator=(const Point3DCollectionC& other);
    ~Point3DCollectionC() override;

    void GetVersion(unsigned char& major, unsigned char& minor) const override;
    uint32_t GetStreamSize() const override;
    [[nodiscard]] int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override;
    [[nodiscard]] int32_t Load(StreamC& stream) override;

    bool IsEmpty() const;
    [[nodiscard]] virtual int32_t Clear();
    // Never null: without one the shared unknown default is adopted.
    virtual RefCountPtrC<SpatialReferenceC> GetSpatialReference() const;
    [[nodiscard]] virtual int32_t SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference);
    virtual uint32_t GetPointCount() const;
    // Valid until the next change of the collection; null beyond the end.
    virtual const Point3DC* GetPoint(uint32_t index) const;
    [[nodiscard]] virtual int32_t AddPoint(const Point3DC& point);
    [[nodiscard]] virtual int32_t UpdatePoint(uint32_t index, const Point3DC& point);
    [[nodiscard]] virtual int32_t AddPoints(uint32_t count, const Point3DC* points);
    [[nodiscard]] virtual int32_t InsertPoints(uint32_t count, const Point3DC* points, uint32_t index);
    [[nodiscard]] virtual int32_t RemovePoints(uint32_t first, uint32_t count);
    [[nodiscard]] virtual int32_t Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set);

private:
    bool Fits(const Point3DC& point) const;
    void Store(Point3DC& slot, const Point3DC& point);

    std::vector<Point3DC> m_points;
    mutable RefCountPtrC<SpatialReferenceC> m_spatialReference;
};

} // namespace GMP
