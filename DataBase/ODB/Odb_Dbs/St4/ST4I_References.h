#pragma once
// The reference graph of a project: outgoing references a record must name
// soundly before it is stored, incoming references that keep a record from
// being deleted, the text validators of the record structures, and the
// spatial-index class of a coordinate.
#include "ODB/Odb_Dbs/St4/ST4_Records.h"
#include "ODB/Odb_Dbs/St4/ST4_Types.h"

#include <cstdint>

// Every key the record stores names a record of the right type (mode 2 lets
// a coordinate's point reference be 0). 0; 3347 at the first unsound one;
// 3352 coordinate-system file to convert; 5 / 3353 other types.
[[nodiscard]] short ST4I_CheckReferences(ST4_RECTYPE type, const void* record, int mode);
// What an add or update of the record answers from ST4I_CheckReferences:
// 0 when its references hold; 3334 when a read the system refused kept a
// record it names from being read (that record may well be there); 3350
// for every other answer.
[[nodiscard]] short ST4I_ReferencesHold(ST4_RECTYPE type, const void* record, int mode);
// Nothing refers to the record about to be deleted (mode 1: a point only
// marked deleted). 0; 3350 while something does; 3353 other types.
[[nodiscard]] short ST4I_CheckDeleteReferences(ST4_RECTYPE type, const void* record, int mode);
// A coordinate system names `key` in the field of `type` (a transformation,
// map projection, ellipsoid, geoid model or tessellation): 3350; 3334
// unreadable; 0.
[[nodiscard]] short ST4I_CheckTrfSetReferences(ST4_RECTYPE type, std::uint32_t key);

// The text rules of a structure: 0, or 3334 when one fails; 3353 for a type
// without rules of its own (ST4I_NoCheck's types accept every record).
[[nodiscard]] short ST4I_ValidateRecord(ST4_RECTYPE type, const void* record);
// A code descriptor with the record's name and kind exists: 0 with its key.
[[nodiscard]] short ST4I_ValidateCodeDescriptorText(ST4_CODE_DESCRIPTOR& record, std::uint32_t& foundKey);

// Spatial-index class: 0, 1, 2, or 5 for none.
int ST4I_CoordClass(int dimension, int heightKind);
int ST4I_CoordClassOfRecord(const ST4_COORD& coord);
