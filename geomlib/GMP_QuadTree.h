#pragma once
// Persistent spatial index over points and axis-parallel rectangles in an
// object data file. Two quadtrees share one header record: a point tree
// whose leaves hold points by value and a rectangle tree whose leaves hold
// references to rectangles stored once each. Queries answer the objects in
// or overlapping an envelope, and the points nearest to a position in order
// of distance, through a QuadTreeIteratorC.

#include "GMP_DataFile.h"
#include "GMP_QuadTreeObject.h"

#include <cstdint>

namespace GMP {

class EnvelopeC;
class Point3DC;
class QuadTreeDataC;
class QuadTreeIteratorC;

class QuadTreeC {
public:
    using QuadrantT = QuadTreeQuadrantT;
    using TypeT = QuadTreeObjectC::TypeT;

    explicit QuadTreeC(DataFileC* file = nullptr);
    // A new empty index without data file; the index is not copied.
    QuadTreeC(const QuadTreeC& other);
    ~QuadTreeC();

    [[nodiscard]] int32_t AddObject(const QuadTreeObjectC& object);
    // Points: every entry of the point's leaf with that object identifier.
    // Rectangles: the rectangle with that object identifier and data item.
    [[nodiscard]] int32_t RemoveObject(const QuadTreeObjectC& object);
    [[nodiscard]] int32_t UpdateObject(const QuadTreeObjectC& oldObject, const QuadTreeObjectC& newObject);
    [[nodiscard]] int32_t RemoveAllObjects();

    // Points inside the envelope, then rectangles overlapping it.
    [[nodiscard]] int32_t QueryObjects(int32_t typeMask, const EnvelopeC& envelope, QuadTreeIteratorC& iterator) const;
    // Points by increasing horizontal distance from `reference`; the envelope
    // must be empty.
    [[nodiscard]] int32_t GetClosestObjects(int32_t typeMask, const EnvelopeC& envelope, const Point3DC& reference,
                                            QuadTreeIteratorC& iterator) const;
    // For a tree of WGS84 longitudes (X) and latitudes (Y) in radians: the
    // points by increasing distance on the ellipsoid from `reference` (the
    // iterator's distance: the straight line between the two points on the
    // ellipsoid, m). Plain distances of longitudes and latitudes would rank
    // a point a degree of longitude away at 60 degrees north as far as one a
    // degree of latitude away, twice its distance.
    [[nodiscard]] int32_t GetClosestObjectsOnEllipsoid(int32_t typeMask, const Point3DC& reference,
                                                       QuadTreeIteratorC& iterator) const;
    [[nodiscard]] int32_t GetEnvelope(EnvelopeC& envelope) const;
    uint32_t GetObjectCount() const;

    int32_t GetID() const;
    DataFileC* GetDataFile() const;
    [[nodiscard]] int32_t SetDataFile(DataFileC* file);
    DataFileC::SecurityLevel GetSecurityLevel() const;
    [[nodiscard]] int32_t SetSecurityLevel(DataFileC::SecurityLevel level);

    [[nodiscard]] int32_t Load(int32_t id, DataFileC* file);
    // `id` names the header record to overwrite (0: the own one); the
    // identifier of a newly stored index is read with GetID.
    [[nodiscard]] int32_t Store(DataFileC* file, int32_t* id);
    // Removes every record of the index from its file, or none.
    [[nodiscard]] int32_t Delete();
    // Changes that have not reached the file.
    bool IsDirty() const;
    // Every stored object is reachable once: the points of the leaves and
    // the distinct rectangles add up to the object count, and each
    // rectangle's reference count equals the leaf lists that hold it.
    bool TestTree() const;

protected:
    QuadTreeC& operator=(const QuadTreeC&) { return *this; }

private:
    [[nodiscard]] int32_t ClosestObjects(int32_t typeMask, const EnvelopeC& envelope, const Point3DC& reference,
                                         bool onEllipsoid, QuadTreeIteratorC& iterator) const;
    // Stores the index after an insertion as the write-through level asks:
    // always at level 2, after a new root, growth or split at level 1.
    [[nodiscard]] int32_t WriteBack(bool structural);

    QuadTreeDataC* m_data;
};

} // namespace GMP
