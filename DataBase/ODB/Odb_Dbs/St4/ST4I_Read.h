#pragma once
// The read side of the record layer: iteration positions, the read workers
// of each record type, the point worker with its main-coordinate lookup.
#include "ODB/Odb_Dbs/St4/ST4_Records.h"
#include "ODB/Odb_Dbs/St4/ST4_Types.h"

#include <atomic>
#include <cstdint>

// The records one call of a filtered worker may examine: n x 100, or any
// number for n = 0.
class RecordBudgetC {
public:
    explicit RecordBudgetC(std::uint32_t n) : m_limit(n * 100), m_unlimited(n == 0) {}
    // True once the limit is reached; counts the record otherwise.
    bool isUsedUp()
    {
        if (m_unlimited) {
            return false;
        }
        if (m_limit <= m_count) {
            return true;
        }
        ++m_count;
        return false;
    }

private:
    std::uint32_t m_limit;
    std::uint32_t m_count = 0;
    bool m_unlimited;
};

// The counts of ST4_CountReadsOf: the type counted (0 none) and its calls.
// A call of any other type costs one load and a branch.
extern std::atomic<ST4_RECTYPE> g_ST4I_CountedType;
extern std::atomic<unsigned long> g_ST4I_CountedFinds;
extern std::atomic<unsigned long> g_ST4I_CountedReads;
inline void ST4I_CountCall(ST4_RECTYPE type, std::atomic<unsigned long>& calls)
{
    if (g_ST4I_CountedType.load(std::memory_order_relaxed) == type) [[unlikely]] {
        calls.fetch_add(1, std::memory_order_relaxed);
    }
}

// The type whose position (and readIndex) the types sharing a file keep
// together; -1 for a type that is never re-established.
int ST4I_PositionType(ST4_RECTYPE type);

// Puts the type's file back on the iteration's record (`record` is the
// caller's structure of the type; for the point types a whole ST4_PNTCOORD) and
// re-reads it into the type's image. 0 nothing to do or done; 3353 a type
// without positions; 3347 an index the type has no key in; 3346 the
// iteration's record is gone (no longer where its key says); 3334 it is
// damaged or a read the system refused cut the return short.
[[nodiscard]] short ST4I_ReadRecord(ST4_RECTYPE type, const void* record, const ST4_ITERATORSTATE* state);
// The read index of an area iteration: its records come from a query of
// the spatial index's trees, in the order of the query, not from an index of
// the file.
constexpr int ST4I_AREA_INDEX = 9;

// Writes the positions of the type's group after a step onto the record
// its image holds (`index` as the iteration reads; ST4I_AREA_INDEX:
// `recordNumber` is the spatial query's entry).
void ST4I_RecordPosition(ST4_RECTYPE type, std::uint32_t recordNumber, int index, int sequence);
// The step to take when the iteration's record is gone (ST4I_ReadRecord
// answered 3346), into `sequence`: the file is put where the record stood,
// so that next and previous land on its neighbours; first or last when it
// has none on the side the step comes from. 0, or 3334 when a damaged entry
// or a read the system refused keeps that place from being found (`sequence`
// then as it was).
[[nodiscard]] short ST4I_SequenceAfterGone(ST4_RECTYPE type, const ST4_ITERATORSTATE& state, int& sequence);
// Clears the record number of the group's positions.
void ST4I_ForgetPosition(ST4_RECTYPE type);
// Ends a read whose step failed: the group's positions forget their record,
// the file is put back where the caller's iteration stood (`record` and
// `saved`: the structure and the iterator state as the caller passed them),
// `state` gets `saved` back, and the answer is 3346, or 3334 for a damaged
// record or a read the system refused (the records do not end there).
[[nodiscard]] short ST4I_EndFailedRead(ST4_RECTYPE type, const void* record, const ST4_ITERATORSTATE& saved,
                                       ST4_ITERATORSTATE& state, short failure);
// Puts the type's file back on the record its image holds. 0; 3336 for a
// read index the type cannot return through; 5 / 3353 for other types.
[[nodiscard]] short ST4I_RestoreTablePosition(ST4_RECTYPE type);

// Makes the type's store current (project, code list or transformation
// sets), its release entry sure and its file open: the open's result, or
// the selection's with `selected` false.
[[nodiscard]] short ST4I_OpenTypeStore(short handle, ST4_RECTYPE type, bool& selected);
// Sets the read index of the type and of the types sharing its file.
void ST4I_SetGroupReadIndex(ST4_RECTYPE type, int index);
// Reads the file's current record of the type into its image, with the
// variable-length parts the caller will own; 3346 for none of the type;
// 3334 for one that is damaged or a read the system refused.
[[nodiscard]] short ST4I_ReadTypeRecord(ST4_RECTYPE type);

// The read worker of every structure but points and features. 3346 when
// there is nothing to read; errors of the project selection unchanged.
[[nodiscard]] short ST4I_ReadTyped(short handle, ST4_RECTYPE type, void* record, int sequence, ST4_ITERATORSTATE& state,
                                   std::uint32_t budget);

// The point worker: one step in the view of `type` (point info, coordinate
// or both), on a whole point record.
[[nodiscard]] short ST4I_ReadPoint(short handle, ST4_PNTCOORD& record, int sequence, ST4_RECTYPE type,
                                   ST4_ITERATORSTATE& state, std::uint32_t budget);
// The main coordinate of a point id (see ST4_GetMain); the file stays where
// it was.
[[nodiscard]] short ST4I_GetMainCoordinate(short handle, const char* pointId, ST4_PNTCOORD& record);
// Coordinate quality of kind 1 (height), 2 (plan), 3 (spatial); 3362
// without the cofactors it needs.
[[nodiscard]] short ST4I_CalculateCQ(int kind, const ST4_COORD& coord, float& quality);
int ST4I_DimensionOfCrs(std::uint8_t coordSysKind, std::uint8_t heightKind);

// The point image read last, as the whole point structure.
void ST4I_PointImageOut(ST4_PNTCOORD& record);
