#pragma once
// Function command 24: switches the current set's satellite tracking
// between normal and maximum from a menu; the menu names what choosing it
// does. Not while a measurement runs.
#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_DefaultExecuteTester.h"

namespace GBL {

// Maximum tracking (2) becomes normal (0), anything else maximum.
void ToggleMaxTrack();

class ToggleMaxTrackExecTesterC : public ABL::DefaultExecuteTesterC {
public:
    // Refuses with message 955 while a measurement runs.
    bool CanExecute() override;
};

class ToggleMaxTrackC : public ABL::FunctionCommandFactoryC<&ToggleMaxTrack, 24, 5062, 5061, 0, ToggleMaxTrackExecTesterC> {
public:
    // 5060 while maximum tracking is on, else 5061.
    unsigned short GetMenuTok() const override;
};

} // namespace GBL
