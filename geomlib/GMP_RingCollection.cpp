/*
 * Keeps an ordered list of shared rings, sums their areas, and saves them to or rebuilds them from
 * a segment stream or paged sub-managers. Code that drops rings changes the list first and then
 * hands them to Leave, which tells the owner through OnRingLeaving. Loading and attaching create
 * new rings of the caller's type and add them through the virtual AddRing, so a derived collection
 * can link or refuse them.
 */
#include "GMP_RingCollection.h"

#include "GMP_Numeric.h"
#include "GMP_Result.h"
#include "GMP_Ring.h"
#include "GMP_SegmentsPartManager.h"
#include "GMP_Stream.h"
#include "GMP_StreamIO.h"

#include <algorithm>

namespace GMP {

RingCollectionC::RingCollectionC() = default;

RingCollectionC::RingCollectionC(const RingCollectionC& other)
{
    *this = other;
}

RingCollectionC& RingCollectionC::operator=(const RingCollectionC& other)
{
    // Without this test a self-assignment would move the rings away and then copy back an empty
    // list.
    if (this != &other) {
        // The new list is taken first: rings in both lists stay alive.
        std::vector<RefCountPtrC<RingC>> old = std::move(m_rings);
        m_rings = other.m_rings;
        for (const RefCountPtrC<RingC>& ring : old) {
            // With A and B in the old list and B and C in the new one, only A is reported as
            // leaving.
            Leave(ring);
        }
    }
    return *this;
}

// OnRingLeaving is not called from here, so an owner with back links has to clear them in its own
// destructor.
RingCollectionC::~RingCollectionC() = default;

double RingCollectionC::GetArea() const
{
    // Rings whose area cannot be computed add nothing; when none can, the
    // sum is unknown rather than 0.
    double sum = GetQuietNAN4Double();
    for (const RefCountPtrC<RingC>& ring : m_rings) {
        const double area = ring->GetArea();
        if (!IsNAN(area)) {
            // The first usable area replaces the NaN: areas NaN, 5 and -2 take the sum from NaN to
            // 5 to 3.
            sum = IsNAN(sum) ? area : sum + area;
        }
    }
    return sum;
}

uint32_t RingCollectionC::GetRingCount() const
{
    return static_cast<uint32_t>(m_rings.size());
}

RefCountPtrC<RingC> RingCollectionC::GetRing(uint32_t index) const
{
    return index < m_rings.size() ? m_rings[index] : nullptr;
}

int32_t RingCollectionC::AddRing(const RefCountPtrC<RingC>& ring)
{
    if (!ring) {
        return E_INVALIDARG;
    }
    m_rings.push_back(ring);
    return S_OK;
}

int32_t RingCollectionC::RemoveRing(uint32_t index)
{
    if (index >= m_rings.size()) {
        return E_INVALIDARG;
    }
    // This reference keeps the ring alive after the erase, until Leave has finished with it.
    const RefCountPtrC<RingC> ring = m_rings[index];
    m_rings.erase(m_rings.begin() + index);
    Leave(ring);
    return S_OK;
}

int32_t RingCollectionC::RemoveAllRings()
{
    std::vector<RefCountPtrC<RingC>> old = std::move(m_rings);
    m_rings.clear();
    for (const RefCountPtrC<RingC>& ring : old) {
        Leave(ring);
    }
    return S_OK;
}

void RingCollectionC::OnRingLeaving(RingC&) {}

// Call it after the list has been changed. For A listed twice, removing one entry reports nothing
// and removing the other reports A; RemoveAllRings reports A twice, so an override must bear
// repeated calls.
void RingCollectionC::Leave(const RefCountPtrC<RingC>& ring)
{
    // A ring the list still holds (added twice, or kept by an assignment) stays linked.
    if (std::find(m_rings.begin(), m_rings.end(), ring) == m_rings.end()) {
        OnRingLeaving(*ring);
    }
}

int32_t RingCollectionC::GetStreamSizeForRings(uint32_t& size) const
{
    size = 4;
    for (const RefCountPtrC<RingC>& ring : m_rings) {
        uint32_t segments = 0;
        const int32_t result = ring->GetStreamSizeForSegments(segments);
        if (Failed(result)) {
            return result;
        }
        size += ring->GetStreamSize() + segments;
    }
    return S_OK;
}

int32_t RingCollectionC::SaveRings(StreamC& stream) const
{
    int32_t result = WriteU32(stream, GetRingCount());
    for (size_t i = 0; Succeeded(result) && i < m_rings.size(); ++i) {
        if (Succeeded(result = m_rings[i]->Save(stream, true, true))) {
            result = m_rings[i]->SaveSegments(stream);
        }
    }
    return result;
}

int32_t RingCollectionC::LoadRings(StreamC& stream, const RefCountPtrC<SpatialReferenceC>& reference, int32_t type)
{
    (void)RemoveAllRings();  // cannot fail
    uint32_t count = 0;
    int32_t result = ReadU32(stream, count);
    for (uint32_t i = 0; Succeeded(result) && i < count; ++i) {
        RefCountPtrC<RingC> ring = new RingC(reference);
        // Has to be set before AddRing, because RingC accepts only rings of the opposite type.
        ring->m_type = static_cast<RingC::RingTypeT>(type);
        // The depth decides the type: what the records hold is not taken.
        RingC::RingTypeT stored = RingC::RingTypeT(0);
        if (Succeeded(result = ring->LoadRecord(stream, stored)) &&
            Succeeded(result = ring->LoadSegmentsAs(stream, false))) {
            // A ring joins the list only once it is fully read; after a failure the rings read
            // before it stay.
            result = AddRing(ring);
        }
    }
    return result;
}

int32_t RingCollectionC::SaveRingsInto(SegmentsPartManagerC& manager) const
{
    const uint32_t existing = manager.GetPartManagerCount();
    for (uint32_t i = 0; i < m_rings.size(); ++i) {
        RefCountPtrC<SegmentsPartManagerC> child;
        // With three rings and one existing sub-manager, ring 0 reuses it and rings 1 and 2 get
        // new ones.
        int32_t result = i < existing ? manager.GetPartManager(i, child) : manager.CreatePartManager(child);
        if (Succeeded(result)) {
            result = m_rings[i]->SaveSegments(child.Get());
        }
        if (Failed(result)) {
            return result;
        }
    }
    return S_OK;
}

// Adds to the list without emptying it first, unlike LoadRings; a ring whose binding fails stays
// listed.
int32_t RingCollectionC::AttachRings(SegmentsPartManagerC& manager, const RefCountPtrC<SpatialReferenceC>& reference,
                                     int32_t type)
{
    const uint32_t count = manager.GetPartManagerCount();
    for (uint32_t i = 0; i < count; ++i) {
        RefCountPtrC<SegmentsPartManagerC> child;
        if (Failed(manager.GetPartManager(i, child))) {
            return E_FAIL;
        }
        RefCountPtrC<RingC> ring = new RingC(reference);
        ring->m_type = static_cast<RingC::RingTypeT>(type);
        const int32_t result = AddRing(ring);
        if (Failed(result)) {
            return result;
        }
        if (Failed(ring->SetSegmentsPartManager(child.Get()))) {
            return E_FAIL;
        }
    }
    return S_OK;
}

} // namespace GMP
