#include "ODB/Odb_Dbs/ODM_ST4FeatureResultFilterMapper.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4FilterMembers.h"
#include "ODB/Odb_Ool/ODM_FeatureResult.h"
#include "ODB/Odb_Ool/ODM_FeatureResultFilters.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"

#include "os/FixedText.h"

namespace ODM {

namespace {

constexpr const char* kSource = "DataBase/ODB/Odb_Dbs/ODM_ST4FeatureResultFilterMapper";
constexpr std::uint16_t kFlagBits = 0x1 | 0x2;
// The record filter's mask modes: every bit set, any bit set.
constexpr std::int32_t kAllOfMask = 1;
constexpr std::int32_t kNoneOfMask = 2;

[[noreturn]] void refuse(unsigned long code, unsigned long line)
{
    DbErrorC::throwSpecializedError(code, "", "", kSource, line);
}

ST4_FEATURE_RESULT_FILTER& filterOf(std::unique_ptr<ST4FeatureResultFilterWrapperC>& wrapper)
{
    if (!wrapper) {
        wrapper = std::make_unique<ST4FeatureResultFilterWrapperC>();
    }
    return wrapper->editFilter();
}

void mapSingleFilter(const AnyFilterC& filter, std::unique_ptr<ST4FeatureResultFilterWrapperC>& wrapper)
{
    if (const auto* role = dynamic_cast<const FeatureResRolenameFilterC*>(&filter)) {
        mapFeatureResultRolenameFilter(*role, wrapper);
    } else if (const auto* status = dynamic_cast<const FeatureResStatusFilterC*>(&filter)) {
        mapFeatureResultStatusFilter(*status, wrapper);
    } else if (const auto* parent = dynamic_cast<const FeatureResParentFilterC*>(&filter)) {
        mapFeatureResultParentFilter(*parent, wrapper);
    } else {
        refuse(20005, __LINE__);
    }
}

}  // namespace

std::unique_ptr<ST4FeatureResultFilterWrapperC> mapFeatureResultFilter(const AnyFilterC* filter)
{
    if (filter == nullptr) {
        refuse(20003, __LINE__);
    }
    std::unique_ptr<ST4FeatureResultFilterWrapperC> wrapper;
    mapEachFilter<FilterListC<FeatureResultC, FT_FeatureResultList>>(
        *filter, kSource, [&wrapper](const AnyFilterC& single) { mapSingleFilter(single, wrapper); });
    return wrapper;
}

void mapFeatureResultRolenameFilter(const FeatureResRolenameFilterC& filter,
                                    std::unique_ptr<ST4FeatureResultFilterWrapperC>& wrapper)
{
    // The filter keeps its name within the field.
    OS::copyText(filterOf(wrapper).szRole, filter.getRolename());
}

void mapFeatureResultStatusFilter(const FeatureResStatusFilterC& filter,
                                  std::unique_ptr<ST4FeatureResultFilterWrapperC>& wrapper)
{
    if (const std::uint16_t positive = mapFeatureResultStatusMask(filter.getPositiveMask()); positive != 0) {
        ST4_FEATURE_RESULT_FILTER& record = filterOf(wrapper);
        record.usFlagsMask = positive;
        record.lFlagsMode = kAllOfMask;
    }
    if (const std::uint16_t negative = mapFeatureResultStatusMask(filter.getNegativeMask()); negative != 0) {
        ST4_FEATURE_RESULT_FILTER& record = filterOf(wrapper);
        record.usFlagsExclMask = negative;
        record.lFlagsExclMode = kNoneOfMask;
    }
}

void mapFeatureResultParentFilter(const FeatureResParentFilterC& filter,
                                  std::unique_ptr<ST4FeatureResultFilterWrapperC>& wrapper)
{
    const d_RefC<ApplicationC> application = filter.getParent();
    if (!application.is_null() && application.get_object_id().get_unique_id() != 0) {
        filterOf(wrapper).ulApplNum = application.get_object_id().get_unique_id();
    }
}

std::uint16_t mapFeatureResultStatusMask(std::uint16_t filterMask)
{
    if ((filterMask & ~kFlagBits) != 0) {
        refuse(20006, __LINE__);
    }
    return filterMask;
}

}  // namespace ODM
