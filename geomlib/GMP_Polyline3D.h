#pragma once
// A polyline (the horizontal alignment, geometry type 5) together with its
// vertical alignment: a second 2D polyline whose elements lie in the plane
// of station (X) and height (Y).

#include "GMP_Polyline2D.h"

namespace GMP {

class Polyline3DC : public Polyline2DC {
public:
    Polyline3DC();
    Polyline3DC(const Polyline3DC& other);
    Polyline3DC& operator=(const Polyline3DC& other);
    ~Polyline3DC() override;

    TypeT GetGeometryType() const override { return ePolyline3D; }
    // Edited directly by the caller.
    Polyline2DC* GetVerticalAlignment() const;

    bool IsEmpty() const override;
    void SetEmpty() override;
    bool IsDirty() const override;
    // The horizontal alignment's flag only.
    void SetDirty(bool dirty) override;
    // The horizontal alignment only.
    [[nodiscard]] int32_t Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set) override;
    [[nodiscard]] int32_t Rotate(const RotationC& rotation, const Point3DC* centre) override;
    // Moves the horizontal alignment and raises the vertical one by the Z shift.
    [[nodiscard]] int32_t Move(const TranslationC& translation) override;

    uint32_t GetStreamSize() const override;
    [[nodiscard]] int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override;
    [[nodiscard]] int32_t Load(StreamC& stream) override;

private:
    Polyline2DC* m_vertical;
};

} // namespace GMP
