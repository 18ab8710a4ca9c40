#pragma once
// Ordered list of rings that rings (their holes or islands) and areas (their
// outer boundaries) carry. The list holds one reference of each ring; copies
// of a list share the ring objects.

#include "GMP_RefCountPtr.h"

#include <cstdint>
#include <vector>

namespace GMP {

class RingC;
class SegmentsPartManagerC;
class SpatialReferenceC;
class StreamC;

class RingCollectionC {
public:
    RingCollectionC();
    RingCollectionC(const RingCollectionC& other);
    // The target's list becomes the source's rings, shared, not duplicated.
    RingCollectionC& operator=(const RingCollectionC& other);
    virtual ~RingCollectionC();

    // Sum of the rings' areas that are not NaN; NaN when no ring has one.
    virtual double GetArea() const;
    virtual uint32_t GetRingCount() const;
    // Null when there is no ring `index`.
    virtual RefCountPtrC<RingC> GetRing(uint32_t index) const;
    [[nodiscard]] virtual int32_t AddRing(const RefCountPtrC<RingC>& ring);
    [[nodiscard]] virtual int32_t RemoveRing(uint32_t index);
    [[nodiscard]] virtual int32_t RemoveAllRings();

protected:
    // Called for every ring that leaves this list (removed, or dropped by an
    // assignment), so an owner can drop its back link.
    virtual void OnRingLeaving(RingC& ring);

    // The rings' part of a segment stream: their count, then for each ring
    // its record and its own segment stream.
    [[nodiscard]] int32_t GetStreamSizeForRings(uint32_t& size) const;
    [[nodiscard]] int32_t SaveRings(StreamC& stream) const;
    // Empties the list and reads the rings, each as a new ring of `type`.
    [[nodiscard]] int32_t LoadRings(StreamC& stream, const RefCountPtrC<SpatialReferenceC>& reference, int32_t type);
    // Ring i into sub-manager i of `manager`, made when missing; sub-managers
    // beyond the rings are left as they are.
    [[nodiscard]] int32_t SaveRingsInto(SegmentsPartManagerC& manager) const;
    // A new ring of `type` for every sub-manager of `manager`, bound to it.
    [[nodiscard]] int32_t AttachRings(SegmentsPartManagerC& manager, const RefCountPtrC<SpatialReferenceC>& reference, int32_t type);

private:
    void Leave(const RefCountPtrC<RingC>& ring);

    std::vector<RefCountPtrC<RingC>> m_rings;
};

} // namespace GMP
