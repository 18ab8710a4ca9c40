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
// dies in the middle of its work:
//   3  (exclusive default) Every page change is written before the operation
//      returns, each page before any page or header that points to it: the
//      new half of a split before the shortened page, the parent last, a
//      record's keys before its image, whose last chunk completes the record.
//      Every record whose add returned 0 stays readable. The next exclusive
//      read/write open repairs the file: an add that was cut short is
//      completed or gone, the record count is counted again. A record being
//      updated or deleted when the writer died may be gone.
//   1, 2  The header (and at level 2 every leaf) is written at once, other
//      pages when the pool evicts them, at KRF_FlushFile and at close.
//   0  Pages and header are written only when evicted, flushed or closed.
//      At levels 0..2 the records present at the last KRF_FlushFile or close
//      are kept whenever the file opens again; records added since may be
//      missing or lack some of their keys. A file whose pages on disk no
//      longer form whole leaf chains is refused at open with -41.
//   4  Each operation sets the update marker before its first write and
//      clears it when everything is written back; a file left with the
//      marker set is refused at open with -40, as is any file whose writer
//      died inside an operation. Between operations nothing is lost.
// From its first write until everything is written back an exclusive writer
// at levels 0..3 keeps a second marker value in the header block; a file
// that still carries it is checked at open (and repaired by an exclusive
// read/write opener). Shared openers write everything back at the end of
// each operation and set no marker. The order of writes protects against
// the death of the process; against a power loss it holds as far as the
// system keeps the order of writes within one operation.

#include <cstdint>

struct KRF_ContextPrivate;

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
    std::uint8_t* recordBuffer = nullptr;
    std::int32_t recordBufferSize = 0;
    char fileName[100];
    // Longest wait for a lock held by another opener before the operation
    // gives up with -102 (the protocol's locks are held for one operation).
    std::int32_t lockWaitMilliseconds = 30000;
    // Set by an open: 1 when the file was left by an exclusive writer that
    // died before it wrote everything back, and this opener (exclusive,
    // read/write) repaired it; else 0.
    std::int32_t repairedAtOpen = 0;

    KRF_ContextPrivate* priv = nullptr;
};

// File life cycle.
int KRF_CreateFile(KRF_Context* ctx, const char* fileName, char modeLetter, int byteOrderKind,
                   const KRF_IndexDef* indexDefs);
int KRF_CreateFileEx(KRF_Context* ctx, const char* fileName, std::uint8_t* recordBuffer, int bufferSize,
                     char modeLetter, int byteOrderKind, const KRF_IndexDef* indexDefs);
int KRF_OpenFile(KRF_Context* ctx, const char* fileName, char modeLetter, int access,
                 const KRF_IndexDef* indexDefs);
int KRF_OpenFileEx(KRF_Context* ctx, const char* fileName, std::uint8_t* recordBuffer, int bufferSize,
                   char modeLetter, int access, const KRF_IndexDef* indexDefs);
int KRF_CloseFile(KRF_Context* ctx);
int KRF_Close(KRF_Context* ctx);

// Positioning.
int KRF_FindKey(KRF_Context* ctx, int indexNumber, const void* key, char keyKind, int mode);
int KRF_ReadSequential(KRF_Context* ctx, int indexNumber, int mode);
// The key of the entry that the last search or step through index
// `indexNumber` put the current record on, as that step saw it, without
// reading the record: copied into `key` (room for `size` bytes), its length
// into dataLength. -1 when the index does not stand on the current record
// (never stepped, run off its end, moved past since, its entry removed, or
// the current record taken from another index); -28 when `size` is short.
int KRF_GetCurrentKey(KRF_Context* ctx, int indexNumber, void* key, int size);

// Records.
int KRF_AddRecord(KRF_Context* ctx, KRF_FieldDesc* fields);
int KRF_ReadCurrent(KRF_Context* ctx, KRF_FieldDesc* fields);
int KRF_UpdateCurrent(KRF_Context* ctx, KRF_FieldDesc* fields);
int KRF_DeleteCurrent(KRF_Context* ctx, KRF_FieldDesc* fields);
int KRF_GetCurrentStatus(KRF_Context* ctx);
int KRF_GetFieldValue(KRF_Context* ctx, int indexNumber, KRF_FieldDesc* fields, int position, void* buffer);
int KRF_BuildCompoundKey(KRF_Context* ctx, KRF_FieldDesc* fields, int position, std::uint8_t* buffer);
// Bytes of a value of the fixed-size field type letter `type` (bit 7 is
// ignored); -1 for the letters of variable size (B, S, X) and unknown ones.
int KRF_ValueWidth(std::uint8_t type);

// Record locks.
int KRF_LockCurrent(KRF_Context* ctx);
int KRF_UnlockCurrent(KRF_Context* ctx);
int KRF_VerifyCurrent(KRF_Context* ctx);

// Header values.
int KRF_GetRecordCount(KRF_Context* ctx);
int KRF_NumRecords(KRF_Context* ctx);
// Takes the file's next record number into recordNumber; -38 once every
// number up to the largest 32-bit one has been taken.
int KRF_NextRecordNumber(KRF_Context* ctx);
int KRF_SetNextRecordNumber(KRF_Context* ctx, std::int32_t number);
int KRF_GetCustomHeader(KRF_Context* ctx, void* buffer, int size);
int KRF_SetCustomHeader(KRF_Context* ctx, const void* data, int size);
int KRF_AddIndex(KRF_Context* ctx, int indexNumber, int treeNumber);

// Durability and engine state.
int KRF_FlushFile(KRF_Context* ctx);
int KRF_SetSecurityLevel(KRF_Context* ctx, int level);
void KRF_InitEngineState();
void KRF_GetEngineState(std::int32_t* bufferSetting, std::int32_t* poolReady, void** poolHead, void** scanCursor,
                        void** scanPredecessor);
void KRF_SetEngineState(std::int32_t bufferSetting, std::int32_t poolReady, void* poolHead, void* scanCursor,
                        void* scanPredecessor);
int KRF_ResetEngine();
int KRF_SetBufferPages(int count);

// Copies the content of `source` into the freshly created `destination`.
int KRF_CompactCopy(KRF_Context* source, void* reserved, KRF_Context* destination);

// File layer, also used directly for files that are not record files.
int KRF_OsCreateNew(KRF_Context* ctx, const char* fileName);
int KRF_OsOpen(KRF_Context* ctx, const char* fileName, int access);
int KRF_OsClose(KRF_Context* ctx);
int KRF_OsSeek(KRF_Context* ctx, std::int32_t a, std::int32_t b, std::int32_t c);
int KRF_OsRead(KRF_Context* ctx, void* buffer, int length);
int KRF_OsWrite(KRF_Context* ctx, const void* buffer, int length);
int KRF_CompareStrings(const char* a, const char* b);
