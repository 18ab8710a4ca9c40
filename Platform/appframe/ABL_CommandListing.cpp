/*
 * Sorts command ids into measuring and other ones by looking them up in one fixed table.
 */
#include "appframe/ABL_CommandListing.h"

#include <algorithm>
#include <array>

namespace ABL {

namespace {

constexpr std::array<long, 8> MEASURING_APPLICATIONS = {10000, 10001, 10005, 10010, 10035, 10040, 10060, 10069};

} // namespace

CommandListingC* CommandListingC::Instance()
{
    // Created on first use and never deleted, so it can still be used during static destruction.
    static CommandListingC* const listing = new CommandListingC;
    return listing;
}

UTL::CommandListingI::CommandTypeT CommandListingC::GetCommandTypes(long commandId) const
{
    return std::ranges::find(MEASURING_APPLICATIONS, commandId) != MEASURING_APPLICATIONS.end() ? TYPE_MEASUREMENT
                                                                                                : 0;
}

} // namespace ABL
