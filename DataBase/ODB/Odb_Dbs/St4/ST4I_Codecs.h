#pragma once
// Byte layouts that do not fit the field lists: the packed parameter blocks
// of transformations and map projections, and the table headers kept in the
// custom header block of every record file.
#include "ODB/Odb_Dbs/Krf/KRF_Engine.h"
#include "ODB/Odb_Dbs/St4/ST4_Types.h"

#include <cstdint>

// Table header of every record file but the code list (layout 1).
struct ST4I_TABLEHEADER {
    _ST4_RELEASE stRelease;
    double dTime;
    std::uint16_t usProjectNum;
    std::uint32_t aulCounts[7];
};

// Table header of the code list (layout 0).
struct ST4I_CODELISTHEADER {
    std::uint8_t aucRelease[4];
    std::uint32_t ulMagic;
    std::uint32_t ulReserved;
    std::uint32_t ulGroupCount;
    std::uint32_t ulCodeDescrCount;
    std::uint32_t ulAttrDescrCount;
    std::uint32_t ulCount4;
    double dTime;
    char szText1[97];
    char szText2[99];
    std::uint32_t ulValue1;
    std::uint32_t ulValue2;
};

constexpr std::uint32_t ST4I_CODELIST_MAGIC = 0x0A0B0C0E;
constexpr int ST4I_CUSTOM_HEADER_SIZE = 243;

// The packed form of a parameter block (allocated with new[]; the caller
// deletes it). 0; 3353 for a kind without parameters; 3354 without memory.
[[nodiscard]] short ST4I_PackTransformParams(const std::uint8_t* params, std::uint8_t*& packed, std::uint16_t& length,
                                             int kind);
[[nodiscard]] short ST4I_PackMapProjectionParams(const std::uint8_t* params, std::uint8_t*& packed,
                                                 std::uint16_t& length, int kind);
// Fills the kind's block at the start of `params` from a packed form; bytes
// beyond the block keep their content. 0, or 3353 for an unknown kind.
[[nodiscard]] short ST4I_UnpackTransformParams(std::uint8_t* params, const std::uint8_t* packed, int kind);
[[nodiscard]] short ST4I_UnpackMapProjectionParams(std::uint8_t* params, const std::uint8_t* packed, int kind);

// Table headers in an open record file; `header` is an ST4I_CODELISTHEADER
// for layout 0 and an ST4I_TABLEHEADER for layout 1 (other layouts do
// nothing). 0, 3354 without memory, 3334 when the engine fails.
[[nodiscard]] short ST4I_ReadTableHeader(KRF_Context* file, void* header, int layout);
[[nodiscard]] short ST4I_WriteTableHeader(KRF_Context* file, const void* header, int layout);
