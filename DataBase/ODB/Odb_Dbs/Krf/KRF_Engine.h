#pragma once
// Keyed record file engine: record files of 1024-byte pages behind a
// 1024-byte header block, up to twenty indices a file kept as B+ trees,
// records stored as the data of the record-number index, shared between
// processes through byte-range locks in the header block.
//
// Every operation takes the caller's KRF_Context first and returns 0 or a
// positive search outcome on success, a negative code on failure; values
// such as record numbers and counts come back in fields of the context.
// The page pool and working buffers are process-wide; one task uses the
// engine at a time (see KRF_GetEngineState / KRF_SetEngineState).
//
// What each security level (KRF_SetSecurityLevel) keeps when the process
// dies in the middle of its work. A read/write opener keeps a rollback
// journal beside the file (hidden: ".<name>.jnl") while it writes:
// before a page or the header block that the file held when the current
// transaction began is first overwritten, its bytes go to the journal; once
// the file is complete on disk again the journal is emptied, and it is
// removed at close. The next open of a file whose journal still holds a
// transaction puts those bytes back: every operation, and every stretch
// between flushes, is all there or not at all.
//   4  One operation is one transaction. Before its first write the update
//      marker goes to disk; the operation's pages, the journal and the file
//      are synced before it returns, so an operation that returned also
//      survives a power cut. A plain open (KRF_OpenFile, read-only or
//      read/write) of a file whose writer died inside an operation is
//      refused with -40 (KRF_INTERRUPTED), as promised; KRF_OpenFileForRepair
//      brings it back to its last complete operation, with every record
//      whose add, update or delete returned.
//   3  (exclusive default) One operation is one transaction: every page is
//      written as it changes and the file synced before the operation
//      returns. An add, update or delete that returned keeps its result; one
//      cut short leaves the record as it was before it (never gone, never
//      with some of its keys). The next exclusive read/write open rolls the
//      file back without asking. The journal is not synced on its own: the
//      promise holds against the death of the process, and against a power
//      loss as far as the system keeps the order of writes.
//   1, 2  The header is written at the end of every operation (and at level
//      2 every leaf as it changes), other pages when the pool evicts them, at
//      KRF_FlushFile and at close. As at level 0 the file is synced only by a
//      flush, a close or a level change: what an operation wrote is the
//      system's once it returned, which the death of the process keeps.
//   0  Pages and header are written only when evicted, flushed or closed.
//      At levels 0..2 a transaction runs from flush to flush (or close): the
//      next open finds the file as of the last KRF_FlushFile or close that
//      returned, every record acknowledged by then as it was left, changes
//      since then undone. Changing the level flushes first.
// A file whose writer died is never left unusable: an exclusive read/write
// opener repairs it at open (repairedAtOpen tells); a read-only opener
// repairs it in memory, reading the file as the repair would leave it
// without writing to it; a shared read/write opener repairs it through an
// exclusive open of its own when nobody else has the file open, and is
// refused with KRF_NEEDS_REPAIR while somebody does. Shared
// read/write openers write everything back at the end of each operation:
// each operation (or each transaction of several, see KRF_BeginTransaction)
// is one transaction of the journal, which they take in turns under the
// writer lock, so an operation cut short is taken back whole; until the
// next writer takes it back, readers and writers between their own
// operations read the file as it was before it. A file that carries the
// marker of a writer that died but has no journal to take it back (the
// writer died between two transactions, or the file was copied without its
// journal) is checked leaf chain by leaf chain and repaired the same way,
// or refused with -41 when its pages cannot be put together again.

#include <cstdint>
#include <functional>

struct KRF_ContextPrivate;

// Results: 0 is success, a positive result a search outcome (see
// KRF_FindKey), every failure one of these.
// No entry for the key, the end of an index, a key a unique index holds
// already, or a system call other than a read that refused.
constexpr int KRF_FAILED = -1;
constexpr int KRF_NO_SUCH_INDEX = -2;        // an index number or field position outside the file's
constexpr int KRF_INVALID_CONTEXT = -3;      // the context is not open
constexpr int KRF_NO_RESOURCE = -4;          // no page buffer, free page or record number to be had
constexpr int KRF_NOT_A_RECORD_FILE = -5;    // the header block carries no signature
constexpr int KRF_WRITE_FAILED = -8;         // the system wrote less than asked (disk full)
constexpr int KRF_SHORT_READ = -9;           // the file ends before the bytes asked for
// The system refused a read of the file (an I/O error): told apart from
// KRF_FAILED, so that a search cut short by it is not taken for a key that
// is not there.
constexpr int KRF_READ_FAILED = -10;
constexpr int KRF_BROKEN_RECORD = -12;       // a record's data chunks are missing or out of order
constexpr int KRF_MISSING_KEY_VALUE = -14;   // a compound key's segment has no value
constexpr int KRF_NO_CURRENT_RECORD = -16;   // no current record, or it is gone
// The record-number index has no image for the current record, or one
// already for a new record's number.
constexpr int KRF_RECORD_NUMBER_CLASH = -18;
constexpr int KRF_BAD_IMAGE = -20;           // a stored record image that does not parse
constexpr int KRF_BAD_CHECKSUM = -21;        // a stored record image whose checksum is wrong
constexpr int KRF_BAD_FIELD_TYPE = -22;      // a field list names an unknown type letter
constexpr int KRF_KEY_TYPE_MISMATCH = -23;   // a key of another type than its index's
constexpr int KRF_BAD_DUPLICATE_CODE = -24;  // a field's duplicate code is not D, N or U
constexpr int KRF_BAD_FIELD_LENGTH = -25;    // a field longer than a record or a key allows
constexpr int KRF_VALUE_TOO_LONG = -26;      // a text longer than its field, a compound key too long
constexpr int KRF_BAD_INDEX_NUMBER = -27;    // an index definition or key field above index 15
constexpr int KRF_BUFFER_TOO_SMALL = -28;    // the caller's buffer cannot hold the value
constexpr int KRF_FILE_EXISTS = -29;         // a create found a file of that name
constexpr int KRF_CORRUPT_PAGE = -30;        // a page or header whose links or shape do not fit
constexpr int KRF_BAD_NEW_PAGE = -31;        // an allocated page lies past the pages in use
constexpr int KRF_BAD_BYTE_ORDER = -32;      // a create with a byte order other than 1..3
constexpr int KRF_READ_ONLY = -33;           // a change through a read-only opener
constexpr int KRF_OUT_OF_MEMORY = -34;
constexpr int KRF_INDEX_DEFS_MISMATCH = -35; // index definitions that do not match the file's
constexpr int KRF_BAD_COMPOUND_KEY = -37;    // a compound key definition the engine cannot use
constexpr int KRF_NO_MORE_NUMBERS = -38;     // every record number has been taken
constexpr int KRF_INTERRUPTED = -40;         // level 4: an operation was cut short
constexpr int KRF_DAMAGED_FILE = -41;        // a dead writer's pages do not fit together
// Left by a writer that died, and open elsewhere: a shared read/write opener
// cannot repair it now; an exclusive read/write opener can, once it is alone.
constexpr int KRF_NEEDS_REPAIR = -42;
constexpr int KRF_PAGE_BEFORE_FILE = -43;    // a negative page number
constexpr int KRF_PAGE_PAST_END = -47;       // a page number past the pages in use
constexpr int KRF_OPEN_REFUSED = -101;       // neither a shared nor an exclusive open was granted
constexpr int KRF_LOCK_TIMEOUT = -102;       // another opener held a lock longer than lockWaitMilliseconds
constexpr int KRF_LOCKED_ELSEWHERE = -104;   // the record is locked by another living opener
constexpr int KRF_LOCKED_HERE = -105;        // the record is locked by this opener
constexpr int KRF_NOT_LOCKED = -106;         // the record is locked by nobody
constexpr int KRF_CHANGE_NOT_LOCKED = -107;  // a shared change of a record this opener has not locked
constexpr int KRF_NO_OPENER_SLOT = -109;     // every shared opener slot is taken
constexpr int KRF_UNLOCK_FAILED = -116;      // a record lock could not be released before a search

// One segment of a compound key; a table of them ends with key type 31.
struct KRF_KeySegment {
    std::uint8_t keyType;
    std::int32_t fieldPosition;
    std::uint8_t maxLength;    // strings and counted bytes; 0 means 242
    std::uint8_t descending;   // nonzero: the segment sorts downwards
};

// One index of a table; a table of them ends with index number 0.
struct KRF_IndexDef {
    std::uint8_t indexNumber;   // 1..15
    std::uint8_t keyType;       // 0..23
    const KRF_KeySegment* segments;  // compound keys (type 8), else null
};

// One field of a record; a list of them ends with type letter 'E'.
struct KRF_FieldDesc {
    std::uint8_t type;          // letter; bit 7: neither stored nor indexed
    std::uint8_t keyCode;       // key type 0..23, 'S' (type 0) or 'N' (no key)
    std::uint8_t duplicateCode; // 'D' shared keys allowed, 'N'/'U' unique
    std::int16_t length;        // bytes of a 'B' value, buffer size of an 'S' value
    std::uint8_t indexNumber;   // 0..15, 0: no index
    void* value;                // null: no value
};

struct KRF_Context {
    KRF_Context();
    // A context that is still open is closed, so that no pool page keeps
    // naming it after it is gone.
    ~KRF_Context();
    KRF_Context(const KRF_Context&) = delete;
    KRF_Context& operator=(const KRF_Context&) = delete;

    // Validity mark V A L I D A T E and state letter ('O' open, 'C' closed).
    char mark[8];
    char state;

    std::int32_t recordNumber = 0;
    std::int32_t dataLength = 0;
    std::int32_t lastResult = 0;
    std::int32_t detailResult = 0;
    std::int32_t systemError = 0;
    std::int32_t currentRecord = -1;
    std::int32_t lockedRecord = -1;
    std::uint8_t statusByte = 0;
    std::int32_t presetRecordNumber = -1;
    std::int32_t validate = 1;
    std::int32_t reclaimPages = 0;
    std::int32_t recycleNumbers = 1;
    std::int32_t writeUnlocked = 0;
    // 0 for a file that never has to outlive the running system (its owner
    // removes it at every start): the file is not synced to disk by an
    // operation, a flush, a close or a repair (nor is its journal, but at
    // level 4), since a sync only guards against a crash of the system or a
    // power cut. What the death of one process needs stays: every write goes
    // to the system at its time, the journal takes back an operation cut
    // short. Every open and create sets it back to 1.
    std::int32_t durable = 1;
    std::uint8_t* recordBuffer = nullptr;
    std::int32_t recordBufferSize = 0;
    char fileName[100];
    // Longest wait for a lock held by another opener before the operation
    // gives up with -102 (the protocol's locks are held for one operation).
    std::int32_t lockWaitMilliseconds = 30000;
    // Set by an open: 1 when the file was left by an exclusive writer that
    // died (its journal or its marker was still there), and this read/write
    // opener made it whole: took back or repaired what the writer left
    // unfinished, or found it whole (the writer died between two
    // transactions); else 0. A writer that closed the file leaves neither.
    std::int32_t repairedAtOpen = 0;

    KRF_ContextPrivate* priv = nullptr;
};

// File life cycle.
[[nodiscard]] int KRF_CreateFile(KRF_Context* ctx, const char* fileName, char modeLetter, int byteOrderKind,
                                 const KRF_IndexDef* indexDefs);
[[nodiscard]] int KRF_CreateFileEx(KRF_Context* ctx, const char* fileName, std::uint8_t* recordBuffer, int bufferSize,
                                   char modeLetter, int byteOrderKind, const KRF_IndexDef* indexDefs);
// A new file under a name of the caller's own that no other opener uses,
// which the caller gives its real name (a link) once it is whole. The
// caller makes that name first, an empty file that it holds (os/FileHold.h)
// until the file has its real name, so that a sweep of what makers that
// died left never takes it; the new file is written into it (-1, with
// systemError EEXIST, when the file there holds bytes: it is left as it
// is), and a failure leaves it to the caller. Open exclusively at
// write-through level 0, without a journal: nothing of it reaches the disk
// before its close, which writes it back and syncs it.
[[nodiscard]] int KRF_CreateFileAside(KRF_Context* ctx, const char* fileName, std::uint8_t* recordBuffer,
                                      int bufferSize, int byteOrderKind, const KRF_IndexDef* indexDefs);
// Right after an exclusive open of a file its caller made and synced whole
// (KRF_CreateFileAside and its close): nothing of it waits in the system's
// cache, so a flush or close with nothing written since syncs nothing. No
// effect on a shared opener, nor on a file its open repaired.
void KRF_TakeOpenedAsSynced(KRF_Context* ctx);
[[nodiscard]] int KRF_OpenFile(KRF_Context* ctx, const char* fileName, char modeLetter, int access,
                               const KRF_IndexDef* indexDefs);
[[nodiscard]] int KRF_OpenFileEx(KRF_Context* ctx, const char* fileName, std::uint8_t* recordBuffer, int bufferSize,
                                 char modeLetter, int access, const KRF_IndexDef* indexDefs);
// The exclusive open that repairs what a writer that died left at any
// level, a level 4 file refused with KRF_INTERRUPTED included. With access 2
// (read/write) the file is brought back to its last complete operation
// (below level 4: its last complete transaction) and repairedAtOpen is set;
// with access 1 it is read as that repair would leave it, and nothing is
// written. A file that needs nothing opens as with
// KRF_OpenFileEx(..., 'E', access, ...).
[[nodiscard]] int KRF_OpenFileForRepair(KRF_Context* ctx, const char* fileName, std::uint8_t* recordBuffer,
                                        int bufferSize, int access, const KRF_IndexDef* indexDefs);
[[nodiscard]] int KRF_CloseFile(KRF_Context* ctx);
[[nodiscard]] int KRF_Close(KRF_Context* ctx);

// Positioning. -1 (KRF_FAILED) when no entry answers the search or step; a
// read the system refused on the way is KRF_READ_FAILED, never -1.
[[nodiscard]] int KRF_FindKey(KRF_Context* ctx, int indexNumber, const void* key, char keyKind, int mode);
[[nodiscard]] int KRF_ReadSequential(KRF_Context* ctx, int indexNumber, int mode);
// The key of the entry that the last search or step through index
// `indexNumber` put the current record on, as that step saw it, without
// reading the record: copied into `key` (room for `size` bytes), its length
// into dataLength. -1 when the index does not stand on the current record
// (never stepped, run off its end, moved past since, its entry removed, or
// the current record taken from another index); -28 when `size` is short.
[[nodiscard]] int KRF_GetCurrentKey(KRF_Context* ctx, int indexNumber, void* key, int size);

// Records. An add answers KRF_NO_MORE_NUMBERS once every record number has
// been taken and no freed one is left.
[[nodiscard]] int KRF_AddRecord(KRF_Context* ctx, KRF_FieldDesc* fields);
[[nodiscard]] int KRF_ReadCurrent(KRF_Context* ctx, KRF_FieldDesc* fields);
[[nodiscard]] int KRF_UpdateCurrent(KRF_Context* ctx, KRF_FieldDesc* fields);
[[nodiscard]] int KRF_DeleteCurrent(KRF_Context* ctx, KRF_FieldDesc* fields);
[[nodiscard]] int KRF_GetCurrentStatus(KRF_Context* ctx);
[[nodiscard]] int KRF_GetFieldValue(KRF_Context* ctx, int indexNumber, KRF_FieldDesc* fields, int position,
                                    void* buffer);
[[nodiscard]] int KRF_BuildCompoundKey(KRF_Context* ctx, KRF_FieldDesc* fields, int position, std::uint8_t* buffer);
// Bytes of a value of the fixed-size field type letter `type` (bit 7 is
// ignored); -1 for the letters of variable size (B, S, X) and unknown ones.
[[nodiscard]] int KRF_ValueWidth(std::uint8_t type);

// Record locks.
[[nodiscard]] int KRF_LockCurrent(KRF_Context* ctx);
[[nodiscard]] int KRF_UnlockCurrent(KRF_Context* ctx);
[[nodiscard]] int KRF_VerifyCurrent(KRF_Context* ctx);

// Header values.
[[nodiscard]] int KRF_GetRecordCount(KRF_Context* ctx);
[[nodiscard]] int KRF_NumRecords(KRF_Context* ctx);
// Takes the file's next record number into recordNumber; -38 once every
// number up to the largest 32-bit one has been taken.
[[nodiscard]] int KRF_NextRecordNumber(KRF_Context* ctx);
// Takes up to `wanted` (at least 1) consecutive numbers with one write of the
// header: the first into recordNumber, how many into `taken` (fewer than
// wanted only where the numbers end; 0 on a failure); -38 when none is left.
[[nodiscard]] int KRF_TakeRecordNumbers(KRF_Context* ctx, std::int32_t wanted, std::int32_t& taken);
[[nodiscard]] int KRF_SetNextRecordNumber(KRF_Context* ctx, std::int32_t number);
[[nodiscard]] int KRF_GetCustomHeader(KRF_Context* ctx, void* buffer, int size);
[[nodiscard]] int KRF_SetCustomHeader(KRF_Context* ctx, const void* data, int size);
[[nodiscard]] int KRF_AddIndex(KRF_Context* ctx, int indexNumber, int treeNumber);

// Durability and engine state.
[[nodiscard]] int KRF_FlushFile(KRF_Context* ctx);
[[nodiscard]] int KRF_SetSecurityLevel(KRF_Context* ctx, int level);
void KRF_InitEngineState();
void KRF_GetEngineState(std::int32_t* bufferSetting, std::int32_t* poolReady, void** poolHead, void** scanCursor,
                        void** scanPredecessor);
void KRF_SetEngineState(std::int32_t bufferSetting, std::int32_t poolReady, void* poolHead, void* scanCursor,
                        void* scanPredecessor);
[[nodiscard]] int KRF_ResetEngine();
[[nodiscard]] int KRF_SetBufferPages(int count);
// Besides the pool, each exclusive opener keeps the pages the pool lets go
// of in a spare tier of its own (in memory about 1.5 KB a page: its bytes and
// their entry offsets), up to a bound that starts at KRF_DEFAULT_SPARE_PAGES
// (2 MB of pages) at every open, and never more pages than its file has.
// KRF_SetSparePages sets that bound, from the default to KRF_MOST_SPARE_PAGES
// (64 MB of pages); a file whose pages are read and changed all over (a
// spatial index) keeps its working set with a larger one. A tier holding more
// pages than the new bound lets go of those it took longest ago, writing the
// changed ones back; the first failed write is the answer. The opener also
// remembers the stored images of the large records it read or wrote last,
// one for every 64 pages of the bound (some 1 MB at the default, 33 MB at the
// largest bound, in memory besides the pages).
constexpr int KRF_DEFAULT_SPARE_PAGES = 2048;
constexpr int KRF_MOST_SPARE_PAGES = 65536;
[[nodiscard]] int KRF_SetSparePages(KRF_Context* ctx, int pages);

// One transaction across several record files of one directory (a job's):
// every change a member file takes between two commits of the group is
// there after the next open, in all of them, or in none. A file joins by
// KRF_JoinGroup; from then on its journal keeps its blocks from before the
// group's transaction until KRF_CommitGroup, whatever its level (an
// operation, a flush or a level change that would end its own transaction
// ends none). The commit writes every member back and syncs it; its commit
// point is the removal of the group's commit file, which the first change of
// a second member makes and names in each member's journal. A journal that
// names a commit file still there is rolled back at the next open; one whose
// commit file is gone (or names another transaction) belongs to a committed
// transaction and takes nothing back. Where only one file changed, its own
// journal is the commit point, as outside a group. A file that joins after
// the commit file was made (one the transaction itself creates) names it in
// its journal from its first change on, as the others do: what it held when
// it joined stays, what the transaction gave it goes with the rest. The
// commit file stays after a writer died until the caller has opened (and so
// rolled back) every member and removes it (KRF_RemoveAbandonedCommitFile).
// Closing a member commits the group first; when that commit fails the
// close answers its failure, and what the member changed stays in the
// group's transaction: a later commit of the group keeps it, the next open
// takes it back while the commit file is there.
// Should the member's own write-back fail at that close as well (or its
// change not be named in the transaction yet), the transaction cannot be
// kept whole: the group is broken. Every later commit of the group fails
// and leaves the commit file, and the next open of each member takes its
// part back; meanwhile no member writes (its write-back, and so a change at
// level 3, fails with KRF_WRITE_FAILED) and no file joins. A member that
// changed nothing in the transaction breaks nothing, whatever its close
// answers.
// Members may be shared read/write openers too. Their changes belong to the
// group's transaction only from KRF_BeginGroupTransaction to the next
// KRF_CommitGroup (or a member's close, which commits it): outside it each
// operation of a shared member is a transaction of its own, as for any
// shared writer. Inside it the group holds every shared member's writer and
// operation locks: other openers, in this process or another, wait for the
// commit and never see a part of it. A commit that fails before its commit
// point, or finds a shared member's file-changing call failed, takes the
// whole transaction back and answers the failure (KRF_WRITE_FAILED for a
// failed call); should a member's part not be put back in place (an
// exclusive member's waits for its next open), the group is broken as above. A writer that dies inside
// it leaves the commit file and the journals: a reader in another process
// (and a writer there between its own operations) reads every member as it
// was before the transaction while the commit file is there, and as the transaction left it once the commit file is gone;
// the next writer of a member takes its part back. Groups that use one
// commit file, in one process or several, have the same files as members
// (a job's): the begin of one removes the commit file a writer that died
// left, once it has taken back every member's part.
struct KRF_GroupPrivate;

struct KRF_Group {
    // `commitFileName`: the commit file, in the directory of the members.
    explicit KRF_Group(const char* commitFileName);
    // The members leave; what they changed since the last commit stays
    // uncommitted until their own next transaction ends.
    ~KRF_Group();
    KRF_Group(const KRF_Group&) = delete;
    KRF_Group& operator=(const KRF_Group&) = delete;

    KRF_GroupPrivate* priv = nullptr;
};

// A read/write opener of a file in the commit file's directory joins (an
// exclusive one's own transaction, when one runs, is completed first); a
// reader is left as it is. A shared writer that joins while the group's
// transaction runs enters it at once, when its writer lock is free now
// (else -102 at once: waiting for it while holding the other members'
// could wait for a group that waits for those). -1 for a file of another
// directory, one in another group or a shared writer inside a transaction
// of its own; KRF_WRITE_FAILED while the group is broken.
[[nodiscard]] int KRF_JoinGroup(KRF_Group* group, KRF_Context* ctx);
// The transaction of the group's shared members begins (an exclusive
// member's always runs). Every shared member's writer and operation locks
// are taken in the order of the members' file names (lockWaitMilliseconds
// each, then -102, and none is kept), and what a writer that died left
// unfinished in them taken back. A begin that fails ends the members it
// began; one whose end fails (its lock held until its close) breaks the
// group. -1 while one runs; KRF_WRITE_FAILED while the group is broken; KRF_INTERRUPTED for a member at level 4 that waits
// for KRF_OpenFileForRepair.
// Once it holds those locks, the begin removes a commit file there that the
// group did not make and that its maker no longer holds: a group holds the
// commit file it made open from its making until it removes it or the group
// ends, and a process that dies lets go of it. Such a file was left by a
// writer that died or gave up, and the begins took its members' parts back.
// One its maker still holds is a live transaction's (also of a group
// without shared members, which takes no lock): it stays, and the begin
// answers -102 (none of the members begun stays begun), as a held lock.
// Where no commit file is there the begin removes the name all the same: a
// group without shared members could lose one that another process's
// group makes at that very moment (a group with shared members holds their
// locks, which keep every group of the same files from writing).
[[nodiscard]] int KRF_BeginGroupTransaction(KRF_Group* group);
// Commits what the members changed since the last commit; they stay members.
[[nodiscard]] int KRF_CommitGroup(KRF_Group* group);
// For a caller with a change of its own in the group's transaction (a file
// it writes aside before the commit and puts in place after it): the
// commit file is made now, when it is not there yet, and named in the
// journal of every member that writes, so that the commit point is its
// removal however many members change. While the commit file is there the
// caller's change is to be taken back, once it is gone to be finished.
[[nodiscard]] int KRF_MakeGroupCommitFile(KRF_Group* group);
// For a caller whose own change beside the group (see above) committed but
// is not finished yet: its file is still where a change of the running
// transaction would be, to be taken back while a commit file is there.
// `finish` runs before the group makes its next commit file and finishes
// it; a non-zero answer (a negative one, outside the engine's results) makes
// no commit file, and the change that needed one fails with that answer, so
// that the caller learns its own reason.
void KRF_FinishBeforeCommitFile(KRF_Group* group, std::function<int()> finish);
// Whether the group's transaction can no longer commit: its caller closes
// the members, whose next opens take it back, and begins another group.
[[nodiscard]] bool KRF_GroupBroken(const KRF_Group* group);
// For a caller that takes back what a writer that died left (it opens every
// member, then removes the commit file): whether the commit file is held
// open by the group that made it, in this process or another, so that it
// belongs to a live transaction and nothing of it is to be taken back.
[[nodiscard]] bool KRF_CommitFileInUse(const char* commitFileName);
// Removes a commit file that its maker no longer holds: 0 when it is gone
// (also when it was not there), -102 when its maker holds it, else
// KRF_WRITE_FAILED.
[[nodiscard]] int KRF_RemoveAbandonedCommitFile(const char* commitFileName);

// One transaction of several operations for a shared read/write opener (a
// unit of work in a file that other processes share; one across several
// files is a group's, see KRF_BeginGroupTransaction; an exclusive opener
// joins a KRF_Group instead). From KRF_BeginTransaction to its commit or
// abort the opener holds the writer lock and the operation lock
// exclusively: other openers, in this process or another, wait for its end
// (lockWaitMilliseconds each, then -102) and never see a part of it. Its
// operations, flushes and level changes end nothing: the journal keeps the
// file's blocks from before the transaction, whatever the pool writes on
// the way. KRF_CommitTransaction writes the file back and syncs it; the
// emptied journal is its commit point. KRF_AbortTransaction, and a close
// before the commit, put back what the transaction changed. A writer that
// dies inside one leaves its journal: a reader reads the file as it was
// before the transaction, and the next writer takes the whole transaction
// back (at level 4 the file waits for KRF_OpenFileForRepair, as after an
// operation cut short). An operation that fails on a file-changing call
// inside a transaction leaves it nothing but its take-back: later
// operations fail with KRF_WRITE_FAILED, and the commit takes it back and
// answers KRF_WRITE_FAILED; so does a commit whose own writes fail. The
// begin answers -1 for an exclusive opener, while a transaction or an
// operation of the opener runs, KRF_READ_ONLY for a reader, -102 when the
// locks are not had; commit and abort answer -1 when none runs or the
// transaction is a group's.
[[nodiscard]] int KRF_BeginTransaction(KRF_Context* ctx);
[[nodiscard]] int KRF_CommitTransaction(KRF_Context* ctx);
[[nodiscard]] int KRF_AbortTransaction(KRF_Context* ctx);

// Copies the content of `source` into the freshly created `destination`.
[[nodiscard]] int KRF_CompactCopy(KRF_Context* source, void* reserved, KRF_Context* destination);

// File layer, also used directly for files that are not record files.
[[nodiscard]] int KRF_OsCreateNew(KRF_Context* ctx, const char* fileName);
[[nodiscard]] int KRF_OsOpen(KRF_Context* ctx, const char* fileName, int access);
[[nodiscard]] int KRF_OsClose(KRF_Context* ctx);
[[nodiscard]] int KRF_OsSeek(KRF_Context* ctx, std::int32_t a, std::int32_t b, std::int32_t c);
[[nodiscard]] int KRF_OsRead(KRF_Context* ctx, void* buffer, int length);
[[nodiscard]] int KRF_OsWrite(KRF_Context* ctx, const void* buffer, int length);
[[nodiscard]] int KRF_CompareStrings(const char* a, const char* b);
