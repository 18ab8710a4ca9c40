#pragma once
// Putting the right record of a type under the cursor of its file: by record
// number, by stepping through an index several types share, by name, a live
// coordinate of a point id, and another record linking the same two keys.
// All work on the current session; results are 16-bit layer codes.
#include "ODB/Odb_Dbs/Krf/KRF_Engine.h"
#include "ODB/Odb_Dbs/St4/ST4_Types.h"

#include <cstdint>
#include <vector>

// The key a record structure of `type` carries (its first member; 16 bits
// for session information).
std::uint32_t ST4I_RecordKey(ST4_RECTYPE type, const void* record);
// The structure part of a type's session image (its first member is the key).
void* ST4I_ImageRecord(ST4_RECTYPE type);
// Writes the record number into the type's image (a point image: into
// its point info and its coordinate).
void ST4I_SetImageNumber(ST4_RECTYPE type, std::int32_t number);
// The stored key text of the session's image of a code-list type: the
// kind's digit, then the name.
const char* ST4I_CodeKeyOfImage(ST4_RECTYPE type);

// Reads the record the structure's key names into the type's image and makes
// it the current record of its file. 0; 3347 missing, of another type or
// without the point part asked for; 3334 when the record is there but a read
// the system refused (or a record that does not parse) keeps it from being
// read; 3352 coordinate-system file to convert; 5 / 3353 for types without a
// lookup.
[[nodiscard]] short ST4I_FindRecordByKey(ST4_RECTYPE type, void* record);
// Whether the file holds record `number` as a record tagged `tag` (of any
// tag when `tag` is negative), from its status alone: 0 when it does; 3347
// when the file has none of that number (none was ever stored under it, it
// is gone, or the file is not open) or one of another type; 3334 when its
// entry is damaged or a read the system refused keeps it from being read
// (ST4I_StateOf). The file is left on `number`.
[[nodiscard]] short ST4I_RecordStatus(KRF_Context* ctx, std::int32_t number, int tag);
// What a call answers for a record ST4I_FindRecordByKey did not find: 3334
// when a read the system refused kept it from being read (the record may be
// there), 3347 for every other answer; 0 when it was found.
[[nodiscard]] short ST4I_NotFoundUnlessRefused(short lookup);
// What a check answers from a search for a record its record would clash
// with: 3340 when the search found one (0), 0 when it found none (3347),
// and what the search answered otherwise: a search a refused read cut short
// is no proof that there is none.
[[nodiscard]] short ST4I_DuplicateIfFound(short search);
// Steps once (ST4_SEQUENCE 1 next, 2 previous, 3 first, 4 last) through the
// type's read index, on over records whose tag is not `tag` (0: any). 0 when
// a record of the type became current; 3347 when the index ends first; 3334
// when a damaged page or a read the system refused cut the steps short, or
// a record stepped to cannot be told (the position is given back on both).
[[nodiscard]] short ST4I_StepRecord(int slot, int step, ST4_RECTYPE type, std::uint8_t tag);
// After a step, on over records whose tag is not `tag`: 0, 3347 or 3334 as
// ST4I_StepRecord, the position not given back.
[[nodiscard]] short ST4I_SkipForeignRecords(int slot, ST4_RECTYPE type, int step, std::uint8_t tag);
void ST4I_ReturnToRecord(int slot, int step, ST4_RECTYPE type, std::int32_t recordNumber);
// Finds a record of a code-list or coordinate-system type by its name key
// with the engine's search mode (1 exact .. 5 equal or smaller); 0 found and
// read, 3347 none, 3334 engine or read failure.
[[nodiscard]] short ST4I_CheckUnique(ST4_RECTYPE type, void* record, int mode);
[[nodiscard]] short ST4I_MatchCodeKey(const char* searchKey, int kind, const char* storedKey);
// A live coordinate of `pointId` with the quality class: 0 found, 3347 none,
// 3334 when a damaged record or a refused read cut the search short.
[[nodiscard]] short ST4I_FindPointKeyVariant(const char* pointId, int coordClass, int qualityClass);
// Another record (a feature relation, code instance or attribute instance)
// linking the same two keys: 0, 3347 none, 3334 when a read the system
// refused cut the search short.
[[nodiscard]] short ST4I_FindDuplicateLink(ST4_RECTYPE type, const void* record);

// The record numbers of the entries of an index whose key equals `key`, in
// index order, into `records`; with `tag` 0 or above only those of records
// that carry it. 0, or 3334 when a read the system refused cut the walk or a
// tag's read short (the list is then not whole). The file is left on the
// last entry, or the last record whose tag was read.
[[nodiscard]] short ST4I_EqualKeyRecords(KRF_Context* ctx, int index, const void* key,
                                         std::vector<std::int32_t>& records, int tag = -1);
// How a walk that listed `records` ended, from the engine's result of its
// last step: 0 when it ran whole, with only the records that carry `tag`
// kept when `tag` is 0 or above; 3334 when a read the system refused cut it
// short or a tag cannot be read (the list is then not whole). The file is
// left on the last record looked at.
[[nodiscard]] short ST4I_WalkedRecords(KRF_Context* ctx, int engineResult, std::vector<std::int32_t>& records,
                                       int tag);
// What the engine's answer to a read, a step or a status query of one
// record says of that record. Every answer the layer gives about a record it
// met is decided from this one classification:
// - Present: the engine answered it;
// - Gone: there is none (never stored under that number, removed, no
//   current record, the index ended, or its file is not open);
// - Damaged: an index names it, but what is stored of it does not parse;
// - Refused: a read the system refused (or another failure of the engine,
//   such as a lock it waited for in vain) kept it from being read: it may
//   well be there.
// A keyed read answers 3347 for a record gone, an iteration 3346; both answer
// 3334 for a damaged record and a refused read: neither may pass for a record
// that is not there, and an iteration does not step over one (the records do
// not end there, and the caller is told). Code descriptors alone pass over a
// damaged one, as over one their filter rejects.
enum class ST4I_RecordState { Present, Gone, Damaged, Refused };
[[nodiscard]] ST4I_RecordState ST4I_StateOf(int engineResult);
// What a call answers for a record in `state`: 0 present, `gone` when there
// is none, 3334 damaged or refused.
[[nodiscard]] short ST4I_AnswerFor(ST4I_RecordState state, short gone);
// The context's current record from its entry in the record-number index:
// its state, and its tag when it is present (-1 otherwise).
struct ST4I_CurrentStatusT {
    ST4I_RecordState state;
    int tag;
};
[[nodiscard]] ST4I_CurrentStatusT ST4I_CurrentStatus(KRF_Context* ctx);
// The state of the context's current record as a record tagged `tag`: one
// there under another tag is none of it (Gone).
[[nodiscard]] ST4I_RecordState ST4I_CurrentStateAs(KRF_Context* ctx, int tag);
// In a file several types share: from the context's current record on
// through `index` in `direction` (1 forward, 2 back) over the records of
// other tags. 0 on a record tagged `tag`; 3347 when the index ends first;
// 3334 when a record on the way cannot be told, or a damaged page or a read
// the system refused cuts the steps short.
[[nodiscard]] short ST4I_StepToTag(KRF_Context* ctx, int index, int direction, int tag);
// The state of the context's current record after a read of it as a record
// tagged `tag` (any tag when negative) failed: its entry's state; Gone when
// the entry carries another tag (no record of the type is there); Damaged
// when it carries the tag (what is stored of the record does not parse).
[[nodiscard]] ST4I_RecordState ST4I_UnreadState(KRF_Context* ctx, int tag);
// Reads the context's current record of the type into its image (record copy
// or field list, as the type is read); 0 or 3334.
[[nodiscard]] short ST4I_ReadCurrentOf(ST4_RECTYPE type);
