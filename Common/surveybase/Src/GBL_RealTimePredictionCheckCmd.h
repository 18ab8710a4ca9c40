#pragma once
// Command 958: 1 when the rover of the configuration set the command is
// given (the current set when none) uses RTK prediction, else 0. Receivers
// whose sensor type has no prediction (1 and 2) answer 0 whatever the set
// says. The survey screen decides a function key by it.
#include "appframe/ABL_ConfigWizardCmd.h"

namespace GBL {

class RealTimePredictionCheckCmdC : public ABL::ConfigWizardCmdC {
public:
    static constexpr long ID = 958;

    long Execute() override;
};

} // namespace GBL
