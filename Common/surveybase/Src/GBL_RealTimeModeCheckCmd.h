#pragma once
// Command 955: the real-time mode of the configuration set the command is
// given (the current set when none), 0 rover, 1 reference, 2 none. The
// real-time status screen refuses to open without real time.
#include "appframe/ABL_ConfigWizardCmd.h"

namespace GBL {

class RealTimeModeCheckCmdC : public ABL::ConfigWizardCmdC {
public:
    static constexpr long ID = 955;

    long Execute() override;
};

} // namespace GBL
