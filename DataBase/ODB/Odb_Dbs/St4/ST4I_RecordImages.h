#pragma once
// Copies between the record structures and the session's record images,
// the point key, reading a record with its variable-length parts, and the
// decoders of stored compound keys. All work on the current session.
#include "ODB/Odb_Dbs/St4/ST4_Records.h"
#include "ODB/Odb_Dbs/St4/ST4_Types.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The slot of the file that keeps a type's records in the current session:
// code-list types go to the session's code list, coordinate-system types to
// the project's file or the work directory's transformation sets as chosen.
int ST4I_SessionSlot(ST4_RECTYPE type);

// How a search or a step through an index (or a read of the record it
// stands on) ended, from the engine's result as ST4I_StateOf classifies it:
// 0 on an entry; `atEnd` when no entry answers it (the end of the index, or
// the record is gone), there is no record to step from or the file is not
// open; 3334 when a damaged page or record or a read the system refused cut
// it short, so that a walk it ended is not taken for whole, nor the entry it
// stopped before for the last.
[[nodiscard]] short ST4I_WalkResult(int engineResult, short atEnd = ST4_OK);

// What a search or step that found nothing answers: as ST4I_WalkResult
// with 3347 when no entry answers it, but 3346 when there is no record to
// step from.
[[nodiscard]] short ST4I_SearchResult(int engineResult);

// What a call answers from what one of its steps answered: 0, and 3334 (a
// read the system refused: the record may well be there, the records do not
// end there), as they are; `otherwise`, the call's own answer, for every
// other one.
[[nodiscard]] short ST4I_UnlessRefused(short answer, short otherwise);

// Reads the current record of the type's file into the type's image; with
// `load` 1 its variable-length parts too (buffers from std::malloc, owned by
// whoever takes the structure next). 0; 3346 no current record; 3334 other
// engine failures (and a feature loaded without a structure); 3353 for a
// type without managed parts; the unpacker's result for transformations and
// map projections.
[[nodiscard]] short ST4I_CopyRecord(ST4_FEATURE* feature, ST4_RECTYPE type, std::uint16_t load);

// Points the type's variable-length fields at the parts its image holds
// (`set`), or clears them (no part, length 0) after a store or rewrite.
void ST4I_SetImageParts(ST4_RECTYPE type, bool set);

// Releases the variable-length parts a read allocated in the caller's
// structure of `type` (application: second part first): buffer freed, pointer
// null, length 0, and the session's image forgets it. With `noCheck` 0 the
// handle is checked first. 0; 3334 when a part held no buffer; 3353 for a
// type without such parts.
[[nodiscard]] short ST4I_FreeBlobs(short handle, ST4_RECTYPE type, void* record, std::uint16_t noCheck);

// Direction 1: structure into the image; any other: image into structure.
void ST4I_CopyPointInfo(ST4_PNTINFO& info, int direction);
// 3334 when the point id and its class suffix do not fit the key text.
[[nodiscard]] short ST4I_CopyPointRecord(ST4_COORD& coord, int direction);
// A record of the code list (code group, code descriptor, attribute
// descriptor; other types: nothing): direction 1 fills the image and its key
// text, the name behind its kind's digit; any other restores the structure.
void ST4I_StoreKeyedText(ST4_RECTYPE type, void* record, int direction);
// Direction 2: image into structure; any other: structure into image.
void ST4I_CopyGeoidModelRecord(ST4_GEOIDMODEL* model, int direction);
void ST4I_CopyTesselRecord(ST4_TESSEL* model, int direction);

// `record` as the structure `Record`, const when the record is.
template <class Record, class Void>
auto& ST4I_RecordAs(Void* record)
{
    static_assert(std::is_void_v<std::remove_const_t<Void>>);
    return *static_cast<std::conditional_t<std::is_const_v<Void>, const Record, Record>*>(record);
}

// The coordinate-system records kept by their name (transformation sets,
// transformations, map projections, ellipsoids, geoid models and
// tessellations): each holds it in szName, with its time stamp in dTime.
// Calls `use` with `record` as the structure of `type` and answers true
// when `type` is one of them; false, `use` not called, for any other type.
template <class Void, class Use>
bool ST4I_WithNamedCoordSys(ST4_RECTYPE type, Void* record, Use&& use)
{
    switch (type) {
    case ST4_TRFSET::c_recordType: use(ST4I_RecordAs<ST4_TRFSET>(record)); return true;
    case ST4_TRANSFORM::c_recordType: use(ST4I_RecordAs<ST4_TRANSFORM>(record)); return true;
    case ST4_MAPPRJ::c_recordType: use(ST4I_RecordAs<ST4_MAPPRJ>(record)); return true;
    case ST4_REFELLIPS::c_recordType: use(ST4I_RecordAs<ST4_REFELLIPS>(record)); return true;
    case ST4_GEOIDMODEL::c_recordType: use(ST4I_RecordAs<ST4_GEOIDMODEL>(record)); return true;
    case ST4_TESSEL::c_recordType: use(ST4I_RecordAs<ST4_TESSEL>(record)); return true;
    default: return false;
    }
}

// The time stamp and the name of such a record; 0 and "" for other types.
inline double ST4I_NamedCoordSysTime(ST4_RECTYPE type, const void* record)
{
    double time = 0;
    ST4I_WithNamedCoordSys(type, record, [&](const auto& r) { time = r.dTime; });
    return time;
}

inline const char* ST4I_NamedCoordSysName(ST4_RECTYPE type, const void* record)
{
    const char* name = "";
    ST4I_WithNamedCoordSys(type, record, [&](const auto& r) { name = r.szName; });
    return name;
}

// Point key text: the point id, a newline, the quality class, a newline and
// the coordinate class (decimal, low 8 bits each). False, the text
// unchanged, when the result would not fit `capacity` bytes.
bool ST4I_MakePointKey(char* key, std::size_t capacity, int coordClass, int qualityClass);
// Cuts the key to its point id and gives the classes; the id's length, or 0
// (text unchanged, classes 0) for a text without a newline.
int ST4I_SplitPointKey(char* key, std::uint8_t& coordClass, std::uint8_t& qualityClass);
int ST4I_LineLength(const char* text);

// Decoders of stored compound keys (a length byte, then the segments). A
// text segment is cut to the field it goes to.
void ST4I_DecodeApplRoleKey(const std::uint8_t* key, std::uint32_t& application, char (&role)[17]);
void ST4I_DecodeApplTimeKey(const std::uint8_t* key, std::uint32_t& application, double& time);
void ST4I_DecodeOwnerKey(const std::uint8_t* key, std::uint8_t& ownerKind, std::uint32_t& owner);
void ST4I_DecodeFeatureKey(const std::uint8_t* key, std::uint32_t& geometryType, std::uint8_t& featureType,
                           char (&featureId)[49]);
