#pragma once
// The filters a session keeps and their tests. Each test answers 0 when the
// record passes (or the filter is off) and 3347 when it does not.
#include "ODB/Odb_Dbs/St4/ST4_Filters.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

#include <cstdint>
#include <memory>
#include <vector>

// The layer's own copies of the arrays a stored filter names: the stored
// filter points at them, never at its caller's arrays, which may go as soon
// as the filter is stored. Copies of a stored filter share them.
using ST4I_FILTERARRAYS = std::vector<std::shared_ptr<const void>>;

template <typename Filter>
struct ST4I_STOREDFILTER {
    Filter filter;
    std::uint16_t active;
    std::shared_ptr<const ST4I_FILTERARRAYS> arrays;
    bool held = false;  // a filter was set since the last clear
};

// The filter area of one session.
struct ST4I_FILTERAREA {
    ST4I_STOREDFILTER<ST4_PNTFILTER> point;
    ST4I_STOREDFILTER<ST4_APPLFILTER> application;
    ST4I_STOREDFILTER<ST4_PNTRESFILTER> pointResults;
    ST4I_STOREDFILTER<ST4_REXAMEASFILTER> measurement;
    ST4I_STOREDFILTER<ST4_CODEDESCRFILTER> codeDescriptor;
    ST4I_STOREDFILTER<ST4_FEATUREFILTER> feature;
    ST4I_STOREDFILTER<ST4_FEATURE_RESULT_FILTER> featureResults;
};

// The filters of the current session.
ST4I_FILTERAREA& ST4I_Filters();

// List and mask tests shared by every filter: a list passes with mode 0 or
// no entries, else mode 1 when the value is among the first `count`
// entries and mode 2 when it is not (other modes reject).
template <typename Value, typename Entry>
bool ST4I_PassesList(std::int32_t mode, std::uint32_t count, const Entry* entries, Value value)
{
    if (mode == 0 || count == 0) {
        return true;
    }
    bool listed = false;
    for (std::uint32_t i = 0; i < count && !listed; ++i) {
        listed = entries[i] == value;
    }
    return mode == 1 ? listed : mode == 2 ? !listed : false;
}
bool ST4I_PassesMasks(std::uint32_t value, std::int32_t mode, std::uint32_t mask, std::int32_t exclMode,
                      std::uint32_t exclMask);

// Record filters (`preTest` / `part` narrow the test to what a key shows).
[[nodiscard]] short ST4I_TestApplFilter(const ST4_APPLICATION& record, bool preTest);
// part 0 all, 1 owner number, 2 application number, 3 role.
[[nodiscard]] short ST4I_TestPntResFilter(const ST4_PNT_RESULTS& record, int part);
[[nodiscard]] short ST4I_TestFeatResFilter(const ST4_FEATURE_RESULTS& record, int part);
// part 0 all, 1 measured point, 2 application number.
[[nodiscard]] short ST4I_TestRexaMeasFilter(const ST4_REXA_MEASUREMENT& record, int part);
[[nodiscard]] short ST4I_TestCodeDescrFilter(const ST4_CODE_DESCRIPTOR& record, bool groups, bool uses);

// Key pre-tests: the filter's verdict on the current record of `file` from
// the key of its entry in `index` (the index the iteration steps on) alone,
// before the record is read. The key's values go into `image`. 3347 rejects
// the record; 0 when it may pass or the key cannot tell (the record is then
// read and tested whole). Applications on index 1 (the type list), code
// descriptors on index 6 (the group list), point and feature results on
// index 1 (owner) or 2 (application, then role), total-station measurements
// on index 1 (measured point) or 2 (application), features on index 7
// (geometry type, then identifier).
struct KRF_Context;
[[nodiscard]] short ST4I_PretestApplFilter(KRF_Context* file, int index, ST4_APPLICATION& image);
[[nodiscard]] short ST4I_PretestCodeDescrFilter(KRF_Context* file, int index, ST4_CODE_DESCRIPTOR& image);
[[nodiscard]] short ST4I_PretestPntResFilter(KRF_Context* file, int index, ST4_PNT_RESULTS& image);
[[nodiscard]] short ST4I_PretestFeatResFilter(KRF_Context* file, int index, ST4_FEATURE_RESULTS& image);
[[nodiscard]] short ST4I_PretestRexaMeasFilter(KRF_Context* file, int index, ST4_REXA_MEASUREMENT& image);
[[nodiscard]] short ST4I_PretestFeatureFilter(KRF_Context* file, int index, ST4_FEATURE& image);

// Whether one of the owner's code instances (owner type 1 points, 3
// features) names one of the codes, or, without codes, a code of one of the
// groups: 0 when one does; 3347 when none does (or the code file does not
// open); 3334 when a read the system refused kept an instance, or the
// descriptor it names, from being read and none read passes (the owner may
// have the code). The session's images of code instances and descriptors
// are given back.
[[nodiscard]] short ST4I_OwnerHasCodes(std::uint8_t ownerType, std::uint32_t owner, std::uint32_t codeCount,
                                       const std::uint32_t* codes, std::uint32_t groupCount,
                                       const std::uint32_t* groups);

// The feature filter on a feature record: part 0 the whole test, 1 the
// geometry types only, 2 the identifiers only. 0 passes, 3347 rejected,
// 3334 when a refused read keeps the feature's codes from being judged.
[[nodiscard]] short ST4I_MatchFeatureFilter(ST4_FEATURE& feature, int part);

// The point filter on one whole point record (a point info, coordinate or
// both; `readIndex` the index the iteration steps on): 0 passes, 3347
// rejected, 3334 when a refused read keeps the point's codes from being
// judged.
struct ST4I_POINTIMAGE;
[[nodiscard]] short ST4I_TestPointFilter(ST4_RECTYPE type, const ST4_PNTCOORD& record, int readIndex);
[[nodiscard]] short ST4I_TestCoordClassList(std::uint8_t coordClass);
[[nodiscard]] short ST4I_TestQualityClassList(std::uint8_t qualityClass);
// 0 match, 3347 none, 3351 a missing pattern or text. '*' takes any run of
// characters, '?' exactly one.
[[nodiscard]] short ST4I_MatchWildcard(const char* pattern, const char* text);
// 0 when from <= value <= to for one of the first `count` ranges; 3347
// otherwise; 3351 without ranges.
[[nodiscard]] short ST4I_InValueRanges(std::uint32_t count, const double (*ranges)[2], double value);
