/*
 * Translates measurement filters into the fields of one record filter. mapRexaMeasFilter starts
 * with an empty wrapper pointer and passes it by reference through the mapping of each single
 * filter, which is chosen by the filter's dynamic type. A part touches the wrapper only when it
 * has a condition to set, so a pointer still null at the end means that nothing restricts the
 * selection. Filters that can't be expressed end in an exception, not in a wider result.
 */
#include "ODB/Odb_Dbs/ODM_ST4RexaMeasurementFilterMapper.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4FilterMembers.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"
#include "ODB/Odb_Ool/ODM_RexaMeasurement.h"
#include "ODB/Odb_Ool/ODM_RexaMeasurementFilter.h"

namespace ODM {

namespace {

constexpr const char* kST4RexaMeasurementFilterMapperSource = "DataBase/ODB/Odb_Dbs/ODM_ST4RexaMeasurementFilterMapper";
constexpr std::uint32_t kMeasurementStatusBits = 0x7FE6;
// The record filter's mask modes: every bit set, no bit set.
constexpr std::int32_t kAllOfMask = 1;
constexpr std::int32_t kNoneOfMask = 2;

// The line number is a parameter so that the error carries the place of the caller's check, not of
// this helper.
[[noreturn]] void refuseMeasurementFilter(unsigned long code, unsigned long line)
{
    DbErrorC::throwSpecializedError(code, "", "", kST4RexaMeasurementFilterMapperSource, line);
}

void mapSingleMeasurementFilter(const AnyFilterC& filter, std::unique_ptr<ST4RexaMeasurementFilterWrapperC>& wrapper)
{
    if (const auto* status = dynamic_cast<const RexaMeasStatusFilterC*>(&filter)) {
        mapRexaMeasStatusFilter(*status, wrapper);
    } else if (const auto* point = dynamic_cast<const RexaMeasTechPointFilterC*>(&filter)) {
        mapRexaMeasTechPointFilter(*point, wrapper);
    } else if (const auto* parent = dynamic_cast<const RexaMeasParentFilterC*>(&filter)) {
        mapRexaMeasParentFilter(*parent, wrapper);
    } else {
        refuseMeasurementFilter(20005, __LINE__);
    }
}

}  // namespace

std::unique_ptr<ST4RexaMeasurementFilterWrapperC> mapRexaMeasFilter(const AnyFilterC* filter)
{
    if (filter == nullptr) {
        refuseMeasurementFilter(20003, __LINE__);
    }
    std::unique_ptr<ST4RexaMeasurementFilterWrapperC> wrapper;
    // The lambda captures the pointer by reference, so conditions from several filters of a list
    // gather in the same wrapper.
    mapEachFilter<FilterListC<RexaMeasurementC, FT_RexaMeasurementList>>(
        *filter, kST4RexaMeasurementFilterMapperSource, [&wrapper](const AnyFilterC& single) { mapSingleMeasurementFilter(single, wrapper); });
    return wrapper;
}

void mapRexaMeasStatusFilter(const RexaMeasStatusFilterC& filter,
                             std::unique_ptr<ST4RexaMeasurementFilterWrapperC>& wrapper)
{
    // A zero mask is skipped, so a status filter with both masks empty leaves a null wrapper null.
    if (const std::uint32_t positive = mapRexaMeasStatusMask(filter.getPositiveMask()); positive != 0) {
        ST4_REXAMEASFILTER& record = editMade(wrapper);
        record.lStateMode = kAllOfMask;
        record.ulStateMask = positive;
    }
    // Independent of the positive part, with its own mode and mask fields, so one filter can set
    // both. If this mask is refused, the exception also discards the positive part, as
    // mapRexaMeasFilter owns the wrapper locally.
    if (const std::uint32_t negative = mapRexaMeasStatusMask(filter.getNegativeMask()); negative != 0) {
        ST4_REXAMEASFILTER& record = editMade(wrapper);
        record.lStateExclMode = kNoneOfMask;
        record.ulStateExclMask = negative;
    }
}

void mapRexaMeasTechPointFilter(const RexaMeasTechPointFilterC& filter,
                                std::unique_ptr<ST4RexaMeasurementFilterWrapperC>& wrapper)
{
    const d_RefC<TechnicalPointC> point = filter.getTechPointRef();
    // A null reference or id 0 sets no condition, so such a filter doesn't narrow the selection.
    if (!point.is_null() && point.get_object_id().get_unique_id() != 0) {
        editMade(wrapper).ulTPntNum = point.get_object_id().get_unique_id();
    }
}

void mapRexaMeasParentFilter(const RexaMeasParentFilterC& filter,
                             std::unique_ptr<ST4RexaMeasurementFilterWrapperC>& wrapper)
{
    const d_RefC<ApplicationC> application = filter.getParent();
    // Same rule as for the point: without a real application id the wrapper is neither made nor
    // changed.
    if (!application.is_null() && application.get_object_id().get_unique_id() != 0) {
        editMade(wrapper).ulApplNum = application.get_object_id().get_unique_id();
    }
}

std::uint32_t mapRexaMeasStatusMask(std::uint32_t filterMask)
{
    // One foreign bit refuses the whole mask instead of being dropped: 0x0006 passes unchanged,
    // but 0x000E fails because 0x0008 is outside 0x7FE6.
    if ((filterMask & ~kMeasurementStatusBits) != 0) {
        refuseMeasurementFilter(20006, __LINE__);
    }
    return filterMask;
}

}  // namespace ODM
