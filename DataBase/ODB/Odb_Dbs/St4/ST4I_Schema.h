#pragma once
// The record schema: which file slot keeps each record type, the kind code
// stored with its records, its stored field list and the index definitions
// of each file. Built once; the field lists point into the record images of
// the session bound last.
#include "ODB/Odb_Dbs/Krf/KRF_Engine.h"
#include "ODB/Odb_Dbs/St4/ST4I_Images.h"
#include "ODB/Odb_Dbs/St4/ST4_Types.h"

#include <cstddef>
#include <cstdint>

// One stored field of a record type.
struct ST4I_FIELDSPEC {
    char cType;              // engine type letter
    std::uint8_t ucKeyType;  // key type of the index fed, 'N' for none
    char cKeyMode;           // 'U' unique, 'D' duplicates, 'N' no index
    std::int16_t sLength;    // S: buffer size; X: 242; B: set per operation
    std::uint8_t ucIndex;    // index fed, 0 for none
    std::ptrdiff_t offset;   // value in ST4I_IMAGES; ST4I_NO_VALUE or ST4I_ZERO_BYTE
};
constexpr std::ptrdiff_t ST4I_NO_VALUE = -1;   // B (set per operation) and X fields
constexpr std::ptrdiff_t ST4I_ZERO_BYTE = -2;  // the constant one-byte part

// The kind code of feature records. Features and their relations share a
// file: a walk over it steps on to the next record of this kind.
constexpr std::uint8_t ST4I_FEATURE_TAG = 50;

// What the schema says of one record type.
struct ST4I_TYPEINFO {
    int slot;           // file slot; -1 for the project list (ST4_PROJECT)
    int kind;           // kind code stored with added records; -1 leaves it
    const ST4I_FIELDSPEC* fields;  // ended by 'E'; null for the project list
};

// The record type of a structure, as the structure names it.
template <class Record>
constexpr ST4_RECTYPE ST4I_TypeOf(const Record&)
{
    return Record::c_recordType;
}

// 0 for a type with a structure, 5 for a valid type without one, 3353 for a
// number outside 1..80.
[[nodiscard]] short ST4I_CheckType(ST4_RECTYPE type);
// The schema of a type with a structure, else null.
const ST4I_TYPEINFO* ST4I_TypeInfo(ST4_RECTYPE type);
// Whether the records of `type` are kept in file slot `slot` (false for a
// type without a structure).
[[nodiscard]] bool ST4I_TypeInSlot(ST4_RECTYPE type, int slot);
// Whether `type` is one of the code list's: ST4I_TypeInSlot(type,
// ST4I_SLOT_CODELIST), as a constant test that every step of an iteration
// can make (the schema's table is checked against it at compile time).
constexpr bool ST4I_CodeListType(ST4_RECTYPE type)
{
    // The types past the last of them fail at the first compare.
    return type <= ST4_ATTRIB_DESCRIPTOR::c_recordType &&
           (type == ST4_CODEGROUP::c_recordType || type == ST4_CODE_DESCRIPTOR::c_recordType ||
            type == ST4_ATTRIB_DESCRIPTOR::c_recordType);
}
// The field list of a type, pointing into the images bound last (null for a
// type without one).
KRF_FieldDesc* ST4I_FieldList(ST4_RECTYPE type);
// Index definitions of a file slot (ended by index number 0), or null for a
// slot that is no record table.
const KRF_IndexDef* ST4I_IndexDefs(int slot);
// The indices a new file of the slot carries: (position, index number)
// pairs ended by {0, 0}.
struct ST4I_INDEXPOSITION {
    int position;
    int index;
};
const ST4I_INDEXPOSITION* ST4I_IndexPositions(int slot);
// Where the field lists point the constant one-byte part some of them store
// (a read puts the stored byte there).
const void* ST4I_ZeroBytePart();
// Puts the constant one-byte part of `list` (a list of ST4I_FieldList) back:
// its value to the constant and its room to one byte, which a read that found
// another value there (or a longer one, reporting its stored length) changed.
// Every store of such a list calls it first.
void ST4I_ResetZeroByteParts(KRF_FieldDesc* list);
// Points every value of the field lists into `images`.
void ST4I_BindImages(ST4I_IMAGES& images);
