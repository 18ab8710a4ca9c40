/*
 * Declares a geometry made of separate points that can each be switched on or off. The points sit
 * in a Point3DCollectionC and the flags in a vector of their own, so code that adds, inserts or
 * removes points has to keep the two in step. Editing methods hand back a result code marked
 * nodiscard, and an addition can be taken back when the set outgrows its persisted size.
 */
#pragma once
// Point set geometry (type 2): points with an enabled flag each, limited to
// the size of one data file object when persisted.

#include "GMP_Geometry.h"
#include "GMP_Point3DCollection.h"

#include <vector>

namespace GMP {

class MultipointC : public GeometryC {
public:
    MultipointC();
    MultipointC(const MultipointC& other);
    MultipointC& operator=(const MultipointC& other);
    ~MultipointC() override;

    TypeT GetGeometryType() const override { return eMultipoint; }
    bool IsEmpty() const override;
    void SetEmpty() override;
    RefCountPtrC<SpatialReferenceC> GetSpatialReference() const override;
    [[nodiscard]] int32_t SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference) override;
    [[nodiscard]] int32_t GetClosestDistance(const Point3DC& point, double& distance, Dimension dimension) const override;
    [[nodiscard]] int32_t GetEnvelope(EnvelopeC& envelope) const override;
    [[nodiscard]] int32_t Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set) override;

    virtual uint32_t GetPointCount() const;
    // Gives a pointer to a const point, so coordinates are changed through UpdatePoint rather than
    // in place.
    virtual const Point3DC* GetPoint(uint32_t index) const;
    [[nodiscard]] virtual int32_t AddPoint(const Point3DC& point);
    [[nodiscard]] virtual int32_t UpdatePoint(uint32_t index, const Point3DC& point);
    [[nodiscard]] virtual int32_t AddPoints(uint32_t count, const Point3DC* points);
    // Inserts before an existing point; appending goes through AddPoints.
    [[nodiscard]] virtual int32_t InsertPoints(uint32_t count, const Point3DC* points, uint32_t index);
    // Takes the index first, while InsertPoints takes the count first. Both are uint32_t, so the
    // compiler accepts swapped arguments silently.
    [[nodiscard]] virtual int32_t RemovePoints(uint32_t index, uint32_t count);
    virtual uint32_t GetEnabledPointCount() const;
    [[nodiscard]] int32_t EnablePoint(bool enable, uint32_t index, uint32_t count);
    bool IsEnabled(uint32_t index) const;

    [[nodiscard]] int32_t Move(const TranslationC& translation) override;
    [[nodiscard]] int32_t Rotate(const RotationC& rotation, const Point3DC* centre) override;
    [[nodiscard]] int32_t Scale(const ScaleC& scale) override;
    [[nodiscard]] int32_t Transform(const TransformationC& transformation) override;

    uint32_t GetStreamSize() const override;
    [[nodiscard]] int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override;
    [[nodiscard]] int32_t Load(StreamC& stream) override;

private:
    // Undoes an addition that made the persisted set too large.
    [[nodiscard]] int32_t KeepWithinObjectSize(uint32_t first, uint32_t added);

    // Kept apart from the coordinates, so an index given to IsEnabled and to GetPoint must mean
    // the same point in both members.
    std::vector<uint32_t> m_enabled;
    Point3DCollectionC m_points;
};

} // namespace GMP
