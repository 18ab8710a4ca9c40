#pragma once
// Function command 24: switches the current set's satellite tracking
// between normal and maximum from a menu; the menu names what choosing it
// does. Not while a measurement runs.
#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_CnfSetMgmtExecTester.h"

namespace GBL {

// Maximum tracking (2) becomes normal (0), anything else maximum.
void ToggleMaxTrack();

// Refuses with message 955 while a measurement runs, as the set
// management does: the same two checks. (The set management asks the
// default check first, so during a shut-down it refuses without the
// message; nothing else tells the two orders apart.)
using ToggleMaxTrackExecTesterC = ABL::CnfSetMgmtExecTesterC;

class ToggleMaxTrackC : public ABL::FunctionCommandFactoryC<&ToggleMaxTrack, 24, 5062, 5061, 0, ToggleMaxTrackExecTesterC> {
public:
    // 5060 while maximum tracking is on, else 5061.
    unsigned short GetMenuTok() const override;
};

} // namespace GBL
