#pragma once
// The framework's listing of command types, for the toolkit's count of
// running applications of a type (GUI::AppMgntC::GetNumberOfRunningCmdTypes):
// whether the application started under a command id or application number
// measures.
//
// Decision of this stand-in: the measuring applications are the survey
// applications that occupy points with the receiver: the framework's survey
// (10000, 10001), stake-out (10005), reference line (10010), reference plane
// (10035), roads (10040), hidden point (10060) and the wake-up survey
// (10069). They have TYPE_MEASUREMENT; every other id has no type bit. The
// calculations (10020) and the coordinate-system determination (10030) do
// not measure themselves.
#include "utilkit/UTL_Command.h"

namespace ABL {

class CommandListingC : public UTL::CommandListingI {
public:
    static CommandListingC* Instance();

    CommandTypeT GetCommandTypes(long commandId) const override;

private:
    CommandListingC() = default;
};

} // namespace ABL
