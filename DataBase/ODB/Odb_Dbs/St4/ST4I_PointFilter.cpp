// The point filter's test of one point record, its list tests and the
// point-id pattern match.
#include "ODB/Odb_Dbs/St4/ST4I_Filters.h"

#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_Lookup.h"
#include "ODB/Odb_Dbs/St4/ST4I_Read.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"

#include <algorithm>
#include <cstring>

namespace {

const ST4I_STOREDFILTER<ST4_PNTFILTER>& pointFilter()
{
    return ST4I_Filters().point;
}

// A number list takes precedence over an id list when both are given. A coordinate is looked up by
// its ulTPntNum, a point by its ulPntNum, and a count without a usable list rejects nothing.
bool passesPointIds(const ST4_PNTFILTER& f, ST4_RECTYPE type, const ST4_PNTCOORD& record)
{
    if (f.usIdCount == 0) {
        return true;
    }
    if (f.pulPntNums != nullptr) {
        const std::uint32_t number =
            type == ST4_COORD::c_recordType ? record.stCoord.ulTPntNum : record.stPntInfo.ulPntNum;
        return std::find(f.pulPntNums, f.pulPntNums + f.usIdCount, number) != f.pulPntNums + f.usIdCount;
    }
    if (type == ST4_COORD::c_recordType || f.pacPointIds == nullptr) {
        return true;  // an id list does not judge coordinates
    }
    for (std::uint16_t i = 0; i < f.usIdCount; ++i) {
        if (std::strncmp(f.pacPointIds[i], record.stPntInfo.szPointId, sizeof(ST4_POINTID)) == 0) {
            return true;
        }
    }
    return false;
}

// Both bounds are inclusive and compared as text, not as numbers: the range "100" to "200" admits
// "1500" but rejects "25", because '5' sorts after '0'. An empty upper bound leaves the range open
// at the top.
bool passesRanges(const ST4_PNTFILTER& f, const char* id)
{
    if (f.usIdRangeCount == 0) {
        return true;
    }
    for (std::uint16_t i = 0; i < f.usIdRangeCount; ++i) {
        const char* lower = f.pacIdRanges[i][0];
        const char* upper = f.pacIdRanges[i][1];
        // strncmp compares as unsigned bytes.
        if (std::strncmp(id, lower, sizeof(ST4_POINTID)) >= 0 &&
            (upper[0] == 0 || std::strncmp(id, upper, sizeof(ST4_POINTID)) <= 0)) {
            return true;
        }
    }
    return false;
}


// Every criterion must hold, and one that is switched off counts as held.
bool passesCoordinate(const ST4_PNTFILTER& f, const ST4_COORD& c)
{
    if (!ST4I_PassesMasks(c.ucAux2, f.lAux2Mode, f.ucAux2Mask, f.lAux2ExclMode, f.ucAux2ExclMask) ||
        !ST4I_PassesMasks(c.ulTPntStatus, f.lTPntStatusMode, f.ulTPntStatusMask, f.lTPntStatusExclMode,
                          f.ulTPntStatusExclMask)) {
        return false;
    }
    // With usMainOnly set, neither the class list nor the quality list is judged here.
    if (f.usMainOnly == 0 && ((f.aucClasses[0] != 0 && f.lClassMode != 0) || f.lQualityMode != 0)) {
        if ((f.lClassMode != 0 && ST4I_TestCoordClassList(c.ucCoordClass) != ST4_OK) ||
            (f.lQualityMode != 0 && ST4I_TestQualityClassList(c.ucQualityClass) != ST4_OK)) {
            return false;
        }
    }
    // Mode 0 or an empty list means no restriction, so ST4I_PassesList is asked only when there is
    // something to compare.
    const auto listed = [](std::int32_t mode, std::uint16_t count, const std::uint8_t* list, std::uint8_t value) {
        return mode == 0 || count == 0 || ST4I_PassesList(mode, count, list, value);
    };
    if (!listed(f.lCoordSysMode, f.usCoordSysCount, f.aucCoordSys, c.ucCoordSysKind) ||
        !listed(f.lHeightMode, f.usHeightCount, f.aucHeightKinds, c.ucHeightKind) ||
        !listed(f.lInstrGroupMode, f.usInstrGroupCount, f.aucInstrGroups, c.ucInstrGroup) ||
        !listed(f.lAux3Mode, f.usAux3Count, f.aucAux3, c.ucAux3)) {
        return false;
    }
    // Without time ranges any time passes. A count with a null range pointer rejects the
    // coordinate, since ST4I_InValueRanges then answers ST4_ERR_NULL.
    return f.usTimeRangeCount == 0 || ST4I_InValueRanges(f.usTimeRangeCount, f.padTimeRanges, c.dTime) == ST4_OK;
}

// The coordinate lies in an active area of its classes; the corners may be
// given in either order. Only iterations that stand on one coordinate
// compare the corners.
bool passesRects(const ST4_PNTFILTER& f, const ST4_COORD& c, int readIndex)
{
    // Separates "no area is active", which lets the coordinate through, from "areas are active but
    // none took it", which rejects it.
    bool anyActive = false;
    const bool compareCorners = readIndex == 1 || readIndex == 3 || readIndex == 4 || readIndex == 19;
    for (const ST4_FILTERRECT& r : f.astRects) {
        if (r.lActive == 0) {
            continue;
        }
        anyActive = true;
        // A coordinate of quality class 50 matches no area, so it is rejected as soon as one area
        // is active.
        if (r.ucCoordClass != c.ucCoordClass || r.ucCoordSysKind != c.ucCoordSysKind || c.ucQualityClass == 50) {
            continue;
        }
        // On the other read indexes the matching class and system kind suffice. Where corners
        // count, min and max put them in order: corners 10 and 4 accept an x of 7, and the edges
        // belong to the area.
        if (!compareCorners ||
            (std::min(r.adLow[0], r.adHigh[0]) <= c.dX && c.dX <= std::max(r.adLow[0], r.adHigh[0]) &&
             std::min(r.adLow[1], r.adHigh[1]) <= c.dY && c.dY <= std::max(r.adLow[1], r.adHigh[1]))) {
            return true;
        }
    }
    return !anyActive;
}

// Checks for itself that the filter is active, because the two public list tests reach it without
// going through ST4I_TestPointFilter. An empty list passes any value; with entries present, a mode
// other than 1 or 2 passes none.
short testClassList(std::int32_t mode, std::uint16_t count, const std::uint8_t* list, std::uint8_t value)
{
    const auto& stored = pointFilter();
    if (stored.active == 0 || count == 0) {
        return ST4_OK;
    }
    return (mode == 1 || mode == 2) && ST4I_PassesList(mode, count, list, value) ? ST4_OK : ST4_ERR_NOT_FOUND;
}

}  // namespace

// Walks the code instances of one owner and stops at the first whose descriptor is in `codes` or,
// when no code list is given, whose descriptor belongs to one of `groups`. Needs a current
// session. The session images are put back at the end, but the files stay on the records last
// read.
short ST4I_OwnerHasCodes(std::uint8_t ownerType, std::uint32_t owner, std::uint32_t codeCount,
                         const std::uint32_t* codes, std::uint32_t groupCount, const std::uint32_t* groups)
{
    ST4I_SESSION& s = *ST4I_Lib().current;
    // The instance file is opened on demand; if it cannot be opened, the owner counts as having no
    // matching code.
    if (s.project.aucSlotState[ST4I_SLOT_CODE_INSTANCES] != ST4I_SLOT_OPEN &&
        ST4I_OpenFileSlot(ST4I_SLOT_CODE_INSTANCES) != ST4_OK) {
        return ST4_ERR_NOT_FOUND;
    }
    // The reads below overwrite both images, which may hold a caller's record, so copies are kept
    // until the walk is over.
    const ST4_CODE_INSTANCE savedInstance = s.images.codeInstance;
    const ST4I_CODEDESCRIPTORIMAGE savedDescriptor = s.images.codeDescriptor;
    ST4I_BindSession(s);
    KRF_Context* ctx = s.slotContext[ST4I_SLOT_CODE_INSTANCES].get();
    KRF_FieldDesc* fields = ST4I_FieldList(ST4_CODE_INSTANCE::c_recordType);
    // The owner goes into the image first, because the search key is then built from the image's
    // fields.
    s.images.codeInstance.ucOwnerType = ownerType;
    s.images.codeInstance.ulOwnerNum = owner;
    std::uint8_t key[256] = {};
    std::vector<std::int32_t> numbers;
    // Without a list of the owner's codes read whole, or with one of its
    // codes unread, only a hit among those read passes.
    const short listed = KRF_GetFieldValue(ctx, 2, fields, -1, key) == 0 ? ST4I_EqualKeyRecords(ctx, 2, key, numbers)
                                                                         : ST4_ERR_NOT_FOUND;
    bool unread = listed == ST4_ERR_INVALID_DATA;
    bool passes = false;
    for (std::size_t i = 0; listed == ST4_OK && !passes && i < numbers.size(); ++i) {
        ctx->currentRecord = numbers[i];
        if (KRF_ReadCurrent(ctx, fields) != 0) {
            unread = true;  // the index names it: it is there
            continue;
        }
        const std::uint32_t descriptor = s.images.codeInstance.ulCodeDescrNum;
        // The descriptor number is in the instance itself, so a code list needs no second read.
        // Groups require the descriptor record to be fetched.
        if (codeCount != 0 && codes != nullptr) {
            passes = std::find(codes, codes + codeCount, descriptor) != codes + codeCount;
        } else if (groups != nullptr) {
            ST4_CODE_DESCRIPTOR d = {};
            d.ulCodeDescrNum = descriptor;
            const short found = ST4I_FindRecordByKey(ST4_CODE_DESCRIPTOR::c_recordType, &d);
            // A descriptor that is simply missing is no match, while one that could not be read
            // leaves the result open.
            unread = unread || found == ST4_ERR_INVALID_DATA;
            // The group comes from the session image that the lookup filled, not from `d`, which
            // only carries the key.
            passes = found == ST4_OK && std::find(groups, groups + groupCount,
                                                  s.images.codeDescriptor.rec.ulGroupNum) != groups + groupCount;
        }
    }
    s.images.codeInstance = savedInstance;
    s.images.codeDescriptor = savedDescriptor;
    // A hit outweighs unread records: if one of three instances is unreadable and another matches,
    // the answer is ST4_OK; if neither readable one matches, it is ST4_ERR_INVALID_DATA.
    if (passes) {
        return ST4_OK;
    }
    return unread ? ST4_ERR_INVALID_DATA : ST4_ERR_NOT_FOUND;
}

short ST4I_TestCoordClassList(std::uint8_t coordClass)
{
    const ST4_PNTFILTER& f = pointFilter().filter;
    // The count is capped at the array's size so that the search cannot run past the stored
    // classes.
    return testClassList(f.lClassMode, std::min<std::uint16_t>(f.usClassCount, sizeof f.aucClasses), f.aucClasses,
                         coordClass);
}

short ST4I_TestQualityClassList(std::uint8_t qualityClass)
{
    const ST4_PNTFILTER& f = pointFilter().filter;
    return testClassList(f.lQualityMode, std::min<std::uint16_t>(f.usQualityCount, sizeof f.aucQualityClasses),
                         f.aucQualityClasses, qualityClass);
}

// Runs the tests in turn and skips the rest after the first failure. Point tests are left out for
// a bare coordinate and coordinate tests for a bare point; a combined record takes both. Besides
// passed and ST4_ERR_NOT_FOUND, callers must expect ST4_ERR_INVALID_DATA when codes could not be
// read.
short ST4I_TestPointFilter(ST4_RECTYPE type, const ST4_PNTCOORD& record, int readIndex)
{
    const auto& stored = pointFilter();
    if (stored.active == 0) {
        return ST4_OK;
    }
    const ST4_PNTFILTER& f = stored.filter;
    const char* id = record.stPntInfo.szPointId;
    bool passes = passesPointIds(f, type, record);
    if (passes && type != ST4_COORD::c_recordType) {
        passes = passesRanges(f, id) && (f.szIdPattern[0] == 0 || ST4I_MatchWildcard(f.szIdPattern, id) == ST4_OK);
    }
    // A code or group list counts only with both a count and a pointer; otherwise the instance
    // file is not touched.
    if (passes && ((f.ulCodeDescrCount != 0 && f.pulCodeDescrNums != nullptr) ||
                   (f.ulGroupCount != 0 && f.pulGroupNums != nullptr))) {
        const short coded = ST4I_OwnerHasCodes(
            1, type == ST4_PNTINFO::c_recordType ? record.stPntInfo.ulPntNum : record.stCoord.ulAPntNum,
            f.ulCodeDescrCount, f.pulCodeDescrNums, f.ulGroupCount, f.pulGroupNums);
        // Returned as it is, so that an unreadable code is not reported as a plain mismatch.
        if (coded != ST4_OK) {
            return coded;
        }
    }
    if (passes && type != ST4_COORD::c_recordType) {
        passes = ST4I_PassesMasks(record.stPntInfo.usInfFlags, f.lInfFlagsMode, f.usInfFlagsMask, f.lInfFlagsExclMode,
                                  f.usInfFlagsExclMask);
    }
    if (passes && type != ST4_PNTINFO::c_recordType) {
        // Iterations on ST4I_AREA_INDEX skip the rectangle test.
        passes = passesCoordinate(f, record.stCoord) && (readIndex == ST4I_AREA_INDEX || passesRects(f, record.stCoord, readIndex));
    }
    return passes ? ST4_OK : ST4_ERR_NOT_FOUND;
}

// '*' stands for any run of characters, even none, and '?' for exactly one; letters must match in
// case. An empty pattern matches only an empty text.
short ST4I_MatchWildcard(const char* pattern, const char* text)
{
    if (pattern == nullptr || text == nullptr) {
        return ST4_ERR_NULL;
    }
    // Left to right; a '*' remembers where it stood, and a mismatch later
    // lets it take one more character and tries again from there.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*text != 0) {
        if (*pattern == '*') {
            star = pattern++;
            resume = text;
        } else if (*pattern != 0 && (*pattern == '?' || *pattern == *text)) {
            ++pattern;
            ++text;
        } else if (star != nullptr) {
            // Only the latest '*' is retried. With "A*1" and "A121", the first '1' matches but
            // text remains, so the star takes "1", then "12", and the last '1' ends the match.
            pattern = star + 1;
            text = ++resume;
        } else {
            return ST4_ERR_NOT_FOUND;
        }
    }
    // The text is used up, so leftover stars match nothing: "AB*" accepts "AB", while "AB?" is
    // refused.
    while (*pattern == '*') {
        ++pattern;
    }
    return *pattern == 0 ? ST4_OK : ST4_ERR_NOT_FOUND;
}

// Both ends of a range are inclusive. A count of 0 finds nothing, so a caller for whom no ranges
// means no restriction must check the count first.
short ST4I_InValueRanges(std::uint32_t count, const double (*ranges)[2], double value)
{
    if (ranges == nullptr) {
        return ST4_ERR_NULL;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (ranges[i][0] <= value && value <= ranges[i][1]) {
            return ST4_OK;
        }
    }
    return ST4_ERR_NOT_FOUND;
}
