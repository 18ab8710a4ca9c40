#pragma once
// The mapping shared by the two kinds of results that the record layer
// filters alike (point results and feature results, one filter layout):
// a selection's role name, status and parent filters become one record
// filter, which the record layer applies while it reads. Such results have
// no test of loaded objects (their filters let no object pass), so a
// filter that does not map (of another kind or class, or a list inside a
// list) is refused (20005) instead of being dropped, which would select
// more than was asked. KindsT names the kind's classes:
//
//   using Wrapper;     the record filter's wrapper (editFilter())
//   using List;        the kind's filter list
//   using Rolename;    getRolename()
//   using Status;      getPositiveMask(), getNegativeMask()
//   using Parent;      getParent(): the application
//   static constexpr const char* c_source;   the unit errors name
//
// Included by the sources of the two filter mappers only, which name its
// parts for their kind.
#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4FilterMembers.h"
#include "ODB/Odb_Ool/ODM_AnyFilter.h"

#include "os/FixedText.h"

#include <cstdint>
#include <memory>

namespace ODM {

template <class KindsT>
class ST4ResultFilterMappingT {
public:
    using WrapperT = typename KindsT::Wrapper;

    // The wrapper of the record filter, or null when no filter sets a
    // condition (every result passes). 20003 null filter; 20005 a filter of
    // another kind; 20006 a flag mask bit other than 0x1 and 0x2.
    [[nodiscard]] static std::unique_ptr<WrapperT> map(const AnyFilterC* filter)
    {
        if (filter == nullptr) {
            DbErrorC::throwSpecializedError(20003, "", "", KindsT::c_source, __LINE__);
        }
        std::unique_ptr<WrapperT> wrapper;
        mapEachFilter<typename KindsT::List>(*filter, KindsT::c_source,
                                             [&wrapper](const AnyFilterC& single) { mapOne(single, wrapper); });
        return wrapper;
    }

    // The flag bits a record filter can test, 0x1 and 0x2 (20006 for any
    // other bit).
    [[nodiscard]] static std::uint16_t statusMask(std::uint16_t filterMask)
    {
        if ((filterMask & ~c_flagBits) != 0) {
            DbErrorC::throwSpecializedError(20006, "", "", KindsT::c_source, __LINE__);
        }
        return filterMask;
    }

    // The three parts, each filling its part of `wrapper` (made when it has
    // something to set; the role name filter makes it even for the empty
    // name).
    static void mapRolename(const typename KindsT::Rolename& filter, std::unique_ptr<WrapperT>& wrapper)
    {
        // The filter keeps its name within the field.
        OS::copyText(editMade(wrapper).szRole, filter.getRolename());
    }
    static void mapStatus(const typename KindsT::Status& filter, std::unique_ptr<WrapperT>& wrapper)
    {
        if (const std::uint16_t positive = statusMask(filter.getPositiveMask()); positive != 0) {
            auto& record = editMade(wrapper);
            record.usFlagsMask = positive;
            record.lFlagsMode = c_allOfMask;
        }
        if (const std::uint16_t negative = statusMask(filter.getNegativeMask()); negative != 0) {
            auto& record = editMade(wrapper);
            record.usFlagsExclMask = negative;
            record.lFlagsExclMode = c_noneOfMask;
        }
    }
    static void mapParent(const typename KindsT::Parent& filter, std::unique_ptr<WrapperT>& wrapper)
    {
        const auto application = filter.getParent();
        if (!application.is_null() && application.get_object_id().get_unique_id() != 0) {
            editMade(wrapper).ulApplNum = application.get_object_id().get_unique_id();
        }
    }

private:
    static constexpr std::uint16_t c_flagBits = 0x1 | 0x2;
    // The record filter's mask modes: every bit set, any bit set.
    static constexpr std::int32_t c_allOfMask = 1;
    static constexpr std::int32_t c_noneOfMask = 2;

    static void mapOne(const AnyFilterC& filter, std::unique_ptr<WrapperT>& wrapper)
    {
        if (const auto* role = dynamic_cast<const typename KindsT::Rolename*>(&filter)) {
            mapRolename(*role, wrapper);
        } else if (const auto* status = dynamic_cast<const typename KindsT::Status*>(&filter)) {
            mapStatus(*status, wrapper);
        } else if (const auto* parent = dynamic_cast<const typename KindsT::Parent*>(&filter)) {
            mapParent(*parent, wrapper);
        } else {
            DbErrorC::throwSpecializedError(20005, "", "", KindsT::c_source, __LINE__);
        }
    }
};

}  // namespace ODM
