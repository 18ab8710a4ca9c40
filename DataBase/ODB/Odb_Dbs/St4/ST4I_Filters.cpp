// Record filters: storing, switching and clearing them, the tests of the
// record families other than points, record counts and file releases.
#include "ODB/Odb_Dbs/St4/ST4I_Filters.h"

#include "ODB/Odb_Dbs/Krf/KRF_Engine.h"
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_RecordImages.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"
#include "ODB/Odb_Dbs/St4/ST4I_Write.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <type_traits>

namespace {

// Modes outside 0 to 2 are refused because the tests disagree on them: ST4I_PassesList would
// reject every value, ST4I_PassesMasks would ignore the mask.
bool validMode(std::int32_t mode)
{
    return mode >= 0 && mode <= 2;
}

bool validModes(std::initializer_list<std::int32_t> modes)
{
    for (std::int32_t mode : modes) {
        if (!validMode(mode)) {
            return false;
        }
    }
    return true;
}

// A count must come with its list and stay within the list's room.
bool validList(std::uint32_t count, const void* list, std::uint32_t room = 0xffffffffu)
{
    return count == 0 || (list != nullptr && count <= room);
}

// The rules a filter must keep before it is stored. Counts beyond the room
// of a fixed list, and lists named without their array, are refused too:
// the tests would read past them.
bool valid(const ST4_PNTFILTER& f)
{
    // An id count needs one of the two id arrays, numbers or ids. For coordinate systems, heights,
    // instrument groups and the lAux3Mode list, the room is checked when the mode is on, since
    // mode 0 leaves a list unread. A second class entry needs a class mode. The id pattern must
    // end within its array, so that string functions stop there.
    return validModes({f.lInfFlagsMode, f.lInfFlagsExclMode, f.lAux2Mode, f.lAux2ExclMode, f.lTPntStatusMode,
                       f.lTPntStatusExclMode, f.lClassMode, f.lCoordSysMode, f.lHeightMode, f.lInstrGroupMode,
                       f.lAux3Mode}) &&
           (f.usIdCount == 0 || f.pulPntNums != nullptr || f.pacPointIds != nullptr) &&
           validList(f.usIdRangeCount, f.pacIdRanges) && validList(f.ulCodeDescrCount, f.pulCodeDescrNums) &&
           validList(f.ulGroupCount, f.pulGroupNums) && (f.aucClasses[1] == 0 || f.lClassMode != 0) &&
           f.usClassCount <= sizeof f.aucClasses && (f.lCoordSysMode == 0 || f.usCoordSysCount <= 5) &&
           (f.lHeightMode == 0 || f.usHeightCount <= 3) && (f.lInstrGroupMode == 0 || f.usInstrGroupCount <= 7) &&
           (f.lAux3Mode == 0 || f.usAux3Count <= 11) && f.usQualityCount <= sizeof f.aucQualityClasses &&
           validList(f.usTimeRangeCount, f.padTimeRanges) &&
           std::memchr(f.szIdPattern, 0, sizeof f.szIdPattern) != nullptr;
}

bool valid(const ST4_APPLFILTER& f)
{
    // Both counts are checked even with mode 0, so switching a mode on is not what makes a stored
    // count valid.
    return validModes({f.lTypeMode, f.lDomainMode}) && f.usTypeCount <= 64 && f.usDomainCount <= 6;
}

bool valid(const ST4_PNTRESFILTER& f)
{
    // Feature result filters are checked here as well, having no overload of their own. The role
    // must be terminated because testResults compares it with strcmp.
    return validModes({f.lFlagsMode, f.lFlagsExclMode}) && std::memchr(f.szRole, 0, sizeof f.szRole) != nullptr;
}

bool valid(const ST4_REXAMEASFILTER& f)
{
    return validModes({f.lStateMode, f.lStateExclMode});
}

bool valid(const ST4_CODEDESCRFILTER& f)
{
    return validModes({f.lGroupMode, f.lUseMode}) && validList(f.ulGroupCount, f.pulGroupNums) &&
           f.ulUseCount <= sizeof f.aucUses;
}

bool valid(const ST4_FEATUREFILTER& f)
{
    // Feature ids follow the rule of the point filter: a count needs at least one of the two
    // arrays.
    return validModes({f.lStatusMode, f.lStatusExclMode, f.lRef2Mode, f.lTypeMode}) &&
           (f.usIdCount == 0 || f.pulFeatNums != nullptr || f.pacFeatIds != nullptr) &&
           validList(f.ulGroupCount, f.pulGroupNums) && validList(f.ulCodeDescrCount, f.pulCodeDescrNums) &&
           f.usRef2Count <= 18 && f.usTypeCount <= 18;
}

// Points `list` at a copy of its `count` entries kept in `arrays` (at
// nothing when there are none).
template <typename T>
void keep(const T*& list, std::size_t count, ST4I_FILTERARRAYS& arrays)
{
    // A pointer given with a count of 0 is dropped too, so the stored filter is not left pointing
    // at the caller's memory.
    if (list == nullptr || count == 0) {
        list = nullptr;
        return;
    }
    using Entry = std::remove_const_t<T>;
    auto* entries = new Entry[count];
    std::memcpy(static_cast<void*>(entries), list, count * sizeof(T));
    // The vector holds untyped pointers, so the deleter carries the entry type that delete[]
    // needs. The entries live until the last holder of the arrays lets go.
    arrays.emplace_back(entries, [](const void* kept) { delete[] static_cast<const Entry*>(kept); });
    list = entries;
}

void keepArrays(ST4_PNTFILTER& f, ST4I_FILTERARRAYS& arrays)
{
    // Point numbers win over point ids: with numbers the ids are not read.
    keep(f.pacPointIds, f.pulPntNums == nullptr ? f.usIdCount : 0, arrays);
    // Uses the same count as the ids. If numbers were given, the id pointer has been set to null
    // above.
    keep(f.pulPntNums, f.usIdCount, arrays);
    keep(f.pacIdRanges, f.usIdRangeCount, arrays);
    keep(f.pulGroupNums, f.ulGroupCount, arrays);
    keep(f.pulCodeDescrNums, f.ulCodeDescrCount, arrays);
    keep(f.padTimeRanges, f.usTimeRangeCount, arrays);
}

void keepArrays(ST4_CODEDESCRFILTER& f, ST4I_FILTERARRAYS& arrays)
{
    keep(f.pulGroupNums, f.ulGroupCount, arrays);
}

void keepArrays(ST4_FEATUREFILTER& f, ST4I_FILTERARRAYS& arrays)
{
    // Unlike for points, numbers and ids are both copied when both are given, each with usIdCount
    // entries, so both arrays must be that long.
    keep(f.pulFeatNums, f.usIdCount, arrays);
    keep(f.pacFeatIds, f.usIdCount, arrays);
    keep(f.pulGroupNums, f.ulGroupCount, arrays);
    keep(f.pulCodeDescrNums, f.ulCodeDescrCount, arrays);
}

// The other filters hold their lists in place.
template <typename Filter>
void keepArrays(Filter&, ST4I_FILTERARRAYS&)
{
}

template <typename Filter>
short setFilter(short handle, ST4I_STOREDFILTER<Filter>& (*place)(ST4I_FILTERAREA&), const Filter& filter)
{
    // Shared body of the ST4_SetFilter overloads: checks the handle, then the filter, copies the
    // arrays, and last writes to the slot that `place` picks in the current session's area.
    const short rc = ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK) {
        return rc;
    }
    // A refused filter changes nothing: neither the stored filter nor its
    // switch.
    if (!valid(filter)) {
        return ST4_ERR_INVALID_DATA;
    }
    // The copying is done on a local filter first. If an allocation throws, the stored filter and
    // its switch are still as they were.
    Filter kept = filter;
    auto arrays = std::make_shared<ST4I_FILTERARRAYS>();
    keepArrays(kept, *arrays);
    ST4I_STOREDFILTER<Filter>& stored = place(ST4I_Filters());
    stored.filter = kept;
    // Setting a filter also switches it on, even if it had been switched off before.
    stored.active = 1;
    // Gives up this slot's share in the previous arrays; a copy of the former stored filter that
    // shares them keeps them alive.
    stored.arrays = std::move(arrays);
    stored.held = true;
    // Counted after everything succeeded, so a refused filter does not show in ST4_FilterSetCount.
    ++ST4I_Lib().filterSets;
    return ST4_OK;
}

template <typename Filter>
short getFilter(short handle, ST4I_STOREDFILTER<Filter>& (*place)(ST4I_FILTERAREA&), Filter& filter)
{
    const short rc = ST4I_CheckProjectHandle(handle);
    if (rc == ST4_OK) {
        // The pointers in the returned filter lead to the layer's arrays, and no share in them is
        // handed out. They stay good until the filter is next set or cleared. On a bad handle the
        // caller's filter is untouched.
        filter = place(ST4I_Filters()).filter;
    }
    return rc;
}

template <typename Filter>
short setActive(short handle, ST4I_STOREDFILTER<Filter>& (*place)(ST4I_FILTERAREA&), std::uint16_t active)
{
    const short rc = ST4I_CheckProjectHandle(handle);
    if (rc == ST4_OK) {
        // The value is stored as given; the tests shown here take every nonzero value as on. The
        // filter itself is untouched, so it can be switched off and on again without being set
        // anew.
        place(ST4I_Filters()).active = active;
    }
    return rc;
}

template <typename Filter>
short getActive(short handle, ST4I_STOREDFILTER<Filter>& (*place)(ST4I_FILTERAREA&), std::uint16_t& active)
{
    const short rc = ST4I_CheckProjectHandle(handle);
    if (rc == ST4_OK) {
        active = place(ST4I_Filters()).active;
    }
    return rc;
}

// Zeroes the filter; its switch stays. A filter never set since the last
// clear is zero already (iterators clear theirs on every step).
template <typename Filter>
void clear(ST4I_STOREDFILTER<Filter>& stored)
{
    // setActive does not raise `held`, as it changes just the switch, which clearing leaves alone.
    // A cleared filter that is still on passes every record in the tests here, since zero modes,
    // numbers and masks ask for nothing.
    if (stored.held) {
        stored.filter = {};
        stored.arrays.reset();
        stored.held = false;
    }
}

// These pick one family's slot from a filter area. They are handed to the set, get and switch
// templates as `place`, and the slot's type settles which filter type the template works on.
auto& pointPlace(ST4I_FILTERAREA& a) { return a.point; }
auto& applPlace(ST4I_FILTERAREA& a) { return a.application; }
auto& pntResPlace(ST4I_FILTERAREA& a) { return a.pointResults; }
auto& measPlace(ST4I_FILTERAREA& a) { return a.measurement; }
auto& codeDescrPlace(ST4I_FILTERAREA& a) { return a.codeDescriptor; }
auto& featurePlace(ST4I_FILTERAREA& a) { return a.feature; }
auto& featResPlace(ST4I_FILTERAREA& a) { return a.featureResults; }

short verdict(bool passes)
{
    return passes ? ST4_OK : ST4_ERR_NOT_FOUND;
}

// The result filters of points and features, on one record's values.
short testResults(const ST4I_STOREDFILTER<ST4_PNTRESFILTER>& stored, int part, std::uint32_t owner,
                  std::uint32_t application, const char* role, std::uint16_t flags)
{
    if (stored.active == 0) {
        return ST4_OK;
    }
    const ST4_PNTRESFILTER& f = stored.filter;
    // Part 0 runs every test; parts 1 to 3 run one each, so a pre-test can pass a record of which
    // just that field has been filled from the key.
    const bool all = part == 0;
    // A number of 0 in the filter means any owner; the application number below works the same
    // way, and an empty role accepts every role.
    if ((all || part == 1) && f.ulOwnerNum != 0 && f.ulOwnerNum != owner) {
        return ST4_ERR_NOT_FOUND;
    }
    if ((all || part == 2) && f.ulApplNum != 0 && f.ulApplNum != application) {
        return ST4_ERR_NOT_FOUND;
    }
    if ((all || part == 3) && f.szRole[0] != 0 && std::strcmp(f.szRole, role) != 0) {
        return ST4_ERR_NOT_FOUND;
    }
    // The flags are judged in the whole test alone: a part test that gets here has passed.
    return verdict(!all || ST4I_PassesMasks(flags, f.lFlagsMode, f.usFlagsMask, f.lFlagsExclMode, f.usFlagsExclMask));
}

// The key of the entry `file` stands on in `index`, when the index stands on
// the file's current record.
bool currentKey(KRF_Context* file, int index, std::uint8_t (&key)[256])
{
    // On failure the pre-tests answer ST4_OK, which leaves the decision to the whole test after
    // the record is read.
    return KRF_GetCurrentKey(file, index, key, int(sizeof key)) == 0;
}

// The pre-test of point and feature results: index 1 keys the owner, index 2
// the application, then the role.
template <typename Record>
short pretestResults(KRF_Context* file, int index, Record& image, std::uint32_t& owner,
                     short (*test)(const Record&, int))
{
    std::uint8_t key[256];
    // ST4_OK here means "cannot tell", not "passes": other indexes do not give the values these
    // tests need.
    if ((index != 1 && index != 2) || !currentKey(file, index, key)) {
        return ST4_OK;
    }
    if (index == 1) {
        // `owner` refers to a field of `image`, so filling it is what lets the test below see the
        // key's number. memcpy is used because the key is a plain byte buffer without the
        // alignment of a number.
        std::memcpy(&owner, key, sizeof owner);
        return test(image, 1);
    }
    ST4I_DecodeApplRoleKey(key, image.ulApplNum, image.szRole);
    // One key yields two values. The role is tested once the application has passed, and the first
    // rejection is the answer.
    const short rc = test(image, 2);
    return rc != ST4_OK ? rc : test(image, 3);
}

}  // namespace

// Needs a current session. The reference belongs to the session current at the time of the call,
// so the functions here ask for it after their handle check.
ST4I_FILTERAREA& ST4I_Filters()
{
    return ST4I_Lib().current->filters;
}

// Mode 1 wants all mask bits set, mode 2 at least one; exclusion mode 1 rejects when all its bits
// are set, mode 2 when one is. With value 5 and mask 6 the common bits are 4: mode 1 rejects and
// mode 2 passes, while as an exclusion mask 6 passes under mode 1 and rejects under mode 2.
bool ST4I_PassesMasks(std::uint32_t value, std::int32_t mode, std::uint32_t mask, std::int32_t exclMode,
                      std::uint32_t exclMask)
{
    // A zero mask asks for nothing. Without this check mode 2 would reject every value, as no bit
    // can match.
    if (mask != 0) {
        if ((mode == 1 && (value & mask) != mask) || (mode == 2 && (value & mask) == 0)) {
            return false;
        }
    }
    // Needed for the same reason: with a zero mask, exclusion mode 1 would find "all" bits set in
    // every value.
    if (exclMask != 0) {
        if ((exclMode == 1 && (value & exclMask) == exclMask) || (exclMode == 2 && (value & exclMask) != 0)) {
            return false;
        }
    }
    return true;
}

short ST4I_TestApplFilter(const ST4_APPLICATION& record, bool preTest)
{
    const auto& stored = ST4I_Filters().application;
    if (stored.active == 0) {
        return ST4_OK;
    }
    const ST4_APPLFILTER& f = stored.filter;
    if (!ST4I_PassesList(f.lTypeMode, f.usTypeCount, f.aulTypes, record.ulType)) {
        return ST4_ERR_NOT_FOUND;
    }
    // A pre-test ends with the type, because the domain has not been filled from the key at that
    // point.
    return verdict(preTest || ST4I_PassesList(f.lDomainMode, f.usDomainCount, f.aucDomains, record.ucDomainKind));
}

short ST4I_TestPntResFilter(const ST4_PNT_RESULTS& record, int part)
{
    return testResults(ST4I_Filters().pointResults, part, record.ulTPntNum, record.ulApplNum, record.szRole,
                       record.usFlags);
}

short ST4I_TestFeatResFilter(const ST4_FEATURE_RESULTS& record, int part)
{
    const auto& stored = ST4I_Filters().featureResults;
    // Views the feature result filter as a point result filter so that both share testResults. No
    // arrays are passed along, as this filter keeps its role in place and names no lists.
    const ST4I_STOREDFILTER<ST4_PNTRESFILTER> asResults{stored.filter, stored.active, nullptr};
    return testResults(asResults, part, record.ulFeatNum, record.ulApplNum, record.szRole, record.usFlags);
}

short ST4I_TestRexaMeasFilter(const ST4_REXA_MEASUREMENT& record, int part)
{
    const auto& stored = ST4I_Filters().measurement;
    if (stored.active == 0) {
        return ST4_OK;
    }
    const ST4_REXAMEASFILTER& f = stored.filter;
    // The parts work as in testResults: 0 runs everything, 1 and 2 one number each, and a filter
    // number of 0 accepts every record.
    const bool all = part == 0;
    if ((all || part == 1) && f.ulTPntNum != 0 && f.ulTPntNum != record.ulTPntNum) {
        return ST4_ERR_NOT_FOUND;
    }
    if ((all || part == 2) && f.ulApplNum != 0 && f.ulApplNum != record.ulApplNum) {
        return ST4_ERR_NOT_FOUND;
    }
    // The state masks belong to the whole test; parts 1 and 2 do not look at the record's state.
    return verdict(!all ||
                   ST4I_PassesMasks(record.ulState, f.lStateMode, f.ulStateMask, f.lStateExclMode, f.ulStateExclMask));
}

short ST4I_TestCodeDescrFilter(const ST4_CODE_DESCRIPTOR& record, bool groups, bool uses)
{
    const auto& stored = ST4I_Filters().codeDescriptor;
    if (stored.active == 0) {
        return ST4_OK;
    }
    const ST4_CODEDESCRFILTER& f = stored.filter;
    // `groups` and `uses` choose which lists are judged. The pre-test asks for groups alone, since
    // its key does not supply the intended use.
    if (groups && !ST4I_PassesList(f.lGroupMode, f.ulGroupCount, f.pulGroupNums, record.ulGroupNum)) {
        return ST4_ERR_NOT_FOUND;
    }
    return verdict(!uses || ST4I_PassesList(f.lUseMode, f.ulUseCount, f.aucUses, record.ucIntendedUse));
}

[[gnu::hot]] short ST4I_PretestApplFilter(KRF_Context* file, int index, ST4_APPLICATION& image)
{
    std::uint8_t key[256];
    if (index != 1 || !currentKey(file, index, key)) {
        return ST4_OK;
    }
    // The key begins with the type number in the machine's own byte order. No other field of the
    // image is filled, hence the preTest flag in the call below.
    std::memcpy(&image.ulType, key, sizeof image.ulType);
    return ST4I_TestApplFilter(image, true);
}

short ST4I_PretestCodeDescrFilter(KRF_Context* file, int index, ST4_CODE_DESCRIPTOR& image)
{
    std::uint8_t key[256];
    if (index != 6 || !currentKey(file, index, key)) {
        return ST4_OK;
    }
    // The group number leads the key of this index; the use list waits until the record has been
    // read.
    std::memcpy(&image.ulGroupNum, key, sizeof image.ulGroupNum);
    return ST4I_TestCodeDescrFilter(image, true, false);
}

// The owner field is passed beside the image because its name differs between point and feature
// results, while the shared template has to write to it.
short ST4I_PretestPntResFilter(KRF_Context* file, int index, ST4_PNT_RESULTS& image)
{
    return pretestResults(file, index, image, image.ulTPntNum, &ST4I_TestPntResFilter);
}

short ST4I_PretestFeatResFilter(KRF_Context* file, int index, ST4_FEATURE_RESULTS& image)
{
    return pretestResults(file, index, image, image.ulFeatNum, &ST4I_TestFeatResFilter);
}

short ST4I_PretestRexaMeasFilter(KRF_Context* file, int index, ST4_REXA_MEASUREMENT& image)
{
    std::uint8_t key[256];
    if ((index != 1 && index != 2) || !currentKey(file, index, key)) {
        return ST4_OK;
    }
    if (index == 1) {
        std::memcpy(&image.ulTPntNum, key, sizeof image.ulTPntNum);
        return ST4I_TestRexaMeasFilter(image, 1);
    }
    // The time is decoded into the image along with the application number, but just the number is
    // judged here.
    ST4I_DecodeApplTimeKey(key, image.ulApplNum, image.dTime);
    return ST4I_TestRexaMeasFilter(image, 2);
}

short ST4I_PretestFeatureFilter(KRF_Context* file, int index, ST4_FEATURE& image)
{
    std::uint8_t key[256];
    if (index != 7 || !currentKey(file, index, key)) {
        return ST4_OK;
    }
    ST4I_DecodeFeatureKey(key, image.ulRef2, image.ucFeatType, image.szFeatId);
    // Geometry types first, then identifiers. The filter's remaining conditions wait for the whole
    // test on the record.
    const short rc = ST4I_MatchFeatureFilter(image, 1);
    return rc != ST4_OK ? rc : ST4I_MatchFeatureFilter(image, 2);
}

// The type of the filter argument selects the overload, and the overload names the slot.
short ST4_SetFilter(short handle, const ST4_PNTFILTER& filter) { return setFilter(handle, pointPlace, filter); }
short ST4_SetFilter(short handle, const ST4_APPLFILTER& filter) { return setFilter(handle, applPlace, filter); }
short ST4_SetFilter(short handle, const ST4_PNTRESFILTER& filter) { return setFilter(handle, pntResPlace, filter); }
short ST4_SetFilter(short handle, const ST4_REXAMEASFILTER& filter) { return setFilter(handle, measPlace, filter); }
short ST4_SetFilter(short handle, const ST4_CODEDESCRFILTER& filter)
{
    return setFilter(handle, codeDescrPlace, filter);
}
short ST4_SetFilter(short handle, const ST4_FEATUREFILTER& filter) { return setFilter(handle, featurePlace, filter); }
// A filter type of its own keeps feature results apart from point results, although both are
// tested by the same code.
short ST4_SetFilter(short handle, const ST4_FEATURE_RESULT_FILTER& filter)
{
    return setFilter(handle, featResPlace, filter);
}
short ST4_GetFilter(short handle, ST4_PNTFILTER& filter) { return getFilter(handle, pointPlace, filter); }
short ST4_GetFilter(short handle, ST4_APPLFILTER& filter) { return getFilter(handle, applPlace, filter); }
short ST4_GetFilter(short handle, ST4_PNTRESFILTER& filter) { return getFilter(handle, pntResPlace, filter); }
short ST4_GetFilter(short handle, ST4_REXAMEASFILTER& filter) { return getFilter(handle, measPlace, filter); }
short ST4_GetFilter(short handle, ST4_CODEDESCRFILTER& filter) { return getFilter(handle, codeDescrPlace, filter); }
short ST4_GetFilter(short handle, ST4_FEATUREFILTER& filter) { return getFilter(handle, featurePlace, filter); }
short ST4_GetFilter(short handle, ST4_FEATURE_RESULT_FILTER& filter)
{
    return getFilter(handle, featResPlace, filter);
}

// The switches carry the family in their names because a bare number could not select an overload.
short ST4_SetPntFilterActive(short handle, std::uint16_t active) { return setActive(handle, pointPlace, active); }
short ST4_SetApplFilterActive(short handle, std::uint16_t active) { return setActive(handle, applPlace, active); }
short ST4_SetPntResFilterActive(short handle, std::uint16_t active) { return setActive(handle, pntResPlace, active); }
short ST4_SetRexaMeasFilterActive(short handle, std::uint16_t active) { return setActive(handle, measPlace, active); }
short ST4_SetCodeDescrFilterActive(short handle, std::uint16_t active)
{
    return setActive(handle, codeDescrPlace, active);
}
short ST4_SetFeatureFilterActive(short handle, std::uint16_t active)
{
    return setActive(handle, featurePlace, active);
}
short ST4_SetFeatureResultFilterActive(short handle, std::uint16_t active)
{
    return setActive(handle, featResPlace, active);
}
short ST4_GetPntFilterActive(short handle, std::uint16_t& active) { return getActive(handle, pointPlace, active); }
short ST4_GetApplFilterActive(short handle, std::uint16_t& active) { return getActive(handle, applPlace, active); }
short ST4_GetPntResFilterActive(short handle, std::uint16_t& active) { return getActive(handle, pntResPlace, active); }
short ST4_GetRexaMeasFilterActive(short handle, std::uint16_t& active) { return getActive(handle, measPlace, active); }
short ST4_GetCodeDescrFilterActive(short handle, std::uint16_t& active)
{
    return getActive(handle, codeDescrPlace, active);
}
short ST4_GetFeatureFilterActive(short handle, std::uint16_t& active)
{
    return getActive(handle, featurePlace, active);
}
short ST4_GetFeatureResultFilterActive(short handle, std::uint16_t& active)
{
    return getActive(handle, featResPlace, active);
}

short ST4_SetQuadTreeActive(short handle, std::uint16_t active)
{
    const short rc = ST4I_CheckProjectHandle(handle);
    if (rc == ST4_OK) {
        // Just 1 switches it on: 2 gives 0 here, whereas the filter switches keep the number they
        // are given.
        ST4I_Lib().current->quadTreeSwitch = active == 1 ? 1 : 0;
    }
    return rc;
}

[[gnu::hot]] short ST4_ClearFilter(short handle, ST4_RECTYPE type)
{
    // The type is checked before the handle, so a type out of range answers ST4_ERR_PARAMETER even
    // with a bad handle.
    if (type <= 0 || type >= ST4I_RECTYPE_COUNT) {
        return ST4_ERR_PARAMETER;
    }
    const short rc = ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK) {
        return rc;
    }
    ST4I_FILTERAREA& a = ST4I_Filters();
    switch (type) {
    // Point infos, coordinates and their joint record share one filter, so clearing it for one
    // clears it for all three.
    case ST4_PNTINFO::c_recordType:
    case ST4_COORD::c_recordType:
    case ST4_PNTCOORD::c_recordType: clear(a.point); return ST4_OK;
    case ST4_FEATURE::c_recordType: clear(a.feature); return ST4_OK;
    case ST4_FEATURE_RESULTS::c_recordType: clear(a.featureResults); return ST4_OK;
    case ST4_CODE_DESCRIPTOR::c_recordType: clear(a.codeDescriptor); return ST4_OK;
    case ST4_PNT_RESULTS::c_recordType: clear(a.pointResults); return ST4_OK;
    case ST4_APPLICATION::c_recordType: clear(a.application); return ST4_OK;
    case ST4_REXA_MEASUREMENT::c_recordType: clear(a.measurement); return ST4_OK;
    // A valid record type that has no filter.
    default: return ST4_ERR_NOT_IMPLEMENTED;
    }
}

// The counter belongs to the library, not to a session, and grows with each filter stored.
// Clearing or switching a filter does not change it.
std::uint64_t ST4_FilterSetCount()
{
    return ST4I_Lib().filterSets;
}

short ST4_GetNumRec(short handle, ST4_RECTYPE type, std::uint32_t& count)
{
    // Set first, so each failure below leaves the caller with 0 rather than an old number.
    count = 0;
    ST4I_SESSION* session = nullptr;
    short rc = ST4I_GetCurrentSession(session);
    if (rc != ST4_OK) {
        return rc;
    }
    // Projects are counted from the project list, so the handle is not looked at for them.
    if (type == ST4_PROJECT::c_recordType) {
        ST4I_PROJECTLIST* list = nullptr;
        rc = ST4I_ReadProjectList(list);
        if (rc == ST4_OK) {
            count = std::uint32_t(list->nodes.size());
        }
        return rc;
    }
    // Handle 0 is accepted for types of the coordinate system slot; for other types it goes
    // through the handle check below.
    if (handle == 0 && ST4I_TypeInSlot(type, ST4I_SLOT_COORDSYS)) {
        // The work directory's set, in that directory's session: the
        // session current so far may be a job's of another directory.
        rc = ST4I_SelectTrfStore(0);
        if (rc != ST4_OK) {
            return rc;
        }
    } else {
        ST4I_Lib().current->coordSysSlot = ST4I_SLOT_COORDSYS;
        rc = ST4I_CheckProjectHandle(handle);
        if (rc != ST4_OK) {
            return rc;
        }
        // `current` is looked up anew after the check, so the session that is current from here on
        // has the slot set as well.
        ST4I_Lib().current->coordSysSlot = ST4I_SLOT_COORDSYS;
    }
    rc = ST4I_CheckType(type);
    if (rc != ST4_OK) {
        return rc;
    }
    const int slot = ST4I_SessionSlot(type);
    // The negative slot must be ruled out before the cast, which would turn it into a huge index.
    if (slot < 0 || ST4I_Lib().current->slotContext[std::size_t(slot)] == nullptr) {
        return ST4_ERR_NOT_IMPLEMENTED;
    }
    if (ST4I_OpenFileSlot(slot) != ST4_OK) {
        return ST4_OK;  // no file: no records
    }
    // A header or file that cannot be read is a failure, not an empty type.
    if (ST4I_CountedInHeader(type)) {
        // Types counted in a header take their number from there; the others ask the record file
        // below.
        return ST4I_TableCount(type, count);
    }
    KRF_Context* ctx = ST4I_Lib().current->slotContext[std::size_t(slot)].get();
    if (KRF_GetRecordCount(ctx) != 0) {
        return ST4_ERR_INVALID_DATA;
    }
    // The number is read from the context, where it may be taken once KRF_GetRecordCount has
    // succeeded.
    count = std::uint32_t(ctx->recordNumber);
    return ST4_OK;
}

short ST4_GetVersion(short handle, ST4_DBTYPE kind, _ST4_RELEASE& release)
{
    short rc = ST4_OK;
    // These three kinds need a valid project handle. The global set does with a current session,
    // and its handle is not looked at.
    if (kind == ST4_DBTYPE_PROJECT || kind == ST4_DBTYPE_CODELIST || kind == ST4_DBTYPE_TRFSET) {
        rc = ST4I_CheckProjectHandle(handle);
    } else if (kind == ST4_DBTYPE_GLOBALTRFSET) {
        ST4I_SESSION* session = nullptr;
        rc = ST4I_GetCurrentSession(session);
    } else {
        return ST4_ERR_PARAMETER;
    }
    if (rc != ST4_OK) {
        return rc;
    }
    // Reached with a session in place on both paths; the current project's file name is passed for
    // the global set too.
    return ST4I_ReadRelease(kind, ST4I_Lib().current->project.szFileName, release);
}
