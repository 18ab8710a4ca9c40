#pragma once
// The write primitives of the record layer: storing, rewriting and deleting
// the current record of a file slot (with the record lock of files opened
// shared and the project's modification time), keeping a record's extension
// part through a rewrite, the table-header counters, re-pointing code
// instances, the raw-measurement link, and the journal that undoes the steps
// of a multi-step operation that fails part-way.
#include "ODB/Odb_Dbs/Krf/KRF_Engine.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"
#include "ODB/Odb_Dbs/St4/ST4_Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ODM {
class PositionC;
}
namespace SDI {
class GPSMeasDataImplC;
}

// The layer's code for an engine result: -1 duplicate key 3340, -8 short
// write 3348, -10 failed read 3334, -26 bad string 3335, -34 no memory 3354,
// -38 no record number left 3367; other codes as they are.
[[nodiscard]] short ST4I_EngineResult(int engineResult);

// Stores the image behind `fields` as a new record of an open file under the
// number and tag preset in its context; the layer's code of the engine's answer.
[[nodiscard]] short ST4I_StoreRecord(KRF_Context* ctx, KRF_FieldDesc* fields);
// Stores the image behind `fields` as a new record of the slot's file under
// the number and tag preset in its context (the file is opened first).
[[nodiscard]] short ST4I_AddRecord(int slot, KRF_FieldDesc* fields);
// Deletes the current record of the slot's file (locked first when shared:
// 3344 when the lock fails).
[[nodiscard]] short ST4I_DeleteCurrent(int slot, KRF_FieldDesc* fields);
// Rewrites the current record of the slot's file from `fields` (locked for
// the rewrite when shared: 3344).
[[nodiscard]] short ST4I_RewriteCurrent(int slot, KRF_FieldDesc* fields);
// Rewrites the current record of a type keeping its stored extension part
// (the types the write table marks so; others: 0, nothing done).
[[nodiscard]] short ST4I_RewriteBlobRecord(ST4_RECTYPE type);
[[nodiscard]] short ST4I_RewritePointRecord();
// Re-points the code instances of point `oldOwner` to `newOwner`; 0, or the
// result of the first rewrite that fails.
[[nodiscard]] short ST4I_MoveCodeInstances(std::uint32_t oldOwner, std::uint32_t newOwner);

// Raises (delta 1) or lowers (-1) the counter of `type` in the table header
// of the file that keeps it in the current session; the result of the write.
[[nodiscard]] short ST4I_ChangeTableCount(ST4_RECTYPE type, int delta);
// Counts the records of every type whose count the table header of the
// open slot's file keeps, and writes the header again where a count
// differs: a writer that died between a record and its count left it one
// off.
[[nodiscard]] short ST4I_RecountTableCounts(int slot);
// Whether the file of a type keeps the type's count in its table header
// (false: its file's record count counts it).
bool ST4I_CountedInHeader(ST4_RECTYPE type);
// The count the table header keeps; 3334 when the header cannot be read.
[[nodiscard]] short ST4I_TableCount(ST4_RECTYPE type, std::uint32_t& count);

// The raw-measurement link. Update: the current point image with the deleted
// mark from `flag` 1 or its status; 0 or 3334. Save: saves or updates the
// coordinate's raw-measurement record and takes its link into the coordinate
// and the point image (unless sub-class 6); a new record saved into another
// file than the one the job's path and its tag name is left unlinked (the
// link is cleared), since the job could not follow it. 0 or -1.
[[nodiscard]] short ST4I_UpdateMdbRecord(std::uint16_t flag);
[[nodiscard]] short ST4I_SaveMdbRecord(void* pointData, ST4_COORD& coord, const SDI::GPSMeasDataImplC* measurement,
                                       const ODM::PositionC* position);
// Remembers in the open journal (if any) a step outside the record files
// (the raw-measurement store, the spatial index) with the call that takes it
// back; the call answers whether it did (a step it could not take back is
// reported with the others).
void ST4I_JournalUndo(std::function<bool()> undo);
// Remembers in the open journal (if any) how to put a raw-measurement record
// back when the operation fails: its link (`tag`, `mdbNumber`), the point
// record number and point id (`pointKey`, cut at its first newline) and the
// deleted mark it had, sent to the update callback with no measurement. A
// save of a new record is remembered by ST4I_SaveMdbRecord itself (put back
// as deleted, in the file the store saved it in); an update of a record by
// its caller, which knows what it was.
void ST4I_JournalRawRecord(const char* tag, std::uint32_t mdbNumber, std::uint32_t recordNumber,
                           const char* pointKey, bool deleted);
// Fills the raw-measurement point record (cleared first) for the point record
// `recordNumber` with point id `pointKey` (cut at its first newline).
void ST4I_FillMdbPointData(void* pointData, std::uint32_t recordNumber, const char* pointKey, bool deleted);

// Undoes the steps of one multi-step operation that fails part-way: while a
// journal is open in a session, every record stored, rewritten or deleted and
// every table header written through the primitives above is remembered; a
// journal closed without commit() puts them back, newest first. Journals
// nest: an inner one hands its steps to the outer one. The steps of a
// thread's journals are kept one after the other in one store of the
// thread's, which keeps its room from one operation to the next: a journal
// owns the steps from its first on.
class ST4I_WriteJournal {
public:
    ST4I_WriteJournal();
    ~ST4I_WriteJournal();
    ST4I_WriteJournal(const ST4I_WriteJournal&) = delete;
    ST4I_WriteJournal& operator=(const ST4I_WriteJournal&) = delete;

    // rc 0 commits, any other undoes the steps; gives rc back.
    short finish(short rc);

    struct Step;

private:
    friend void ST4I_JournalStep(Step&& step);
    void undo();

    // Where this journal's steps begin in the thread's store.
    std::size_t m_first = 0;
    ST4I_WriteJournal* m_outer = nullptr;
    bool m_open = true;
};

// Keeps the open journal (if any) out of the steps made while it lives: for
// work that no failure of the operation under way should take back.
class ST4I_JournalPause {
public:
    ST4I_JournalPause();
    ~ST4I_JournalPause();
    ST4I_JournalPause(const ST4I_JournalPause&) = delete;
    ST4I_JournalPause& operator=(const ST4I_JournalPause&) = delete;

private:
    ST4I_WriteJournal* m_paused;
};

// Tests only: the write step after `steps` more fails as a full disk would
// (3348); -1 switches this off.
void ST4I_FailWriteAfter(int steps);
