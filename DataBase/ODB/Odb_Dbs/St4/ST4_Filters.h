#pragma once
// Record filters of the job database's record layer: what the read and find
// operations of a session deliver. Each filter is stored in the session of
// an open project with an on/off switch. Storing a filter copies the arrays
// its pointers name, so the caller's arrays may go at once; a filter read
// back names the layer's copies, valid until the filter is stored or
// cleared again.
//
// Modes: 0 tests nothing; list modes 1 = the value must be listed, 2 = it
// must not be; mask modes 1 = all bits of the mask, 2 = any of them (an
// exclusion mask rejects on what its inclusion counterpart would accept).
#include "ODB/Odb_Dbs/St4/ST4_Types.h"

#include <cstdint>

// An area of a point or feature filter: the coordinate class and system
// kind it is meant for, and two corners whose first two values bound the
// first (dX) and second (dY) coordinate.
struct ST4_FILTERRECT {
    std::int32_t lActive;
    std::uint8_t ucCoordClass;
    std::uint8_t ucCoordSysKind;
    double adLow[4];
    double adHigh[4];
};

// The reference point of a nearest-first point search (48 bytes).
struct ST4_SORTPOINT {
    std::uint8_t ucSortCoordClass;
    std::uint8_t ucSortCoordSysKind;
    double dSortX;
    double dSortY;
    std::uint16_t usSortActive;
    std::uint8_t aucReserved[22];
};
static_assert(sizeof(ST4_SORTPOINT) == 48);

struct ST4_APPLFILTER {
    std::int32_t lTypeMode;
    std::uint16_t usTypeCount;
    std::uint32_t aulTypes[64];
    std::int32_t lDomainMode;
    std::uint16_t usDomainCount;
    std::uint8_t aucDomains[6];
};

// Point results and feature results share one layout.
struct ST4_PNTRESFILTER {
    std::uint32_t ulApplNum;
    std::uint32_t ulOwnerNum;
    char szRole[17];
    std::int32_t lFlagsMode;
    std::uint16_t usFlagsMask;
    std::int32_t lFlagsExclMode;
    std::uint16_t usFlagsExclMask;
};
struct ST4_FEATURE_RESULT_FILTER : ST4_PNTRESFILTER {};

struct ST4_REXAMEASFILTER {
    std::uint32_t ulApplNum;
    std::uint32_t ulTPntNum;
    std::int32_t lStateMode;
    std::uint32_t ulStateMask;
    std::int32_t lStateExclMode;
    std::uint32_t ulStateExclMask;
};

struct ST4_CODEDESCRFILTER {
    std::int32_t lGroupMode;
    std::uint32_t ulGroupCount;
    const std::uint32_t* pulGroupNums;
    std::int32_t lUseMode;
    std::uint32_t ulUseCount;
    std::uint8_t aucUses[8];
};

using ST4_POINTID = char[49];

struct ST4_PNTFILTER {
    std::uint16_t usIdCount;
    const std::uint32_t* pulPntNums;
    const ST4_POINTID* pacPointIds;
    std::uint16_t usIdRangeCount;
    const ST4_POINTID (*pacIdRanges)[2];  // lower and upper id; an empty upper id leaves it open
    char szIdPattern[49];
    std::uint32_t ulGroupCount;
    const std::uint32_t* pulGroupNums;
    std::uint32_t ulCodeDescrCount;
    const std::uint32_t* pulCodeDescrNums;
    std::int32_t lInfFlagsMode;
    std::uint16_t usInfFlagsMask;
    std::int32_t lInfFlagsExclMode;
    std::uint16_t usInfFlagsExclMask;
    std::int32_t lAux2Mode;
    std::uint8_t ucAux2Mask;
    std::int32_t lAux2ExclMode;
    std::uint8_t ucAux2ExclMask;
    std::int32_t lTPntStatusMode;
    std::uint32_t ulTPntStatusMask;
    std::int32_t lTPntStatusExclMode;
    std::uint32_t ulTPntStatusExclMask;
    std::uint16_t usMainOnly;
    std::uint16_t usMainByQuality;
    std::uint16_t usClassCount;
    std::int32_t lClassMode;
    std::uint8_t aucClasses[4];
    std::int32_t lCoordSysMode;
    std::uint16_t usCoordSysCount;
    std::uint8_t aucCoordSys[6];
    std::int32_t lHeightMode;
    std::uint16_t usHeightCount;
    std::uint8_t aucHeightKinds[6];
    std::int32_t lQualityMode;
    std::uint16_t usQualityCount;
    std::uint8_t aucQualityClasses[10];
    std::int32_t lInstrGroupMode;
    std::uint16_t usInstrGroupCount;
    std::uint8_t aucInstrGroups[10];
    std::int32_t lAux3Mode;
    std::uint16_t usAux3Count;
    std::uint8_t aucAux3[12];
    std::uint16_t usTimeRangeCount;
    const double (*padTimeRanges)[2];  // from, to
    ST4_FILTERRECT astRects[3];
    ST4_SORTPOINT stSort;
};

struct ST4_FEATUREFILTER {
    std::uint16_t usIdCount;
    const std::uint32_t* pulFeatNums;
    const ST4_POINTID* pacFeatIds;
    std::uint32_t ulGroupCount;
    const std::uint32_t* pulGroupNums;
    std::uint32_t ulCodeDescrCount;
    const std::uint32_t* pulCodeDescrNums;
    std::int32_t lStatusMode;
    std::uint32_t ulStatusMask;
    std::int32_t lStatusExclMode;
    std::uint32_t ulStatusExclMask;
    std::uint16_t usRef2Count;
    std::uint32_t aulRef2[18];
    std::int32_t lRef2Mode;
    std::uint16_t usTypeCount;
    std::uint8_t aucTypes[18];
    std::int32_t lTypeMode;
    ST4_FILTERRECT astRects[3];
    ST4_SORTPOINT stSort;
};

// Storing a filter switches it on; a filter that breaks a rule (a mode
// other than 0, 1 or 2; a count without its list; a list longer than its
// field) is refused with 3334 and the filter stored before stays as it was.
[[nodiscard]] short ST4_SetFilter(short handle, const ST4_PNTFILTER& filter);
[[nodiscard]] short ST4_SetFilter(short handle, const ST4_APPLFILTER& filter);
[[nodiscard]] short ST4_SetFilter(short handle, const ST4_PNTRESFILTER& filter);
[[nodiscard]] short ST4_SetFilter(short handle, const ST4_REXAMEASFILTER& filter);
[[nodiscard]] short ST4_SetFilter(short handle, const ST4_CODEDESCRFILTER& filter);
[[nodiscard]] short ST4_SetFilter(short handle, const ST4_FEATUREFILTER& filter);
[[nodiscard]] short ST4_SetFilter(short handle, const ST4_FEATURE_RESULT_FILTER& filter);
[[nodiscard]] short ST4_GetFilter(short handle, ST4_PNTFILTER& filter);
[[nodiscard]] short ST4_GetFilter(short handle, ST4_APPLFILTER& filter);
[[nodiscard]] short ST4_GetFilter(short handle, ST4_PNTRESFILTER& filter);
[[nodiscard]] short ST4_GetFilter(short handle, ST4_REXAMEASFILTER& filter);
[[nodiscard]] short ST4_GetFilter(short handle, ST4_CODEDESCRFILTER& filter);
[[nodiscard]] short ST4_GetFilter(short handle, ST4_FEATUREFILTER& filter);
[[nodiscard]] short ST4_GetFilter(short handle, ST4_FEATURE_RESULT_FILTER& filter);

[[nodiscard]] short ST4_SetPntFilterActive(short handle, std::uint16_t active);
[[nodiscard]] short ST4_SetApplFilterActive(short handle, std::uint16_t active);
[[nodiscard]] short ST4_SetPntResFilterActive(short handle, std::uint16_t active);
[[nodiscard]] short ST4_SetRexaMeasFilterActive(short handle, std::uint16_t active);
[[nodiscard]] short ST4_SetCodeDescrFilterActive(short handle, std::uint16_t active);
[[nodiscard]] short ST4_SetFeatureFilterActive(short handle, std::uint16_t active);
[[nodiscard]] short ST4_SetFeatureResultFilterActive(short handle, std::uint16_t active);
[[nodiscard]] short ST4_GetPntFilterActive(short handle, std::uint16_t& active);
[[nodiscard]] short ST4_GetApplFilterActive(short handle, std::uint16_t& active);
[[nodiscard]] short ST4_GetPntResFilterActive(short handle, std::uint16_t& active);
[[nodiscard]] short ST4_GetRexaMeasFilterActive(short handle, std::uint16_t& active);
[[nodiscard]] short ST4_GetCodeDescrFilterActive(short handle, std::uint16_t& active);
[[nodiscard]] short ST4_GetFeatureFilterActive(short handle, std::uint16_t& active);
[[nodiscard]] short ST4_GetFeatureResultFilterActive(short handle, std::uint16_t& active);

// 1 keeps the quad trees of points and features up to date on add, update
// and delete; anything else leaves them alone.
[[nodiscard]] short ST4_SetQuadTreeActive(short handle, std::uint16_t active);
// Zeroes the stored filter of the type's family (the points: ST4_PNTINFO,
// ST4_COORD and ST4_PNTCOORD; ST4_FEATURE; ST4_FEATURE_RESULTS;
// ST4_CODE_DESCRIPTOR; ST4_PNT_RESULTS; ST4_APPLICATION;
// ST4_REXA_MEASUREMENT); the switch is kept. 5 for other types of 1..80,
// else 3353.
[[nodiscard]] short ST4_ClearFilter(short handle, ST4_RECTYPE type);
// How many filters were set (of any type and project) since the layer
// loaded. A filter cleared while the count stood at n is still clear while
// it stands there.
[[nodiscard]] std::uint64_t ST4_FilterSetCount();

// Number of records of a type (ST4_PROJECT: the projects of the list); 0
// records when its file cannot be opened.
[[nodiscard]] short ST4_GetNumRec(short handle, ST4_RECTYPE type, std::uint32_t& count);
// Release of a file of the current project (ST4_DBTYPE_PROJECT,
// ST4_DBTYPE_CODELIST, ST4_DBTYPE_TRFSET) or of the work directory's
// transformation sets (ST4_DBTYPE_GLOBALTRFSET).
[[nodiscard]] short ST4_GetVersion(short handle, ST4_DBTYPE kind, _ST4_RELEASE& release);
