#pragma once
// Segment storage of a path: one part in memory (the current part), the
// others swapped out to a local part manager in the swap file. A path bound
// to an external store (the parts of a stored feature) reads its parts from
// there on demand, keeps every part it changes, adds or removes in the
// local manager, and journals them; saving into that store applies the
// journal. The same record keeps the path's count, length, envelope and end
// points.

#include "GMP_Envelope.h"
#include "GMP_Point3D.h"
#include "GMP_RefCountPtr.h"
#include "GMP_SegmentsPart.h"
#include "GMP_SegmentsPartManager.h"

#include <cstdint>
#include <vector>

namespace GMP {

class SegmentC;

class PathDataC {
public:
    // What becomes of a journaled part when the path is saved into its store.
    enum ChangeStateT : int32_t {
        ePlaceOnSave = 0,
        eAppend = 1,
        eInsertBefore = 2,
        eReplace = 3,
        eRemove = 4,
    };

    struct _PARTCHANGE {
        uint32_t firstIndex = 0;
        int32_t localId = 0;
        int32_t externalId = 0;
        int32_t state = eAppend;
    };

    PathDataC();
    // Every field is copied; the local parts are stored again as parts of
    // the copy, so two paths never share a swap object.
    PathDataC(const PathDataC& other);
    PathDataC& operator=(const PathDataC& other);
    ~PathDataC();

    [[nodiscard]] int32_t SelectPartForSegment(uint32_t index);
    // S_FALSE when the current part had not changed.
    [[nodiscard]] int32_t StoreCurrentPart();
    [[nodiscard]] int32_t ReadPartForSegment(uint32_t index, SegmentsPartC& part, bool& fromExternal);
    [[nodiscard]] int32_t ApplyPartChange(SegmentsPartManagerC* target, int32_t externalId, int32_t state, SegmentsPartC& part);
    [[nodiscard]] int32_t Reset();

    // Storage side of the path's edits. `lengthChange` is what the stored
    // parts gained; `envelopeChanged` tells whether the edited part's
    // envelope is no longer what it was.
    [[nodiscard]] int32_t Append(const SegmentC& segment);
    [[nodiscard]] int32_t Insert(const SegmentC& segment, uint32_t index, double& lengthChange);
    [[nodiscard]] int32_t Update(uint32_t index, const SegmentC& segment, double& lengthChange);
    [[nodiscard]] int32_t Remove(uint32_t index, double& lengthChange, bool& envelopeChanged);

    [[nodiscard]] int32_t GetStreamSizeForSegments(uint32_t& size);
    [[nodiscard]] int32_t SaveSegments(StreamC& stream);
    [[nodiscard]] int32_t LoadSegments(StreamC& stream);
    [[nodiscard]] int32_t SaveSegments(SegmentsPartManagerC* target);
    [[nodiscard]] int32_t SetSegmentsPartManager(SegmentsPartManagerC* manager);
    SegmentsPartManagerC* GetSegmentsPartManager() const { return m_external.Get(); }

    void SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference);

    Point3DC from;
    Point3DC to;
    SegmentsPartC current;
    SegmentsPartManagerC local;
    uint32_t count = 0;
    EnvelopeC envelope;
    double length = 0.0;
    bool changed = false;

private:
    [[nodiscard]] int32_t Edit(bool insert, const SegmentC& segment, uint32_t index, double& lengthChange);
    void ShiftJournal(uint32_t after, int32_t delta);
    void AddJournalEntry(const _PARTCHANGE& entry);
    // Ascending first index; entries with equal indexes keep their order.
    void SortJournal();
    bool IsRemoved(int32_t externalId) const;
    // The path now mirrors `target`: nothing is journaled or held locally.
    [[nodiscard]] int32_t Rebind(SegmentsPartManagerC* target);
    [[nodiscard]] int32_t ApplyJournal(SegmentsPartManagerC* target);

    RefCountPtrC<SegmentsPartManagerC> m_external;
    int32_t m_origin = eAppend;
    int32_t m_replaced = -1;
    std::vector<_PARTCHANGE> m_journal;
};

} // namespace GMP
